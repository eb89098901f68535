/*
 * Hit tests run in the node's local space; the canvas's pixels per unit convert the touch target's
 * size and the returned distance.
 */
#include "engine/render/Graphic.h"

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cmath>

namespace orvia {

bool Graphic::Raycast(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node) {
        return false;
    }
    return node->LocalRect().Contains(node->WorldToLocalPoint(worldPoint));
}

std::optional<float> Graphic::TouchDistance(Vec2 worldPoint) const {
    const Node* node = GetNode();
    if (!node || _minTouchSize <= 0.0f) {
        return std::nullopt;
    }
    if (Raycast(worldPoint)) {
        return 0.0f;
    }
    const float pixelsPerUnit = Canvas::PixelsPerUnit(*node);
    if (!(pixelsPerUnit > 0.0f)) {
        return std::nullopt;
    }
    const Rect drawn = node->LocalRect();
    // 8 mm at 10 pixels per millimetre and 2 pixels per unit gives 40 units, so a 100 x 10 rect
    // gets a 100 x 40 target.
    const float side = _minTouchSize * Screen::PixelsPerMillimetre() / pixelsPerUnit;
    const Vec2 size = glm::max(drawn.Size(), Vec2(side));
    const Rect target{drawn.Center().x - size.x * 0.5f, drawn.Center().y - size.y * 0.5f, size.x, size.y};
    const Vec2 point = node->WorldToLocalPoint(worldPoint);
    if (!target.Contains(point)) {
        return std::nullopt;
    }
    // Per axis, the overshoot past the nearer edge, or 0 between the edges: 3 and 4 units out at 2
    // pixels per unit return 10.
    const Vec2 outside = glm::max(glm::max(drawn.Min() - point, point - drawn.Max()), Vec2(0.0f));
    return std::sqrt(outside.x * outside.x + outside.y * outside.y) * pixelsPerUnit;
}

}  // namespace orvia
