/*
 * Routes the shared click events of buttons and toggles into one OnClick, which plays the sound,
 * vibrates and logs. One State, created on first use, holds both subscriptions, the replaceable
 * sound function and the flag that keeps Init from subscribing twice.
 */
#include "ui/UIButtonClickHandler.h"

#include "content/Verbose.h"
#include "platform/IHaptics.h"
#include "services/SoundManager.h"
#include "services/SoundStorage.h"
#include "ui/UIButton.h"
#include "ui/UIToggle.h"
#include "ui/Vibration.h"

#include <fmt/format.h>

namespace orvia {

namespace {

constexpr HapticType ClickHaptic = HapticType::MediumImpact;

void PlayButtonClick() { SoundManager::PlaySound(SoundStorage::Instance().ButtonClick()); }

struct State {
    ScopedSubscription<> buttonClick;
    ScopedSubscription<bool> toggleClick;
    std::function<void()> playClickSound = PlayButtonClick;
    bool isInitialized = false;
};

// Never destroyed: the subscriptions refer to the buttons' static events, which may be gone
// first when the process exits.
State& GetState() {
    static State* state = new State();
    return *state;
}

}  // namespace

void UIButtonClickHandler::Init() {
    State& state = GetState();
    if (state.isInitialized) {
        return;
    }
    state.isInitialized = true;
    state.buttonClick = ScopedSubscription<>(UIButton::StaticClick(), [] { OnClick(Source::Button); });
    state.toggleClick = ScopedSubscription<bool>(UIToggle::StaticClick(), [](bool) { OnClick(Source::Toggle); });
}

void UIButtonClickHandler::Shutdown() {
    State& state = GetState();
    state.buttonClick.Reset();
    state.toggleClick.Reset();
    state.playClickSound = PlayButtonClick;
    // Cleared so that a later Init subscribes again.
    state.isInitialized = false;
}

bool UIButtonClickHandler::IsInitialized() { return GetState().isInitialized; }

// Works before or after Init: OnClick looks the function up at each click, and Init leaves it
// alone.
void UIButtonClickHandler::SetClickSound(std::function<void()> playClickSound) {
    GetState().playClickSound = std::move(playClickSound);
}

void UIButtonClickHandler::OnClick(Source source) {
    // An empty std::function tests false, so only the sound is skipped; vibration and logging
    // still follow.
    if (const auto& play = GetState().playClickSound) {
        play();
    }
    Vibration::Vibrate(ClickHaptic);
    Logger& logger = Verbose::Vibration();
    // Checked first so that clicks format no string while verbose logging is off.
    if (logger.IsVerbose()) {
        logger.Log(fmt::format("{0} {1}", HapticTypeName(ClickHaptic), source == Source::Button ? "Button" : "Toggle"));
    }
}

}  // namespace orvia
