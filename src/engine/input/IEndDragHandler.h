#pragma once

namespace orvia {

class PointerEventData;

// Told when the dragged pointer is released or taken away. It goes to the drag target chosen at
// press time: the first node up from the hit with an enabled drag handler. Main thread only.
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace orvia
