#include "engine/layout/AspectRatioFitter.h"

#include "engine/layout/LayoutRebuilder.h"
#include "engine/layout/LayoutUtility.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace orvia {

void AspectRatioFitter::SetMode(AspectMode mode) {
    if (_mode != mode) {
        _mode = mode;
        SetDirty();
    }
}

void AspectRatioFitter::SetAspectRatio(float ratio) {
    // A zero, negative or absurd ratio (an empty texture's 0 ÷ 0) would make sizes infinite.
    ratio = ratio > 0.0f ? std::clamp(ratio, MinRatio, MaxRatio) : MinRatio;
    if (_aspectRatio != ratio) {
        _aspectRatio = ratio;
        SetDirty();
    }
}

void AspectRatioFitter::SetLayoutHorizontal() {
    Node* node = GetNode();
    const Vec2 before = node->LocalRect().Size();
    switch (_mode) {
        case AspectMode::HeightControlsWidth:
            LayoutUtility::SetSizeAlongAxis(*node, 0, node->LocalRect().height * _aspectRatio);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent:
            FitToParent();
            break;
        case AspectMode::None:
        case AspectMode::WidthControlsHeight:
            // Only the step that fits records the size: a height that a parent sets after this
            // must still count as a change.
            return;
    }
    Fitted(before);
}

void AspectRatioFitter::SetLayoutVertical() {
    Node* node = GetNode();
    const Vec2 before = node->LocalRect().Size();
    switch (_mode) {
        case AspectMode::WidthControlsHeight:
            LayoutUtility::SetSizeAlongAxis(*node, 1, node->LocalRect().width / _aspectRatio);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent:
            // Again: the parent's height may only have been settled in the vertical step.
            FitToParent();
            break;
        case AspectMode::None:
        case AspectMode::HeightControlsWidth:
            return;
    }
    Fitted(before);
}

void AspectRatioFitter::Fitted(Vec2 before) {
    Node* node = GetNode();
    const Vec2 after = node->LocalRect().Size();
    // A parent group placed the node before it was fitted; the new size needs another round.
    // Marking only for a size that differs from the previous fit lets a group that fights the
    // fitter over the size settle in two rounds instead of never.
    if (after != before && after != _fittedSize && node->Parent() &&
        LayoutUtility::HasLayoutGroup(*node->Parent())) {
        LayoutRebuilder::MarkLayoutForRebuild(node);
    }
    _fittedSize = after;
}

void AspectRatioFitter::FitToParent() {
    Node* node = GetNode();
    const Node* parent = node->Parent();
    if (!parent) {
        return;
    }
    const Vec2 parentSize = parent->LocalRect().Size();
    node->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    node->SetAnchoredPosition({0.0f, 0.0f});
    // The parent is wider than the ratio: fitting limits by height, enveloping by width.
    const bool parentIsWider = parentSize.y * _aspectRatio < parentSize.x;
    Vec2 sizeDelta{0.0f, 0.0f};
    if (parentIsWider == (_mode == AspectMode::FitInParent)) {
        sizeDelta.x = parentSize.y * _aspectRatio - parentSize.x;
    } else {
        sizeDelta.y = parentSize.x / _aspectRatio - parentSize.y;
    }
    node->SetSizeDelta(sizeDelta);
}

void AspectRatioFitter::SetDirty() {
    if (IsActiveAndEnabled() && _mode != AspectMode::None) {
        LayoutRebuilder::MarkLayoutForRebuild(GetNode());
    }
}

void AspectRatioFitter::OnEnable() {
    _fittedSize = Vec2(-1.0f);
    SetDirty();
}

void AspectRatioFitter::OnDisable() { _fittedSize = Vec2(-1.0f); }

void AspectRatioFitter::OnRectTransformDimensionsChange() {
    // Fitting in or around the parent also follows the parent's size, since the node stretches
    // with it; its own fit is not a change to react to.
    if (GetNode()->LocalRect().Size() != _fittedSize) {
        SetDirty();
    }
}

}  // namespace orvia
