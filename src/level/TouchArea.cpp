#include "level/TouchArea.h"

#include "engine/input/PointerEventData.h"
#include "input/TouchWrapper.h"

namespace orvia {

void TouchArea::OnPointerEnter(PointerEventData& eventData) { SetHoverCount(_hoverCount + 1); }

void TouchArea::OnPointerExit(PointerEventData& eventData) { SetHoverCount(_hoverCount - 1); }

void TouchArea::OnPointerClick(PointerEventData& eventData) {
    // The fingers of a two-finger tap each release a click; neither is a tap on the picture.
    if (TouchWrapper::TouchCount() > 1) {
        return;
    }
    Click.Invoke(eventData.WorldPosition());
}

void TouchArea::OnDisable() { _hoverCount = 0; }

}  // namespace orvia
