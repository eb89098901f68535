#pragma once

namespace orvia {

class PointerEventData;

// Told when the mouse wheel turns while the cursor is over this node or anything below it. The
// event system delivers it to the first node up the tree from the raycast hit that has an enabled
// component implementing it (to every such component of that node). Main thread only.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& eventData) = 0;
};

}  // namespace orvia
