#include "app/SaveFailureNotice.h"

#include "app/SaveErrorPopup.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/PreferenceStore.h"
#include "save/SaveManager.h"
#include "tasks/MainThreadHelper.h"
#include "engine/core/SceneManager.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <optional>

namespace orvia {

namespace {

constexpr const char* MainSceneName = "Main";
constexpr const char* LevelSceneName = "Level";

struct State {
    SubscriptionId failed = 0;
    SubscriptionId preferences = 0;
    SubscriptionId update = 0;
    bool hasTold = false;
    // A failure that could not be shown yet (no popup manager at that moment).
    std::optional<SaveManager::WriteFailure> untold;
    float sinceRetry = 0;
};

State& GetState() {
    static State state;
    return state;
}

const char* ReasonName(SaveManager::WriteFailure reason) {
    switch (reason) {
        case SaveManager::WriteFailure::DiskFull:
            return "the disk is full";
        case SaveManager::WriteFailure::NoPermission:
            return "no permission to write";
        case SaveManager::WriteFailure::Other:
            break;
    }
    return "a write error";
}

// The notice waits for a screen the player plays on: the loading flow and the scene switches
// close every popup, and would take it away before it could be read.
bool IsGoodMoment() {
    const std::string& scene = SceneManager::ActiveSceneName();
    return (scene == MainSceneName || scene == LevelSceneName) && !UIManager::IsTransition() &&
           !PopupManager::IsBlocked();
}

void Tell(SaveManager::WriteFailure reason) {
    State& state = GetState();
    if (state.hasTold) {
        return;
    }
    if (!IsGoodMoment() || !PopupManager::Open<SaveErrorPopup>(reason, false)) {
        state.untold = reason;
        return;
    }
    state.hasTold = true;
    state.untold.reset();
    Log::Warning("[SaveFailureNotice] Progress can't be saved ({}); the player is told, play goes on", ReasonName(reason));
}

}  // namespace

void SaveFailureNotice::Init() {
    State& state = GetState();
    if (state.failed != 0) {
        return;
    }
    state.failed = SaveManager::WriteFailed().Subscribe([](SaveManager::WriteFailure reason) { Tell(reason); });
    // The preferences (the consent among them) are saved by the engine's store, not SaveManager.
    state.preferences = PreferenceStore::SaveFailed().Subscribe(
        [](std::error_code error) { Tell(SaveManager::ClassifyWriteError(error)); });
    state.update = MainThreadHelper::ApplicationUpdate().Subscribe([] { OnUpdate(); });
}

void SaveFailureNotice::Shutdown() {
    State& state = GetState();
    SaveManager::WriteFailed().Unsubscribe(state.failed);
    PreferenceStore::SaveFailed().Unsubscribe(state.preferences);
    MainThreadHelper::ApplicationUpdate().Unsubscribe(state.update);
    state = State{};
}

bool SaveFailureNotice::HasTold() { return GetState().hasTold; }

void SaveFailureNotice::OnUpdate() {
    State& state = GetState();
    if (state.untold) {
        Tell(*state.untold);
    }
    state.sinceRetry += Time::DeltaTime();
    if (state.sinceRetry < static_cast<float>(RetryInterval.count())) {
        return;
    }
    state.sinceRetry = 0;
    SaveManager::RetryFailedWrites();
}

}  // namespace orvia
