#pragma once

#include "engine/core/Geometry.h"
#include "input/TouchInputController.h"

#include <optional>
#include <vector>

namespace orvia {

// The gesture code's view of the frame's touches, read from Input each time it is asked. The
// left mouse button counts as finger 0, as it does everywhere in the game, so a single-finger
// gesture works with the mouse on the desktop. A touch that lifted this frame is still counted
// for this frame (Input reports its end once), the way a phone's touch list does.
// Static; main thread only.
class TouchWrapper {
public:
    static int TouchCount();
    // The first touch (the finger that landed first), or nothing when there is none.
    static std::optional<TouchData> Touch0();
    // The i-th touch of the frame; i must be below TouchCount.
    static TouchData Touch(int index);
    static bool IsFingerDown() { return TouchCount() > 0; }
    // Every current touch, in the order the fingers landed. Refills `out`, reusing its storage,
    // so that a frame reads its touches without allocating.
    static void Touches(std::vector<TouchData>& out);
    // The mean position of the current touches (zero without any), screen pixels.
    static Vec2 AverageTouchPos();
};

}  // namespace orvia
