/*
 * Turns a left-button click into OnClick, ignoring it while the button is not interactable.
 */
#include "engine/widgets/Button.h"

#include "engine/input/PointerEventData.h"

namespace orvia {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left || !IsInteractableInHierarchy()) {
        return;
    }
    OnClick.Invoke();
}

}  // namespace orvia
