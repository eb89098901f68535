#pragma once

#include <string_view>

namespace orvia {

// The haptic patterns the game asks for, named as phones' haptic engines name them.
enum class HapticType {
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact,
};

// What a device without a pattern engine does with a pattern: nothing, or a plain vibration.
enum class HapticFallback {
    None,
    RegularVibrate,
};

// The pattern's name as the log shows it ("MediumImpact").
constexpr std::string_view HapticTypeName(HapticType type) {
    switch (type) {
        case HapticType::Selection: return "Selection";
        case HapticType::Success: return "Success";
        case HapticType::Warning: return "Warning";
        case HapticType::Failure: return "Failure";
        case HapticType::LightImpact: return "LightImpact";
        case HapticType::MediumImpact: return "MediumImpact";
        case HapticType::HeavyImpact: return "HeavyImpact";
        case HapticType::RigidImpact: return "RigidImpact";
        case HapticType::SoftImpact: return "SoftImpact";
    }
    return "Unknown";
}

// The device's haptics as the game uses them: one operation that plays a short pattern and
// returns at once. Vibration owns the instance the game uses (SdlHaptics unless a test or the
// start-up installs another) and decides whether and how often a pattern plays; an
// implementation only plays it, or quietly does nothing where the device has no motor.
// Main thread only.
class IHaptics {
public:
    virtual ~IHaptics() = default;

    virtual void Play(HapticType type, HapticFallback fallback) = 0;
};

}  // namespace orvia
