#pragma once

#include "engine/core/Event.h"

namespace orvia {

// The frame loop's hooks, raised on the main thread in this order each frame:
// Input (after the frame's SDL events were delivered: touches and pointer events settle here),
// EarlyUpdate (before any component's Update: the main-thread queue drains here), the
// components' Update, PostUpdate (tweens advance here), the components' LateUpdate, LateFrame
// (gesture recognizers and scalers that must see the settled frame), the layout pass, drawing,
// OnGui, EndOfGui, then EndOfFrame (after presenting; destroyed nodes are freed after it).
class FrameEvents {
public:
    static Event<>& Input();
    static Event<>& EarlyUpdate();
    static Event<>& PostUpdate();
    static Event<>& LateFrame();
    static Event<>& EndOfFrame();
    // Every immediate-mode GUI pass (the debug console draws here).
    static Event<>& OnGui();
    // After every OnGui handler, before presenting: the immediate-mode GUI ends its frame and
    // draws it over the game here, whatever order the OnGui handlers subscribed in.
    static Event<>& EndOfGui();
};

}  // namespace orvia
