#include "ui/Vibration.h"

#include "content/Verbose.h"
#include "engine/core/Time.h"
#include "platform/SdlHaptics.h"

#include <array>
#include <limits>

namespace orvia {

namespace {

constexpr std::size_t TypeCount = static_cast<std::size_t>(HapticType::SoftImpact) + 1;
constexpr std::uint64_t NeverPlayed = std::numeric_limits<std::uint64_t>::max();

struct State {
    bool isEnabled = true;
    std::unique_ptr<IHaptics> haptics;
    // The frame in which each type last played. A frame stamp rather than a set cleared one
    // frame later: a clearing callback would run in the next frame's update, after that frame's
    // taps were already handled, and so would swallow the pulse of a tap in the very next frame.
    std::array<std::uint64_t, TypeCount> playedInFrame = [] {
        std::array<std::uint64_t, TypeCount> frames{};
        frames.fill(NeverPlayed);
        return frames;
    }();
};

// Never destroyed: SDL and the application's event lists are gone by the time static
// destructors run, and SdlHaptics would reach into both.
State& GetState() {
    static State* state = new State();
    return *state;
}

}  // namespace

bool Vibration::IsEnabled() { return GetState().isEnabled; }

void Vibration::SetIsEnabled(bool isEnabled) { GetState().isEnabled = isEnabled; }

void Vibration::Vibrate(HapticType type, HapticFallback fallback) {
    State& state = GetState();
    if (!state.isEnabled) {
        return;
    }
    const auto index = static_cast<std::size_t>(type);
    if (index >= TypeCount) {
        return;
    }
    const std::uint64_t frame = Time::FrameCount();
    if (state.playedInFrame[index] == frame) {
        return;
    }
    state.playedInFrame[index] = frame;
    if (IHaptics* haptics = Haptics()) {
        haptics->Play(type, fallback);
    }
}

void Vibration::SetHaptics(std::unique_ptr<IHaptics> haptics) { GetState().haptics = std::move(haptics); }

IHaptics* Vibration::Haptics() {
    State& state = GetState();
    if (!state.haptics) {
        state.haptics = std::make_unique<SdlHaptics>([](std::string_view message) { Verbose::Vibration().Log(message); });
    }
    return state.haptics.get();
}

void Vibration::Reset() {
    State& state = GetState();
    state.isEnabled = true;
    state.haptics.reset();
    state.playedInFrame.fill(NeverPlayed);
}

}  // namespace orvia
