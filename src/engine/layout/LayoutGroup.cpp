#include "engine/layout/LayoutGroup.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/layout/LayoutUtility.h"
#include "engine/core/Node.h"

namespace orvia {

namespace {

constexpr Vec2 TopLeft{0.0f, 1.0f};

// Moves the child's anchors to the group's top-left corner without moving or resizing it, so
// that an axis the group does not write keeps what the child had.
void PinToTopLeft(Node& child) {
    if (child.AnchorMin() == TopLeft && child.AnchorMax() == TopLeft) {
        return;
    }
    const Vec2 size = child.Size();
    const Vec2 position = child.LocalPosition();
    child.SetAnchors(TopLeft, TopLeft);
    child.SetSizeDelta(size);
    child.SetLocalPosition(position);
}

}  // namespace

void LayoutGroup::SetPadding(const RectOffset& padding) { SetProperty(_padding, padding); }

void LayoutGroup::SetChildAlignment(Alignment alignment) { SetProperty(_childAlignment, alignment); }

Vec2 LayoutGroup::OwnSize() const { return GetNode()->LocalRect().Size(); }

void LayoutGroup::CollectChildren() {
    _children.clear();
    _slots.clear();
    const Node* node = GetNode();
    if (!node) {
        return;
    }
    for (const auto& owned : node->Children()) {
        Node* child = owned.get();
        // A child destroyed this frame is still in the tree until the frame ends; leaving it out
        // closes its gap now instead of a frame later.
        if (!child->ActiveInHierarchy() || child->IsDestroying()) {
            continue;
        }
        // The horizontal sizes come with the ignore flag in the same look at the components.
        bool ignores = false;
        const LayoutUtility::AxisSizes sizes = LayoutUtility::SizesAlongAxis(*child, 0, &ignores);
        if (ignores) {
            continue;
        }
        _children.push_back(child);
        Slot& slot = _slots.emplace_back();
        slot.minSize.x = sizes.min;
        slot.preferredSize.x = sizes.preferred;
        slot.flexibleSize.x = sizes.flexible;
    }
}

void LayoutGroup::ReadChildSizes(int axis) {
    for (std::size_t i = 0; i < _children.size(); ++i) {
        const LayoutUtility::AxisSizes sizes = LayoutUtility::SizesAlongAxis(*_children[i], axis);
        Slot& slot = _slots[i];
        slot.minSize[axis] = sizes.min;
        slot.preferredSize[axis] = sizes.preferred;
        slot.flexibleSize[axis] = sizes.flexible;
    }
}

void LayoutGroup::CalculateLayoutInputHorizontal() { CollectChildren(); }

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible,
                                        int axis) {
    _totalMin[axis] = totalMin;
    _totalPreferred[axis] = totalPreferred;
    _totalFlexible[axis] = totalFlexible;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
    const int value = static_cast<int>(_childAlignment);
    return axis == 0 ? static_cast<float>(value % 3) * 0.5f : static_cast<float>(value / 3) * 0.5f;
}

float LayoutGroup::StartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float padding =
        static_cast<float>(axis == 0 ? _padding.Horizontal() : _padding.Vertical());
    const float surplus = OwnSize()[axis] - (requiredSpaceWithoutPadding + padding);
    const float leading = static_cast<float>(axis == 0 ? _padding.left : _padding.top);
    return leading + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetLayoutHorizontal() {
    ComputeAlongAxis(0);
    ApplyAlongAxis(0);
}

void LayoutGroup::SetLayoutVertical() {
    ComputeAlongAxis(1);
    ApplyAlongAxis(1);
}

void LayoutGroup::ApplyAlongAxis(int axis) {
    Node* node = GetNode();
    if (!node) {
        return;
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        Node& child = *_children[i];
        const Slot& slot = _slots[i];
        PinToTopLeft(child);
        Vec2 sizeDelta = child.SizeDelta();
        sizeDelta[axis] = slot.size[axis];
        child.SetSizeDelta(sizeDelta);
        // The anchored position places the pivot; the cell's edge is measured from the group's
        // left edge rightwards and from its top edge downwards.
        const Vec2 pivot = child.Pivot();
        Vec2 position = child.AnchoredPosition();
        if (axis == 0) {
            position.x = slot.offset.x + slot.size.x * pivot.x * slot.scale.x;
        } else {
            position.y = -slot.offset.y - slot.size.y * (1.0f - pivot.y) * slot.scale.y;
        }
        child.SetAnchoredPosition(position);
        child.SetLayoutDriven(true);
    }
    if (axis == 0) {
        // Children left out of the layout (inactive, ignoring it) are no longer driven by it.
        // _children keeps sibling order, so one walk finds them.
        std::size_t next = 0;
        for (const auto& owned : node->Children()) {
            if (next < _children.size() && _children[next] == owned.get()) {
                ++next;
            } else if (owned->IsLayoutDriven()) {
                owned->SetLayoutDriven(false);
            }
        }
    }
    _laidOutSize[axis] = OwnSize()[axis];
}

std::vector<Rect> LayoutGroup::CalculateLayout() {
    CalculateLayoutInputHorizontal();
    ComputeAlongAxis(0);
    CalculateLayoutInputVertical();
    ComputeAlongAxis(1);

    const Rect own = GetNode()->LocalRect();
    const Vec2 topLeft{own.x, own.y + own.height};
    std::vector<Rect> rects;
    rects.reserve(_children.size());
    for (std::size_t i = 0; i < _children.size(); ++i) {
        const Node& child = *_children[i];
        const Slot& slot = _slots[i];
        const Vec2 pivot = child.Pivot();
        const Vec2 scale = child.LocalScale();
        const Vec2 pivotPoint{
            topLeft.x + slot.offset.x + slot.size.x * pivot.x * slot.scale.x,
            topLeft.y - slot.offset.y - slot.size.y * (1.0f - pivot.y) * slot.scale.y};
        Rect rect{pivotPoint.x - pivot.x * slot.size.x * scale.x,
                  pivotPoint.y - pivot.y * slot.size.y * scale.y, slot.size.x * scale.x,
                  slot.size.y * scale.y};
        if (rect.width < 0.0f) {
            rect.x += rect.width;
            rect.width = -rect.width;
        }
        if (rect.height < 0.0f) {
            rect.y += rect.height;
            rect.height = -rect.height;
        }
        rects.push_back(rect);
    }
    return rects;
}

void LayoutGroup::SetDirty() {
    if (!IsActiveAndEnabled()) {
        return;
    }
    LayoutRebuilder::MarkLayoutForRebuild(GetNode());
}

void LayoutGroup::OnEnable() {
    _laidOutSize = Vec2(-1.0f);
    SetDirty();
}

void LayoutGroup::OnDisable() {
    Node* node = GetNode();
    for (const auto& owned : node->Children()) {
        owned->SetLayoutDriven(false);
    }
    _children.clear();
    _laidOutSize = Vec2(-1.0f);
    // The group's sizes no longer count for the groups above it.
    LayoutRebuilder::MarkLayoutForRebuild(node);
}

void LayoutGroup::OnRectTransformDimensionsChange() {
    if (OwnSize() != _laidOutSize) {
        SetDirty();
    }
}

void LayoutGroup::OnTransformChildrenChanged() { SetDirty(); }

}  // namespace orvia
