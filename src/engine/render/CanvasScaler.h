#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

namespace orvia {

// Picks how many screen pixels one canvas unit takes, from the screen size. The UI is laid out
// for a reference resolution (1080 x 1920); on another screen the scale blends, in log space,
// between fitting the width (match 0) and fitting the height (match 1), so a layout keeps its
// proportions on every phone. Lives on the node of a Canvas, which asks it for the factor.
// Main thread only.
class CanvasScaler final : public Component {
public:
    enum class ScaleMode {
        ConstantPixelSize,    // ScaleFactor() is the constant factor
        ScaleWithScreenSize,  // from the reference resolution and the match
    };

    static constexpr Vec2 DefaultReferenceResolution{1080.0f, 1920.0f};

    ScaleMode Mode() const { return _mode; }
    void SetMode(ScaleMode mode) { _mode = mode; }
    Vec2 ReferenceResolution() const { return _referenceResolution; }
    void SetReferenceResolution(Vec2 resolution);
    // 0 fits the width, 1 the height, values between blend.
    float MatchWidthOrHeight() const { return _match; }
    void SetMatchWidthOrHeight(float match);
    float ConstantScaleFactor() const { return _constantScale; }
    void SetConstantScaleFactor(float factor) { _constantScale = factor > 0.0f ? factor : 1.0f; }

    // Screen pixels per canvas unit for the current screen.
    float ScaleFactor() const;
    // The same for any screen size.
    float ScaleFactorFor(Vec2 screenSize) const;
    static float ComputeScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float match);

private:
    ScaleMode _mode = ScaleMode::ScaleWithScreenSize;
    Vec2 _referenceResolution = DefaultReferenceResolution;
    float _match = 0.0f;
    float _constantScale = 1.0f;
};

}  // namespace orvia
