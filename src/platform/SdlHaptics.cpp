/*
 * Plays haptic patterns as SDL rumbles on a set of devices opened in advance. The constructor
 * starts the subsystems, opens the devices and then listens for SDL events; a controller coming or
 * going closes both device lists and fills them again. Play turns the pattern into a pulse and
 * offers it to the controllers first, then to the haptic devices if no controller took it.
 */
#include "platform/SdlHaptics.h"

#include "engine/runtime/Application.h"

#include <SDL.h>
#include <SDL_gamecontroller.h>

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

// Scales a 0..1 strength to SDL's 16-bit motor range, so 0.35 becomes 22937. The clamp comes first
// because a larger fraction would not fit the 16 bits.
Uint16 MotorSpeed(float fraction) {
    return static_cast<Uint16>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 65535.0f));
}

}  // namespace

SdlHaptics::SdlHaptics(LogFunction log) : _log(std::move(log)) {
    // Each subsystem on its own: a desktop without joystick support may still have a haptic
    // mouse, and a phone has a vibrator but no controllers.
    _startedHaptic = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    _startedControllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    OpenDevices();
    _events = ScopedSubscription<const SDL_Event&>(Application::SdlEvent(),
                                                   [this](const SDL_Event& event) { OnSdlEvent(event); });
}

SdlHaptics::~SdlHaptics() {
    // Teardown runs in reverse: the subscription goes first because its handler captures this and
    // could reopen devices, then the devices are closed while their subsystems still run. SDL
    // counts subsystem starts, so only those that succeeded here are quit.
    _events.Reset();
    CloseDevices();
    if (_startedControllers) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    if (_startedHaptic) {
        SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    }
}

SdlHaptics::Pulse SdlHaptics::PulseOf(HapticType type) {
    switch (type) {
        case HapticType::Selection: return {0.0f, 0.35f, 15};
        case HapticType::LightImpact: return {0.15f, 0.45f, 20};
        case HapticType::MediumImpact: return {0.4f, 0.6f, 30};
        case HapticType::HeavyImpact: return {0.8f, 0.8f, 45};
        case HapticType::RigidImpact: return {0.3f, 1.0f, 15};
        case HapticType::SoftImpact: return {0.5f, 0.2f, 40};
        case HapticType::Success: return {0.3f, 0.6f, 80};
        case HapticType::Warning: return {0.6f, 0.6f, 120};
        case HapticType::Failure: return {0.9f, 0.7f, 160};
    }
    // Reached only by a value outside the enum, which then plays like MediumImpact.
    return {0.4f, 0.6f, 30};
}

void SdlHaptics::Play(HapticType type, HapticFallback fallback) {
    const Pulse pulse = PulseOf(type);
    bool played = false;
    for (SDL_GameController* controller : _controllers) {
        if (SDL_GameControllerRumble(controller, MotorSpeed(pulse.lowFrequency), MotorSpeed(pulse.highFrequency),
                                     pulse.milliseconds) == 0) {
            played = true;
        }
    }
    // One controller accepting the rumble is enough to leave the haptic devices alone.
    // MediumImpact gives controllers motor speeds 26214 and 39321 for 30 ms; haptic devices would
    // get the stronger figure, 0.6, for the same time.
    if (played) {
        return;
    }
    for (SDL_Haptic* haptic : _haptics) {
        if (SDL_HapticRumblePlay(haptic, pulse.Strength(), pulse.milliseconds) == 0) {
            played = true;
        }
    }
    if (!played) {
        Write(std::string(HapticTypeName(type)) + " not played: no haptic device");
    }
}

void SdlHaptics::RefreshDevices() {
    CloseDevices();
    OpenDevices();
}

void SdlHaptics::OpenDevices() {
    if (_startedControllers) {
        for (int index = 0; index < SDL_NumJoysticks(); ++index) {
            if (!SDL_IsGameController(index)) {
                continue;
            }
            SDL_GameController* controller = SDL_GameControllerOpen(index);
            if (!controller) {
                continue;
            }
            if (SDL_GameControllerHasRumble(controller)) {
                _controllers.push_back(controller);
            } else {
                // Closed at once, so the list holds only open controllers that can rumble, each
                // owed one close in CloseDevices.
                SDL_GameControllerClose(controller);
            }
        }
    }
    if (_startedHaptic) {
        for (int index = 0; index < SDL_NumHaptics(); ++index) {
            SDL_Haptic* haptic = SDL_HapticOpen(index);
            if (!haptic) {
                continue;
            }
            // SDL needs the rumble effect initialised before SDL_HapticRumblePlay can use it, so a
            // device that fails here is not kept.
            if (SDL_HapticRumbleSupported(haptic) == SDL_TRUE && SDL_HapticRumbleInit(haptic) == 0) {
                _haptics.push_back(haptic);
            } else {
                SDL_HapticClose(haptic);
            }
        }
    }
    Write("Devices: " + std::to_string(_controllers.size()) + " controllers, " + std::to_string(_haptics.size()) +
          " haptic devices");
}

void SdlHaptics::CloseDevices() {
    // After SDL_Quit the devices are already gone with their subsystems; closing them again
    // would free them twice.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        for (SDL_GameController* controller : _controllers) {
            SDL_GameControllerClose(controller);
        }
    }
    if (SDL_WasInit(SDL_INIT_HAPTIC) != 0) {
        for (SDL_Haptic* haptic : _haptics) {
            SDL_HapticClose(haptic);
        }
    }
    // Cleared even when the subsystems are gone, so no stale pointer is left to play on or to
    // close a second time.
    _controllers.clear();
    _haptics.clear();
}

void SdlHaptics::OnSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED || event.type == SDL_CONTROLLERDEVICEREMOVED) {
        RefreshDevices();
    }
}

void SdlHaptics::Write(const std::string& message) const {
    // The constructor's default callback is empty, and calling an empty std::function throws.
    if (_log) {
        _log(message);
    }
}

}  // namespace orvia
