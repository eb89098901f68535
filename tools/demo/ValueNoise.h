#pragma once

#include <cmath>
#include <cstdint>

namespace orvia {

// Smooth value noise in 0..1 from a hashed lattice: the same seed gives the same field on every
// machine, which the demo's pictures and scenes rely on to be built byte for byte alike.
inline float LatticeValue(int x, int y, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                      seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0f;
}

inline float ValueNoise(float x, float y, std::uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    float fx = x - x0;
    float fy = y - y0;
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = LatticeValue(x0, y0, seed);
    const float b = LatticeValue(x0 + 1, y0, seed);
    const float c = LatticeValue(x0, y0 + 1, seed);
    const float d = LatticeValue(x0 + 1, y0 + 1, seed);
    const float top = a + (b - a) * fx;
    return top + ((c + (d - c) * fx) - top) * fy;
}

}  // namespace orvia
