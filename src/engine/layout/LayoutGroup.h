#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/layout/ILayoutController.h"
#include "engine/layout/ILayoutElement.h"

#include <vector>

namespace orvia {

class Node;

// Space kept free inside a layout group's rect, in whole units as the theme gives them.
struct RectOffset {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;

    int Horizontal() const { return left + right; }
    int Vertical() const { return top + bottom; }
    friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

// Base of the components that place the children of their node: horizontal and vertical rows
// and grids. A group works in two steps per axis. CalculateLayoutInput* gathers the children
// (active ones that do not ask to be ignored) and sums up the group's own minimum, preferred and
// flexible sizes, which it then reports as an ILayoutElement, so that a parent group or a
// ContentSizeFitter can size it. SetLayout* computes where each child goes, as values, and then
// writes them: each laid-out child gets anchors and reference at the group's top-left corner, an
// anchored position and a size, and is marked layout-driven.
//
// Any change that can alter the result (a property, a child added, removed, reordered,
// activated or deactivated, the group's own size) marks the layout for the next layout pass
// through LayoutRebuilder; nothing is laid out on the spot. Tests and tools can call
// CalculateLayout() to read the result as rects without writing anything.
//
// The node owns the component. Main thread only.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    // Where the children sit when they do not fill the group.
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };

    const RectOffset& Padding() const { return _padding; }
    void SetPadding(const RectOffset& padding);
    Alignment ChildAlignment() const { return _childAlignment; }
    void SetChildAlignment(Alignment alignment);

    // --- Layout input (bottom-up: children first) ---------------------------------------
    // The horizontal step also gathers the children that take part and their layout input;
    // the vertical step and both SetLayout steps use that list, and each SetLayout step the
    // sizes its own axis' input step read. Call them in the order H input, H layout, V input,
    // V layout, as LayoutRebuilder does.
    virtual void CalculateLayoutInputHorizontal();
    virtual void CalculateLayoutInputVertical() = 0;

    // --- Layout (top-down: parents first) -----------------------------------------------
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    // Computes the whole layout with the group's current size and the children's current
    // layout input, and returns the rect every laid-out child would cover, in the group's
    // local space (y up, relative to its pivot; child scale included), in sibling order.
    // Writes nothing to the children. Nested groups report what their own last calculation
    // found, so call it after a layout pass when the children are groups.
    std::vector<Rect> CalculateLayout();
    // The children taking part in the layout, as of the last horizontal input step. Valid
    // until the tree changes.
    const std::vector<Node*>& LayoutChildren() const { return _children; }

    // --- ILayoutElement: the group's own sizes, from its children -----------------------
    float MinWidth() const override { return _totalMin.x; }
    float MinHeight() const override { return _totalMin.y; }
    float PreferredWidth() const override { return _totalPreferred.x; }
    float PreferredHeight() const override { return _totalPreferred.y; }
    float FlexibleWidth() const override { return _totalFlexible.x; }
    float FlexibleHeight() const override { return _totalFlexible.y; }
    int LayoutPriority() const override { return 0; }

    // --- Component ----------------------------------------------------------------------
    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() override;

protected:
    // Where one child goes along one axis: `offset` from the group's left edge (axis 0) or
    // top edge (axis 1) to the edge of the child's cell, the child's own `size` along the axis,
    // and the scale factor the offset was computed with (1 unless the group uses child scale).
    // The slot also keeps the child's layout input as the input steps read it (minimum,
    // preferred and flexible size per axis), so that the layout step does not ask again.
    struct Slot {
        Vec2 offset{0.0f};
        Vec2 size{0.0f};
        Vec2 scale{1.0f};
        Vec2 minSize{0.0f};
        Vec2 preferredSize{0.0f};
        Vec2 flexibleSize{0.0f};
    };

    // Reads every child's layout input along one axis into its slot.
    void ReadChildSizes(int axis);
    // Fills _slots along one axis from the current input and the group's current size.
    virtual void ComputeAlongAxis(int axis) = 0;
    // Writes _slots along one axis into the children.
    void ApplyAlongAxis(int axis);

    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    float TotalMinSize(int axis) const { return _totalMin[axis]; }
    float TotalPreferredSize(int axis) const { return _totalPreferred[axis]; }
    float TotalFlexibleSize(int axis) const { return _totalFlexible[axis]; }
    // Offset of content `requiredSpaceWithoutPadding` long so that it sits inside the padding
    // as the child alignment asks.
    float StartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // 0 for left/upper, 0.5 for centre, 1 for right/lower.
    float AlignmentOnAxis(int axis) const;
    // Marks the layout for the next layout pass (when the group is active).
    void SetDirty();

    template <typename T>
    void SetProperty(T& field, const T& value) {
        if (!(field == value)) {
            field = value;
            SetDirty();
        }
    }

    Vec2 OwnSize() const;

    std::vector<Node*> _children;
    std::vector<Slot> _slots;

private:
    void CollectChildren();

    RectOffset _padding;
    Alignment _childAlignment = Alignment::UpperLeft;
    Vec2 _totalMin{0.0f};
    Vec2 _totalPreferred{0.0f};
    Vec2 _totalFlexible{0.0f};
    // The group's size when it last wrote each axis; a size change that the group has already
    // laid out for (its parent resized it in the same pass) needs no second pass.
    Vec2 _laidOutSize{-1.0f, -1.0f};
};

}  // namespace orvia
