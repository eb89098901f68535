#pragma once

namespace orvia {

// What a component tells layout groups and size fitters about the size it would like. Texts
// and images implement it from their content; LayoutElement overrides it with fixed numbers.
// A value below zero means "no opinion". Components with a higher priority win.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinWidth() const { return -1.0f; }
    virtual float MinHeight() const { return -1.0f; }
    virtual float PreferredWidth() const { return -1.0f; }
    virtual float PreferredHeight() const { return -1.0f; }
    virtual float FlexibleWidth() const { return -1.0f; }
    virtual float FlexibleHeight() const { return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
    // A layout element that asks to be left out of its parent's layout group.
    virtual bool IgnoreLayout() const { return false; }
};

}  // namespace orvia
