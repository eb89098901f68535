#pragma once

namespace orvia {

class PointerEventData;

// Told when the pointer pressed below this drag handler moved beyond the drag threshold; the
// press loses its click. It goes to the drag target chosen at press time: the first node up from
// the hit with an enabled drag handler. Main thread only.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};

}  // namespace orvia
