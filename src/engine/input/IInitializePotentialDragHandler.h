#pragma once

namespace orvia {

class PointerEventData;

// Told when a press lands below this drag handler: a drag may follow. Scroll views stop their
// inertia here; a handler may turn the drag threshold off. It goes to the drag target chosen at
// press time: the first node up from the hit with an enabled drag handler. Main thread only.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};

}  // namespace orvia
