/*
 * Supplies the 2D vector, matrix, rectangle and colour types the scene tree computes with, as glm
 * aliases plus two small value types. A rectangle is stored as corner and size, and the min/max
 * helpers convert to and from the two-corner form in which bounding and clipping are done. Points
 * and directions go through the same 3x3 matrix and differ only in the third coordinate, which
 * turns translation on or off.
 */
#pragma once

#include <glm/glm.hpp>

#include <algorithm>
#include <span>

namespace orvia {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Mat3 = glm::mat3;  // 2D affine transforms in homogeneous form (column vectors).

// An axis-aligned rectangle; y grows upwards as in the scene tree's spaces.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
    // The smallest rectangle holding every point; empty at the origin for no points.
    static Rect Bounds(std::span<const Vec2> points) {
        if (points.empty()) {
            return {};
        }
        // Starting from a real point rather than zero keeps the origin out of the bounds when no
        // point is near it.
        Vec2 min = points.front();
        Vec2 max = points.front();
        for (const Vec2& point : points) {
            min = glm::min(min, point);
            max = glm::max(max, point);
        }
        return MinMax(min, max);
    }

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Size() const { return {width, height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(Vec2 point) const {
        return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height;
    }
    // Strict comparisons: x spans 0..10 and 10..20 only touch and do not overlap, although
    // Contains accepts x = 10 for both.
    bool Overlaps(const Rect& other) const {
        return other.x < x + width && other.x + other.width > x && other.y < y + height &&
               other.y + other.height > y;
    }
    Rect Intersect(const Rect& other) const {
        const Vec2 min = glm::max(Min(), other.Min());
        // Raising max to at least min gives disjoint rectangles a zero size instead of a negative
        // one: spans 0..10 and 20..30 give min 20, max 20, width 0.
        const Vec2 max = glm::max(min, glm::min(Max(), other.Max()));
        return MinMax(min, max);
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // The colour channels run 0..255 but alpha is already 0..1; nothing is clamped.
    static constexpr Color Rgb(int r, int g, int b, float a = 1.0f) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a};
    }
    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend bool operator==(const Color&, const Color&) = default;
};

inline Vec2 TransformPoint(const Mat3& m, Vec2 p) {
    const Vec3 r = m * Vec3(p, 1.0f);
    return {r.x, r.y};
}

inline Vec2 TransformVector(const Mat3& m, Vec2 v) {
    const Vec3 r = m * Vec3(v, 0.0f);
    return {r.x, r.y};
}

// Translation, then rotation (degrees, counter-clockwise) and scale: the local transform of a node.
Mat3 MakeTransform(Vec2 translation, float rotationDegrees, Vec2 scale);

}  // namespace orvia
