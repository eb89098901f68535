#pragma once

#include "tasks/Task.h"

namespace orvia {

class Node;

// What a view manager needs of a stackable screen element: its node and the steps of its
// lifecycle, which the manager calls in this order: Create once, then for every showing
// StartOpen, PlayOpenAnimation, CompleteOpen, and StartClose, PlayCloseAnimation, CompleteClose.
// In the node tree a scene object and its transform are one node, so one accessor serves for
// both. Implemented by View; main thread only.
class IView {
public:
    virtual ~IView() = default;

    // The view's own node (its object and its rect transform).
    virtual Node* Transform() = 0;

    virtual void Create() = 0;
    virtual void StartOpen() = 0;
    virtual void CompleteOpen() = 0;
    virtual void StartClose() = 0;
    virtual void CompleteClose() = 0;
    virtual Task<> PlayOpenAnimation() = 0;
    virtual Task<> PlayCloseAnimation() = 0;
};

}  // namespace orvia
