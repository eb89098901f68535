/*
 * Turns a left click into OnClick while the button is interactable in its hierarchy.
 */
#include "engine/Button.h"

#include "engine/PointerEventData.h"

namespace orvia {

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left || !IsInteractableInHierarchy()) {
        return;
    }
    OnClick.Invoke();
}

}  // namespace orvia
