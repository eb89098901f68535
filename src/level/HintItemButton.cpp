#include "level/HintItemButton.h"

namespace orvia {

HintItemButton::HintItemButton() {
    // Subscribed to the engine button's own event, so the handler goes with the button.
    Button::OnClick.Subscribe([this] { Click.Invoke(); });
}

}  // namespace orvia
