#pragma once

#include "engine/widgets/Button.h"
#include "engine/core/Event.h"

namespace orvia {

// The tappable window of the hint veil (HintPanel): a plain engine button without the game
// buttons' click sound, because the find it confirms plays its own. Its Click is raised for
// every tap of the engine button. Lives on the window's node inside the hint panel, which owns
// it; main thread only.
class HintItemButton final : public Button {
public:
    HintItemButton();

    Event<> Click;
};

}  // namespace orvia
