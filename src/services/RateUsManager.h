#pragma once

#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <chrono>
#include <string_view>

namespace orvia {

// The review prompt: after the third counted level completion, once the player is back on the
// main screen and still there two seconds later, the store's review dialog is requested, once for
// good. The settings popup's rate button requests it at any time (Execute). The counter
// ("completedLevels") and the flag ("showedRateUs", 1 once requested) live in the preference
// store, so they last across runs; once the flag is set the next completion drops the
// subscription and later starts make none. The review itself goes through
// NativeUIManager::StoreReview. Static; main thread only.
class RateUsManager {
public:
    static constexpr std::string_view CompletedLevelsKey = "completedLevels";
    static constexpr std::string_view ShowedRateUsKey = "showedRateUs";
    // How long the player must stay on the main screen before the prompt.
    static constexpr std::chrono::milliseconds CalmDelay{2000};

    // The start hook: listens to level completions unless the prompt was requested before.
    static void Init();

    static int CompletedLevels();
    static void SetCompletedLevels(int value);
    static bool ShowedRateUs();
    static void SetShowedRateUs(bool value);
    // More than two completions counted.
    static bool ScheduleCondition();

    // Requests the review dialog now and marks the prompt as requested, whatever the outcome.
    static void Execute();
    // The review steps of the last request; finished at once when there was none. For tests.
    static Task<> LastReview();

    // Drops the subscription and the last review. For tests.
    static void Reset();

private:
    static void OnCompletedLevel();
    static Task<> Schedule();
    static Task<> RunReview();

    static inline SubscriptionId _subscription = 0;
};

}  // namespace orvia
