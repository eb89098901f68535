#pragma once

namespace orvia {

class PointerEventData;

// Told when a pointer leaves this node and everything below it; a finger leaves when it slides
// out or lifts. Every node the pointer left hears it. Main thread only.
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

}  // namespace orvia
