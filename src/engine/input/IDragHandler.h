#pragma once

namespace orvia {

class PointerEventData;

// Told every frame in which the dragged pointer moved. It goes to the drag target chosen at press
// time: the first node up from the hit with an enabled drag handler. Main thread only.
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};

}  // namespace orvia
