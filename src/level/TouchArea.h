#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/input/IPointerEnterHandler.h"
#include "engine/input/IPointerExitHandler.h"

namespace orvia {

// The picture's tap catcher: it lies under the item objects (which are its descendants, so a
// finger on an item is over the area too) and takes every tap on the picture that no findable
// item took. A one-finger tap raises Click with the tap's world position; a tap while more than
// one finger touches the screen is ignored. It also counts the pointers over it: the gesture
// recognizer accepts gestures only while IsHovered.
//
// A component on the node of the picture's image (a raycast target), made by the playing
// field's layout. Main thread only.
class TouchArea final : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerClickHandler {
public:
    // A tap on the picture outside any findable item: the tap's world position.
    Event<Vec2> Click;

    int HoverCount() const { return _hoverCount; }
    // Negative counts are kept at 0.
    void SetHoverCount(int count) { _hoverCount = count < 0 ? 0 : count; }
    bool IsHovered() const { return _hoverCount > 0; }

    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;
    // A disabled area hears no exits: it forgets the pointers it counted.
    void OnDisable() override;

private:
    int _hoverCount = 0;
};

}  // namespace orvia
