#pragma once

namespace orvia {

class PointerEventData;

// Told when a pointer is pressed over this node. The event system delivers it to the first node
// up the tree from the raycast hit that has an enabled component implementing it (to every such
// component of that node). That node takes the press: it hears the release and, without a drag in
// between, the click. Main thread only.
class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

}  // namespace orvia
