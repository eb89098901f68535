#pragma once

#include "engine/core/Event.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/widgets/Selectable.h"

namespace orvia {

// A selectable that raises OnClick when the player taps it: a press and a release over it
// without a drag, while it is interactable in the hierarchy. Taps on a button inside a scroll
// view that turn into a drag scroll the view and do not click. Main thread only.
class Button : public Selectable, public IPointerClickHandler {
public:
    Event<> OnClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace orvia
