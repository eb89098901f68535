/*
 * Sorts keys by time and interpolates between the two around the requested time, using the end
 * values outside them and 0 when there are no keys.
 */
#include "input/AnimationCurve.h"

#include <algorithm>

namespace orvia {

AnimationCurve::AnimationCurve(std::vector<Key> keys) : _keys(std::move(keys)) {
    std::sort(_keys.begin(), _keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) {
        return 0.0f;
    }
    if (time <= _keys.front().time) {
        return _keys.front().value;
    }
    if (time >= _keys.back().time) {
        return _keys.back().value;
    }
    std::size_t i = 1;
    while (_keys[i].time < time) {
        ++i;
    }
    const Key& a = _keys[i - 1];
    const Key& b = _keys[i];
    const float span = b.time - a.time;
    if (span <= 0.0f) {
        return b.value;
    }
    const float s = (time - a.time) / span;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Tangents are slopes per unit of time, so span rescales them to s. Keys (0, 1, 0) and (0.7,
    // 0.9, -0.5) at time 0.35 give s = 0.5 and 0.5 + 0 + 0.45 + 0.04375 = 0.99375.
    return (2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * span * a.tangent + (-2 * s3 + 3 * s2) * b.value +
           (s3 - s2) * span * b.tangent;
}

}  // namespace orvia
