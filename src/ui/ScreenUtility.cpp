/*
 * Compares the screen size with the last one seen in each late frame and, when it differs, stores
 * the new size and safe area before raising the event. The remaining methods turn the stored area
 * into corners or insets on request. Tracking runs only between Init and Shutdown.
 */
#include "ui/ScreenUtility.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Node.h"
#include "engine/render/Canvas.h"
#include "engine/core/Screen.h"

#include <algorithm>

namespace orvia {

namespace {

// Zero means not subscribed; Init tests for it so that repeated calls register one check, and
// Shutdown restores it so that Init can register again.
SubscriptionId& FrameSubscription() {
    static SubscriptionId id = 0;
    return id;
}

}  // namespace

Vec2 ScreenUtility::_resolution{0.0f, 0.0f};
Rect ScreenUtility::_safeArea{0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};

void ScreenUtility::Init() {
    _resolution = Vec2(0.0f);
    _safeArea = Rect{0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    SubscriptionId& id = FrameSubscription();
    if (id == 0) {
        // LateFrame is the last hook before canvases are fitted, the layout pass runs and the
        // frame is drawn.
        id = FrameEvents::LateFrame().Subscribe([] { CheckResolution(); });
    }
}

void ScreenUtility::Shutdown() {
    SubscriptionId& id = FrameSubscription();
    FrameEvents::LateFrame().Unsubscribe(id);
    id = 0;
    _resolution = Vec2(0.0f);
    _safeArea = Rect{0.0f, 0.0f, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

Vec2 ScreenUtility::Resolution() { return Screen::Size(); }

Rect ScreenUtility::SafeArea() { return _safeArea; }

Rect ScreenUtility::GetSafeArea() { return Screen::SafeArea(); }

Corners ScreenUtility::SafeAreaCorners() {
    const Vec2 screen = Resolution();
    const Rect safe = _safeArea;
    Corners corners;
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return corners;
    }
    // On a 1000 by 2000 screen with a safe area starting at y 100 and 1800 high, the lower
    // corner's y is 0.05 and the upper one's is 1 - 100 / 2000 = 0.95.
    corners.BottomLeft = Vec3(safe.x / screen.x, safe.y / screen.y, 0.0f);
    corners.UpperRight = Vec3(1.0f - (screen.x - safe.width - safe.x) / screen.x,
                              1.0f - (screen.y - safe.height - safe.y) / screen.y, 0.0f);
    return corners;
}

ScreenInsets ScreenUtility::SafeAreaInsets() {
    const Vec2 screen = Resolution();
    // Until the size has been tracked (before the first frame, or without Init) the device's own
    // safe area stands in: a stale one of another size would make up insets.
    const Rect safe = screen == _resolution ? _safeArea : GetSafeArea();
    ScreenInsets insets;
    insets.left = std::max(0.0f, safe.x);
    insets.bottom = std::max(0.0f, safe.y);
    // The same example leaves 2000 - 100 - 1800 = 100 pixels at the top. Clamping at 0 keeps an
    // area that reaches past the screen from giving negative padding.
    insets.right = std::max(0.0f, screen.x - safe.x - safe.width);
    insets.top = std::max(0.0f, screen.y - safe.y - safe.height);
    return insets;
}

ScreenInsets ScreenUtility::SafeAreaInsets(const Node& node) {
    ScreenInsets insets = SafeAreaInsets();
    const Canvas* canvas = Canvas::Of(&node);
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    // A canvas unit covers `scale` pixels, so 100 pixels at scale 2 become 50 units. A scale of
    // zero leaves the insets in pixels rather than dividing by it.
    if (scale > 0.0f) {
        insets.left /= scale;
        insets.right /= scale;
        insets.top /= scale;
        insets.bottom /= scale;
    }
    return insets;
}

Event<Vec2>& ScreenUtility::ResolutionChanged() {
    static Event<Vec2> event;
    return event;
}

void ScreenUtility::CheckResolution() {
    const Vec2 screen = Resolution();
    if (screen == _resolution) {
        return;
    }
    // Both values are stored before the event is raised, so a listener that asks for insets
    // already gets the new ones.
    _resolution = screen;
    _safeArea = GetSafeArea();
    ResolutionChanged().Invoke(screen);
}

}  // namespace orvia
