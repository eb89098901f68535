#pragma once

#include "engine/core/Geometry.h"

namespace orvia {

// Where a finger is in its life, as seen by one frame.
enum class TouchPhase {
    Began,       // it went down since the previous frame
    Moved,       // it is down and moved since the previous frame
    Stationary,  // it is down and did not move
    Ended,       // it lifted; reported for exactly one frame
    Canceled,    // the system took it away (focus lost); reported for exactly one frame
};

// What produced a touch: a finger on a touch screen or the left mouse button acting as one.
enum class TouchType {
    Direct,
    Mouse,
};

// One finger in one frame, as Input reports it. Positions are screen pixels with a top-left
// origin, like SDL reports them; the camera turns them into world points. A plain value: copy
// it freely.
struct Touch {
    int fingerId = -1;          // small and stable while the finger is down; the mouse is usually 0
    Vec2 position{0.0f};        // screen pixels
    Vec2 deltaPosition{0.0f};   // movement since the previous frame, screen pixels
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;           // 2 for the second of two quick taps at the same place, and so on
    TouchType type = TouchType::Direct;

    bool IsDown() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

}  // namespace orvia
