#pragma once

#include "engine/core/Event.h"
#include "platform/IHaptics.h"

#include <SDL_events.h>
#include <SDL_haptic.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// Haptics through SDL: each pattern becomes one rumble of its own strength and length, played on
// every game controller that can rumble, or, where there is none, on the haptic devices that
// support rumble (a phone's vibrator is one on SDL's Android port). SDL knows nothing finer than
// a rumble, so every pattern is already "a plain vibration" here and the fallback changes
// nothing; it matters to ports with a real pattern engine. With no device at all a pattern only
// writes a line through the log callback (the game passes the "Vibration" verbose logger, so the
// line shows only while that switch is on).
//
// Owns the SDL haptic and game-controller subsystems it started and the devices it opened;
// follows controllers being plugged in and out through Application::SdlEvent. Created by
// Vibration on first use (or by whoever installs it); main thread only.
class SdlHaptics final : public IHaptics {
public:
    using LogFunction = std::function<void(std::string_view message)>;

    // One rumble: the two motors of a controller (0..1) and how long it runs.
    struct Pulse {
        float lowFrequency = 0.0f;
        float highFrequency = 0.0f;
        std::uint32_t milliseconds = 0;
        // The single strength a plain rumble device gets.
        float Strength() const { return lowFrequency > highFrequency ? lowFrequency : highFrequency; }
    };

    explicit SdlHaptics(LogFunction log = {});
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void Play(HapticType type, HapticFallback fallback) override;

    // The rumble that stands for a pattern: impacts are short knocks, weaker on the heavy
    // low-frequency motor the lighter they are; notifications last longer.
    static Pulse PulseOf(HapticType type);

    std::size_t ControllerCount() const { return _controllers.size(); }
    std::size_t HapticDeviceCount() const { return _haptics.size(); }
    // Closes every device and opens the ones present now.
    void RefreshDevices();

private:
    void OpenDevices();
    void CloseDevices();
    void OnSdlEvent(const SDL_Event& event);
    void Write(const std::string& message) const;

    LogFunction _log;
    bool _startedHaptic = false;
    bool _startedControllers = false;
    std::vector<SDL_GameController*> _controllers;
    std::vector<SDL_Haptic*> _haptics;
    ScopedSubscription<const SDL_Event&> _events;
};

}  // namespace orvia
