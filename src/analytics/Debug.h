#pragma once

#include "engine/core/Event.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvia::AnalyticsCore {

// One event as the analytics debug overlay lists it.
struct AnalyticsDebugData {
    // Seconds it stays listed.
    float ShowTime = 0.0f;
    std::string Message;
};

// The analytics debug overlay for development: while it is on, every event that passes the hub
// is listed at the bottom of the screen for EventShowTime seconds, newest first, even before any
// provider is registered. Nothing in the game turns it on; a developer does, from the debugger
// or a debug command.
//
// While on, it follows MainThreadHelper's per-frame event (ageing the entries by the frame's game
// time) and draws in its immediate-mode GUI pass with Dear ImGui: a borderless scrolling box as
// wide as the screen, 400 pixels high, its top 500 pixels above the bottom edge, white text of
// size 50. Without an ImGui context, or outside an ImGui frame, it draws nothing.
//
// Static; main thread only.
class Debug {
public:
    static constexpr int DefaultEventShowTime = 30;
    static constexpr float BoxHeight = 400.0f;
    static constexpr float BoxTopAboveBottom = 500.0f;
    static constexpr float TextSize = 50.0f;

    static bool IsEnabled();
    // Turning it off keeps the listed entries; they age again once it is back on.
    static void SetEnabled(bool enabled);

    // Seconds a new entry stays listed.
    static int EventShowTime();
    static void SetEventShowTime(int seconds);

    // Oldest first.
    static const std::vector<AnalyticsDebugData>& Data();
    static float LogScrollPosition();

    // Lists a message for EventShowTime seconds (the hub calls this for every event while on).
    static void Record(std::string_view message);
    // Lowers every entry's time left by `deltaTime` and removes those at or below zero.
    static void Update(float deltaTime);
    // Draws the box, when on and inside an ImGui frame.
    static void OnGui();

    // Off, no entries, the default show time. For tests.
    static void Reset();

private:
    static bool _enabled;
    static int _eventShowTime;
    static std::vector<AnalyticsDebugData> _data;
    static float _logScrollPosition;
    // Plain ids rather than scoped guards: a guard would unsubscribe during static destruction,
    // after the helper's events may already be gone.
    static SubscriptionId _update;
    static SubscriptionId _onGui;
};

}  // namespace orvia::AnalyticsCore
