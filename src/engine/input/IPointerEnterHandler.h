#pragma once

namespace orvia {

class PointerEventData;

// Told when a pointer comes over this node or any node below it; a finger enters when it lands or
// slides in. Every node between the hit and the node the pointer was already inside hears it, not
// only the first handler. Main thread only.
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

}  // namespace orvia
