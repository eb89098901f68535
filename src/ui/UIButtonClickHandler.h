#pragma once

#include "engine/core/Event.h"

#include <functional>

namespace orvia {

// Gives every button and toggle of the game the same feedback from one place: on each
// UIButton::StaticClick and UIToggle::StaticClick (whatever the toggle's new state) it plays the
// click sound and a medium haptic impulse (Vibration, at most one per frame), then writes
// "MediumImpact Button" or "MediumImpact Toggle" through the "Vibration" verbose logger.
//
// The click sound is SoundStorage's ButtonClick played through SoundManager, unless
// SetClickSound installed something else (tests count clicks that way). Init is a start hook run
// after the first scene has loaded; calling it again changes nothing. Static; main thread only.
class UIButtonClickHandler {
public:
    static void Init();
    // Stops the feedback and puts the storage's click sound back. For tests.
    static void Shutdown();
    static bool IsInitialized();

    // What plays the click sound instead of the storage's clip; an empty function plays nothing.
    static void SetClickSound(std::function<void()> playClickSound);

private:
    enum class Source { Button, Toggle };
    static void OnClick(Source source);
};

}  // namespace orvia
