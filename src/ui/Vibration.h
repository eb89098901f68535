#pragma once

#include "platform/IHaptics.h"

#include <cstdint>
#include <memory>

namespace orvia {

// The game's one way to a haptic pulse. IsEnabled is the player's switch (start-up binds it to
// the stored IsVibration setting through SoundManager::BindSettings); while it is off nothing
// plays. Each haptic type plays at most once per frame, so a tap that reaches two controls, or
// a button and a toggle handled in the same frame, gives the finger one pulse of a kind.
//
// The pulses go to the installed IHaptics; without one, an SdlHaptics that logs through the
// "Vibration" verbose switch is made on the first pulse. Static; main thread only.
class Vibration {
public:
    static bool IsEnabled();
    static void SetIsEnabled(bool isEnabled);

    // Plays `type` unless vibration is off or the type already played this frame; `fallback` is
    // handed to the haptics as it is.
    static void Vibrate(HapticType type, HapticFallback fallback = HapticFallback::None);

    // The haptics the pulses go to (tests install a fake); nullptr goes back to the SDL default,
    // made again on the next pulse.
    static void SetHaptics(std::unique_ptr<IHaptics> haptics);
    static IHaptics* Haptics();

    // Switch on, no haptics installed, no pulse remembered. For tests.
    static void Reset();
};

}  // namespace orvia
