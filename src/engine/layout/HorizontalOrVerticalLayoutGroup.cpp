/*
 * Lays children out in one line and handles both directions with the same code, by asking whether
 * an axis runs along the line or across it. CalculateAlongAxis adds up what the children need and
 * stores the totals for the axis; ComputeAlongAxis later reads those totals back to share out the
 * real size and fills the slots. The two must therefore treat spacing, padding and scale alike,
 * and an axis has to be measured before it is computed. Both take the sizes of a child from
 * SizesOf.
 */
#include "engine/layout/HorizontalOrVerticalLayoutGroup.h"

#include "engine/layout/LayoutUtility.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace orvia {

HorizontalOrVerticalLayoutGroup::ChildSizes HorizontalOrVerticalLayoutGroup::SizesOf(
    std::size_t index, int axis) const {
    ChildSizes sizes;
    if (ControlsSize(axis)) {
        const Slot& slot = _slots[index];
        sizes.min = slot.minSize[axis];
        sizes.preferred = slot.preferredSize[axis];
        sizes.flexible = slot.flexibleSize[axis];
    } else {
        // A child whose size the group leaves alone takes exactly the room it has now.
        sizes.min = _children[index]->LocalRect().Size()[axis];
        sizes.preferred = sizes.min;
        sizes.flexible = 0.0f;
    }
    // Raises the share to at least 1, so a child with flexible size 3 keeps its 3. For a child the
    // group does not resize, only the cell around it grows.
    if (ForcesExpand(axis)) {
        sizes.flexible = std::max(sizes.flexible, 1.0f);
    }
    return sizes;
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() {
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalculateAlongAxis(0);
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() {
    // Without control over heights SizesOf takes them from the current rects and the slots are not
    // needed.
    if (ControlsSize(1)) {
        ReadChildSizes(1);
    }
    CalculateAlongAxis(1);
}

void HorizontalOrVerticalLayoutGroup::CalculateAlongAxis(int axis) {
    const float padding =
        static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    // True for the width of a vertical group and the height of a horizontal one.
    const bool acrossLine = _isVertical != (axis == 1);
    for (std::size_t i = 0; i < _children.size(); ++i) {
        ChildSizes sizes = SizesOf(i, axis);
        if (UsesScale(axis)) {
            const float scale = _children[i]->LocalScale()[axis];
            sizes.min *= scale;
            sizes.preferred *= scale;
            sizes.flexible *= scale;
        }
        // Across the line the largest child decides, along it the lengths add up: minimums of 50
        // and 80 with padding 20 and spacing 10 give 100 across and 160 along.
        if (acrossLine) {
            totalMin = std::max(totalMin, sizes.min + padding);
            totalPreferred = std::max(totalPreferred, sizes.preferred + padding);
            totalFlexible = std::max(totalFlexible, sizes.flexible);
        } else {
            totalMin += sizes.min + _spacing;
            totalPreferred += sizes.preferred + _spacing;
            totalFlexible += sizes.flexible;
        }
    }
    // Takes off the spacing counted after the last child; an empty group had none added and asks
    // for its padding alone.
    if (!acrossLine && !_children.empty()) {
        totalMin -= _spacing;
        totalPreferred -= _spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::ComputeAlongAxis(int axis) {
    const float size = OwnSize()[axis];
    const bool controlsSize = ControlsSize(axis);
    const float alignment = AlignmentOnAxis(axis);
    const bool acrossLine = _isVertical != (axis == 1);
    const float padding =
        static_cast<float>(axis == 0 ? Padding().Horizontal() : Padding().Vertical());
    const std::size_t count = _children.size();

    if (acrossLine) {
        const float innerSize = size - padding;
        for (std::size_t i = 0; i < count; ++i) {
            const Node& child = *_children[i];
            // The room taken lies between the child's minimum and its limit: with 200 inside the
            // padding, minimum 50 and preferred 120, a rigid child gets 120 and a flexible one
            // 200. A minimum of 250 wins and overflows. The inner max keeps the upper bound from
            // falling below the lower, which std::clamp requires.
            const ChildSizes sizes = SizesOf(i, axis);
            const float scale = UsesScale(axis) ? child.LocalScale()[axis] : 1.0f;
            // A flexible child may fill the line; a rigid one stops at its preferred size.
            const float space =
                std::clamp(innerSize, sizes.min, std::max(sizes.min, sizes.flexible > 0.0f ? size : sizes.preferred));
            const float start = StartOffset(axis, space * scale);
            Slot& slot = _slots[i];
            slot.scale[axis] = scale;
            if (controlsSize) {
                slot.offset[axis] = start;
                slot.size[axis] = space;
            } else {
                const float childSize = sizes.preferred;
                slot.offset[axis] = start + (space - childSize) * alignment;
                slot.size[axis] = childSize;
            }
        }
        return;
    }

    float position = static_cast<float>(axis == 0 ? Padding().left : Padding().top);
    float flexibleMultiplier = 0.0f;
    // Room beyond the preferred total either moves the whole line by the alignment, when no child
    // is flexible, or is shared out: 500 for a preferred 400 with total flexibility 2 gives 50 per
    // unit.
    const float surplus = size - TotalPreferredSize(axis);
    if (surplus > 0.0f) {
        if (TotalFlexibleSize(axis) == 0.0f) {
            position = StartOffset(axis, TotalPreferredSize(axis) - padding);
        } else if (TotalFlexibleSize(axis) > 0.0f) {
            flexibleMultiplier = surplus / TotalFlexibleSize(axis);
        }
    }
    float minToPreferred = 0.0f;
    // Below the preferred total, all children grow from their minimum by the same fraction: totals
    // of 200 and 400 in a size of 300 give 0.5, so a child of 50 to 150 gets 100. Equal totals are
    // skipped to avoid dividing by zero.
    if (TotalMinSize(axis) != TotalPreferredSize(axis)) {
        minToPreferred = std::clamp((size - TotalMinSize(axis)) /
                                        (TotalPreferredSize(axis) - TotalMinSize(axis)),
                                    0.0f, 1.0f);
    }
    for (std::size_t n = 0; n < count; ++n) {
        // Reversing changes only the order of placing; the slot index still matches the child.
        const std::size_t i = _reverseArrangement ? count - 1 - n : n;
        const Node& child = *_children[i];
        const ChildSizes sizes = SizesOf(i, axis);
        const float scale = UsesScale(axis) ? child.LocalScale()[axis] : 1.0f;
        float childSize = sizes.min + (sizes.preferred - sizes.min) * minToPreferred;
        childSize += sizes.flexible * flexibleMultiplier;
        Slot& slot = _slots[i];
        slot.scale[axis] = scale;
        if (controlsSize) {
            slot.offset[axis] = position;
            slot.size[axis] = childSize;
        } else {
            // The cell is childSize long (it can grow by force-expand); the child keeps its own
            // size and sits in the cell as the alignment says.
            const float ownSize = sizes.preferred;
            slot.offset[axis] = position + (childSize - ownSize) * alignment;
            slot.size[axis] = ownSize;
        }
        // Advances by the scaled length while the slot holds the unscaled size. This agrees with
        // the scaled totals: a surplus of 100 for one child of flexibility 1 at scale 0.5 grows it
        // by 200, which takes up 100.
        position += childSize * scale + _spacing;
    }
}

}  // namespace orvia
