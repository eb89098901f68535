#pragma once

namespace orvia {

class PointerEventData;

// Told when the press this node took is released over it without a drag in between. A node with a
// click handler and no down handler takes the press itself. Main thread only.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace orvia
