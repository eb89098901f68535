#pragma once

namespace orvia {

// A component that sets rects during the layout pass: layout groups place their children, size
// fitters resize their own node. LayoutRebuilder calls every horizontal step of a subtree before
// any vertical one, because a child's height may depend on the width it was given (wrapped text).
// Main thread only, and only from the layout pass or an explicit immediate rebuild.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Controllers that change their own node's rect (fitters) run before the ones that place the
    // node's children, so that a group lays its children out in the size it was fitted to.
    virtual bool ControlsOwnRect() const { return false; }
};

}  // namespace orvia
