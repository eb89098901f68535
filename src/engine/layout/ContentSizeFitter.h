#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/layout/ILayoutController.h"

namespace orvia {

// Sizes its own node from the layout elements on the node itself — a layout group there (the
// content of a scroll list grows with its rows), a text, an image, a LayoutElement — on each
// axis to their minimum or preferred size, or leaves the axis alone. The size changes about the
// node's pivot, so content anchored and pivoted at its top grows downwards.
// Owned by its node; main thread only.
class ContentSizeFitter final : public Component, public ILayoutController {
public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode HorizontalFit() const { return _horizontalFit; }
    void SetHorizontalFit(FitMode mode);
    FitMode VerticalFit() const { return _verticalFit; }
    void SetVerticalFit(FitMode mode);

    void SetLayoutHorizontal() override { FitAlongAxis(0); }
    void SetLayoutVertical() override { FitAlongAxis(1); }
    bool ControlsOwnRect() const override { return true; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

private:
    FitMode FitOn(int axis) const { return axis == 0 ? _horizontalFit : _verticalFit; }
    void FitAlongAxis(int axis);
    void SetDirty();

    FitMode _horizontalFit = FitMode::Unconstrained;
    FitMode _verticalFit = FitMode::Unconstrained;
    // The size this fitter last gave each axis; -1 until it has fitted.
    Vec2 _fittedSize{-1.0f, -1.0f};
};

}  // namespace orvia
