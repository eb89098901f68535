#pragma once

namespace orvia {

class PointerEventData;

// Told when the pointer whose press this node took is released, or when a drag takes the press
// away. Main thread only.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

}  // namespace orvia
