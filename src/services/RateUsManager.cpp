/*
 * Counts completed levels and asks for a store review at a calm moment. Each completion event
 * starts its own Schedule coroutine, which adds to the stored count, waits for the main screen and
 * calls Execute. Several may be waiting at once; the stored flag, set by the first to get through,
 * stops the others.
 */
#include "services/RateUsManager.h"

#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"
#include "level/Gameplay.h"
#include "mainscreen/MainScreen.h"
#include "platform/IStoreReview.h"
#include "services/NativeUIManager.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/UIManager.h"

#include <optional>

namespace orvia {

namespace {

std::optional<Task<>>& LastReviewSlot() {
    static std::optional<Task<>> review;
    return review;
}

// The cast gives null for another scene or for none, and both count as not being there.
bool IsOnMainScreen() { return dynamic_cast<MainScreen*>(UIManager::OpenedScene()) != nullptr; }

}  // namespace

void RateUsManager::Init() {
    // The id check keeps a repeated Init from counting each completion twice.
    if (ShowedRateUs() || _subscription != 0) {
        return;
    }
    _subscription = Gameplay::CompletedLevel().Subscribe([] { OnCompletedLevel(); });
}

void RateUsManager::Reset() {
    Gameplay::CompletedLevel().Unsubscribe(_subscription);
    _subscription = 0;
    LastReviewSlot().reset();
}

int RateUsManager::CompletedLevels() { return PreferenceStore::GetInt(CompletedLevelsKey, 0); }

void RateUsManager::SetCompletedLevels(int value) { PreferenceStore::SetInt(CompletedLevelsKey, value); }

bool RateUsManager::ShowedRateUs() { return PreferenceStore::GetInt(ShowedRateUsKey, 0) == 1; }

void RateUsManager::SetShowedRateUs(bool value) { PreferenceStore::SetInt(ShowedRateUsKey, value ? 1 : 0); }

// Counts of 0, 1 and 2 fail and 3 passes. Later counts pass too, so if the player left before the
// prompt, the next completion tries again.
bool RateUsManager::ScheduleCondition() { return CompletedLevels() > 2; }

void RateUsManager::OnCompletedLevel() { TasksUtils::AvoidUnobserved(Schedule()); }

Task<> RateUsManager::Schedule() {
    if (ShowedRateUs()) {
        Gameplay::CompletedLevel().Unsubscribe(_subscription);
        _subscription = 0;
        co_return;
    }
    // Stored before any waiting, so the completion counts even if the game ends before the prompt.
    SetCompletedLevels(CompletedLevels() + 1);
    if (!ScheduleCondition()) {
        co_return;
    }
    const std::stop_token token = MainThreadHelper::DisposeToken();
    // Checked every frame: about every 16 ms, on the game's own clock.
    Task<> arrived = TasksUtils::WaitUntil(IsOnMainScreen, token, 0);
    co_await arrived;
    // The wait may also end because of shutdown, so the token is checked before going on.
    if (token.stop_requested()) {
        co_return;
    }
    try {
        co_await Delay(CalmDelay, token);
    } catch (const OperationCanceledException&) {
        co_return;
    }
    // A completion meanwhile may already have asked.
    if (IsOnMainScreen() && !ShowedRateUs()) {
        Execute();
    }
}

void RateUsManager::Execute() {
    Log::Info("RateUs Requested");
    LastReviewSlot() = RunReview();
    TasksUtils::AvoidUnobserved(*LastReviewSlot());
    // Set without waiting for the review, so other waiting Schedule calls already see it.
    SetShowedRateUs(true);
}

Task<> RateUsManager::LastReview() {
    if (LastReviewSlot()) {
        co_await *LastReviewSlot();
    }
}

Task<> RateUsManager::RunReview() {
    co_await SwitchToMainThread();
    IStoreReview& review = NativeUIManager::StoreReview();
    Task<ReviewRequest> requesting = review.RequestReviewFlow();
    const ReviewRequest request = co_await requesting;
    // A failed request leaves no review to launch. It is only logged, and the flag stays set.
    if (request.error != ReviewErrorCode::NoError) {
        Log::Info("[Rate us] {0}", ReviewErrorCodeName(request.error));
        co_return;
    }
    Task<ReviewErrorCode> launching = review.LaunchReviewFlow(request.info);
    const ReviewErrorCode error = co_await launching;
    if (error != ReviewErrorCode::NoError) {
        Log::Info("[Rate us] {0}", ReviewErrorCodeName(error));
    } else {
        Log::Info("[ShowRateUs] Complete");
    }
}

}  // namespace orvia
