#pragma once

#include "engine/core/Geometry.h"
#include "engine/tween/Tween.h"

namespace orvia {

class Node;

// A container that a snapping drag area moves as a whole: it remembers where it stood when a
// drag began (BeginAnchorPosition), follows the finger through SetAnchorPosition, and is animated
// to its resting place relative to that saved position by DoMove. Implemented by the carousel's
// containers (BaseRouletteContainer); main thread only.
class IDragElement {
public:
    virtual ~IDragElement() = default;

    // BeginAnchorPosition becomes the current anchored position.
    virtual void SaveAnchorPosition() = 0;
    virtual void SetAnchorPosition(Vec2 position) = 0;
    // Animates the horizontal anchored position to BeginAnchorPosition().x + distanceX.
    virtual Tween DoMove(float distanceX) = 0;
    // The container's own rect.
    virtual Node* RectArea() = 0;
    virtual Vec2 BeginAnchorPosition() const = 0;
    virtual void SetBeginAnchorPosition(Vec2 position) = 0;
    // Forgets what the container shows (before it is given another item, or goes back to the pool).
    virtual void Clear() = 0;
};

}  // namespace orvia
