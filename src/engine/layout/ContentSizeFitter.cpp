#include "engine/layout/ContentSizeFitter.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/layout/LayoutUtility.h"
#include "engine/core/Node.h"

namespace orvia {

void ContentSizeFitter::SetHorizontalFit(FitMode mode) {
    if (_horizontalFit != mode) {
        _horizontalFit = mode;
        SetDirty();
    }
}

void ContentSizeFitter::SetVerticalFit(FitMode mode) {
    if (_verticalFit != mode) {
        _verticalFit = mode;
        SetDirty();
    }
}

void ContentSizeFitter::FitAlongAxis(int axis) {
    const FitMode mode = FitOn(axis);
    Node* node = GetNode();
    if (mode == FitMode::Unconstrained || !node) {
        _fittedSize[axis] = -1.0f;
        return;
    }
    const float size = mode == FitMode::MinSize ? LayoutUtility::MinSize(*node, axis)
                                                : LayoutUtility::PreferredSize(*node, axis);
    const float before = node->LocalRect().Size()[axis];
    LayoutUtility::SetSizeAlongAxis(*node, axis, size);
    const float after = node->LocalRect().Size()[axis];
    // A parent group placed the node before it was fitted; the new size needs another round.
    // Marking only for a size that differs from the previous fit lets a group that fights the
    // fitter over the size settle in two rounds instead of never.
    if (after != before && after != _fittedSize[axis] && node->Parent() &&
        LayoutUtility::HasLayoutGroup(*node->Parent())) {
        LayoutRebuilder::MarkLayoutForRebuild(node);
    }
    _fittedSize[axis] = after;
}

void ContentSizeFitter::SetDirty() {
    if (IsActiveAndEnabled()) {
        LayoutRebuilder::MarkLayoutForRebuild(GetNode());
    }
}

void ContentSizeFitter::OnEnable() {
    _fittedSize = Vec2(-1.0f);
    SetDirty();
}

void ContentSizeFitter::OnDisable() {
    _fittedSize = Vec2(-1.0f);
    LayoutRebuilder::MarkLayoutForRebuild(GetNode());
}

void ContentSizeFitter::OnRectTransformDimensionsChange() {
    // Its own fitting resized the node; only a change from elsewhere (anchors, a parent that
    // stretches it) has to be fitted again.
    const Vec2 size = GetNode()->LocalRect().Size();
    for (int axis = 0; axis < 2; ++axis) {
        if (FitOn(axis) != FitMode::Unconstrained && size[axis] != _fittedSize[axis]) {
            SetDirty();
            return;
        }
    }
}

}  // namespace orvia
