#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/layout/ILayoutController.h"

namespace orvia {

// Keeps its node at a width ÷ height ratio: the width sets the height or the other way round,
// or the node is made as large as fits inside its parent (FitInParent, letterboxed) or as small
// as covers the parent (EnvelopeParent, cropped by a mask), centred on the parent through
// stretching anchors. Level buttons use it to show previews of any shape without distortion.
// The fit happens in the layout pass, after the parent's layout has sized the node.
// Owned by its node; main thread only.
class AspectRatioFitter final : public Component, public ILayoutController {
public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    static constexpr float MinRatio = 0.001f;
    static constexpr float MaxRatio = 1000.0f;

    AspectMode Mode() const { return _mode; }
    void SetMode(AspectMode mode);
    // Width ÷ height, kept within [MinRatio, MaxRatio].
    float AspectRatio() const { return _aspectRatio; }
    void SetAspectRatio(float ratio);

    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;
    bool ControlsOwnRect() const override { return true; }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformParentChanged() override { SetDirty(); }

private:
    void FitToParent();
    // Records the size the fitter produced (from `before`) and asks for another round when a
    // parent group placed the node at its old size.
    void Fitted(Vec2 before);
    void SetDirty();

    AspectMode _mode = AspectMode::None;
    float _aspectRatio = 1.0f;
    // The node's size right after this fitter last worked on it; -1 until then.
    Vec2 _fittedSize{-1.0f, -1.0f};
};

}  // namespace orvia
