/*
 * Computes, without any state, the scroll position that centres one item of a row.
 */
#include "mainscreen/BaseBar.h"

#include <algorithm>

namespace orvia {

float BarPositionCentering(float viewWidth, float containerWidth, float itemCenter) {
    const float hidden = containerWidth - viewWidth;
    if (hidden <= 0.0f || containerWidth <= 0.0f) {
        return 0.0f;
    }
    // For a view of 400, a row of 1000 and an item at 350: 1000 / 600 * (0.35 - 0.5) = -0.25, so
    // the answer is 0.25.
    const float t = std::clamp(containerWidth / hidden * (itemCenter / containerWidth - 0.5f), -0.5f, 0.5f);
    return t + 0.5f;
}

}  // namespace orvia
