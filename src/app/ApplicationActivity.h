#pragma once

#include "engine/core/Event.h"

namespace orvia {

// Whether the application is in the foreground and focused, with an event on every real change.
// It follows two sources that do not always agree (focus without a pause, a pause without focus
// events); each one moves the flag only when it disagrees with it, so the event is never raised
// for a state the flag already has. Static; main thread only.
class ApplicationActivity {
public:
    static bool Active() { return _active; }
    static Event<bool>& ApplicationActiveChange();

    // The start hook: subscribes the two handlers to MainThreadHelper's focus and pause events.
    static void Init();
    static void OnApplicationFocusChanged(bool focus);
    static void OnApplicationPauseStatusChanged(bool pause);

    // Stops listening and forgets the state (tests).
    static void Reset();

private:
    static void SetActive(bool active);

    static bool _active;
    static SubscriptionId _focusSubscription;
    static SubscriptionId _pauseSubscription;
};

}  // namespace orvia
