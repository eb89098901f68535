#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"

namespace orvia {

class Node;

// The safe area as two corners in normalised screen coordinates (0 to 1, z always 0).
struct Corners {
    Vec3 BottomLeft{0.0f};
    Vec3 UpperRight{1.0f, 1.0f, 0.0f};
};

// The parts of the screen that notches and system bars cover, from each edge inwards, in the
// units of a canvas (or pixels, for SafeAreaInsets without a node).
struct ScreenInsets {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

// Keeps track of the screen size and the safe area (the part of the screen that notches and
// system bars leave free) and tells listeners when the size changes. Init, a start hook run
// after the first scene has loaded, hooks it into the frame loop just before the layout pass and
// drawing: whenever the size differs from the last one seen, the safe area is read again and
// ResolutionChanged is raised, so fitted screen elements are laid out in the same frame. The
// tracked size starts at zero, so that happens before the first frame is drawn. A change of the
// safe area alone, without a change of size, is not picked up (phones change both together, on
// rotation). Static; main thread only.
class ScreenUtility {
public:
    // The start hook: the tracked safe area becomes the whole screen, the tracked size zero, and
    // the per-frame check is registered (once, however often Init runs).
    static void Init();
    // Removes the per-frame check and forgets what was tracked. For tests.
    static void Shutdown();

    // The screen size in pixels, read from the device each time.
    static Vec2 Resolution();
    // The safe area as last tracked: pixels from the bottom-left corner.
    static Rect SafeArea();
    // The device's safe area now.
    static Rect GetSafeArea();
    // The tracked safe area relative to the current screen size.
    static Corners SafeAreaCorners();
    // The tracked safe area's insets in screen pixels (the device's, while the current size has
    // not been tracked yet).
    static ScreenInsets SafeAreaInsets();
    // The same in the units of the canvas `node` lies in (pixels for a node outside canvases):
    // what a screen pads its parts by to keep them out of notches and system bars.
    static ScreenInsets SafeAreaInsets(const Node& node);

    // Raised with the new screen size, before the frame it was noticed in is laid out.
    static Event<Vec2>& ResolutionChanged();

private:
    static void CheckResolution();

    static Vec2 _resolution;
    static Rect _safeArea;
};

}  // namespace orvia
