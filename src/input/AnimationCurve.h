#pragma once

#include <vector>

namespace orvia {

// A curve through keys with a tangent at each (one slope on both sides), evaluated as cubic
// Hermite segments and held flat before the first and after the last key. A plain value.
class AnimationCurve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
        float tangent = 0.0f;
    };

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Key> keys);

    bool IsEmpty() const { return _keys.empty(); }
    float Evaluate(float time) const;

private:
    std::vector<Key> _keys;
};

}  // namespace orvia
