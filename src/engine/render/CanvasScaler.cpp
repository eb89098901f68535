#include "engine/render/CanvasScaler.h"

#include "engine/core/Screen.h"

#include <algorithm>
#include <cmath>

namespace orvia {

void CanvasScaler::SetReferenceResolution(Vec2 resolution) {
    _referenceResolution = glm::max(resolution, Vec2(1.0f));
}

void CanvasScaler::SetMatchWidthOrHeight(float match) { _match = std::clamp(match, 0.0f, 1.0f); }

float CanvasScaler::ScaleFactor() const { return ScaleFactorFor(Screen::Size()); }

float CanvasScaler::ScaleFactorFor(Vec2 screenSize) const {
    if (_mode == ScaleMode::ConstantPixelSize) {
        return _constantScale;
    }
    return ComputeScaleFactor(screenSize, _referenceResolution, _match);
}

float CanvasScaler::ComputeScaleFactor(Vec2 screenSize, Vec2 referenceResolution, float match) {
    if (screenSize.x <= 0.0f || screenSize.y <= 0.0f || referenceResolution.x <= 0.0f ||
        referenceResolution.y <= 0.0f) {
        return 1.0f;
    }
    // Blending the logarithms keeps a screen twice as wide and half as high at scale 1 for
    // match 0.5, which a linear blend of the two ratios would not.
    const float logWidth = std::log2(screenSize.x / referenceResolution.x);
    const float logHeight = std::log2(screenSize.y / referenceResolution.y);
    const float blended = logWidth + (logHeight - logWidth) * std::clamp(match, 0.0f, 1.0f);
    return std::exp2(blended);
}

}  // namespace orvia
