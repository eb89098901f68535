/*
 * Runs the store review and the plain alert behind static calls. ShowRateUs hands the installed
 * review service and a completion source to RunRateUs, which works in the background and settles
 * the caller's task. The state keeps the latest source, so that a newer request or Reset can
 * answer a waiting caller.
 */
#include "services/NativeUIManager.h"

#include "engine/core/Log.h"
#include "services/DesktopStoreReview.h"
#include "services/NativeDialogPopup.h"
#include "tasks/TaskCompletionSource.h"
#include "tasks/TasksUtils.h"
#include "ui/PopupManager.h"

#include <optional>
#include <utility>

namespace orvia {

namespace {

struct State {
    std::shared_ptr<IStoreReview> review;
    std::optional<TaskCompletionSource<bool>> pending;
};

State& GetState() {
    static State state;
    return state;
}

// Takes the service by shared pointer, so replacing it during a wait does not destroy it. Should a
// newer call or Reset have answered already, TrySetResult leaves that answer as it is.
Task<> RunRateUs(std::shared_ptr<IStoreReview> review, TaskCompletionSource<bool> answer) {
    Task<ReviewRequest> requesting = review->RequestReviewFlow();
    const ReviewRequest request = co_await requesting;
    if (request.error != ReviewErrorCode::NoError) {
        answer.TrySetResult(false);
        co_return;
    }
    Task<ReviewErrorCode> launching = review->LaunchReviewFlow(request.info);
    const ReviewErrorCode error = co_await launching;
    answer.TrySetResult(error == ReviewErrorCode::NoError);
}

}  // namespace

IStoreReview& NativeUIManager::StoreReview() {
    State& state = GetState();
    if (!state.review) {
        state.review = std::make_shared<DesktopStoreReview>();
    }
    return *state.review;
}

void NativeUIManager::SetStoreReview(std::shared_ptr<IStoreReview> review) { GetState().review = std::move(review); }

void NativeUIManager::Reset() {
    State& state = GetState();
    state.review.reset();
    // Whoever still awaits the review gets false rather than waiting on.
    if (state.pending) {
        state.pending->TrySetResult(false);
        state.pending.reset();
    }
}

Task<bool> NativeUIManager::ShowRateUs() {
    State& state = GetState();
    if (state.pending) {
        state.pending->TrySetResult(false);
    }
    // Called for its side effect: it fills state.review, which is passed on below.
    StoreReview();
    TaskCompletionSource<bool> answer;
    // The copy shares its result with the local source, so either one can settle the returned
    // task.
    state.pending = answer;
    TasksUtils::AvoidUnobserved(RunRateUs(state.review, answer));
    return answer.Task();
}

bool NativeUIManager::ShowDialog(std::string title, std::string message) {
    IViewFlow* popup = PopupManager::Open<NativeDialogPopup>(NativeDialogText{std::move(title), std::move(message)}, false);
    if (!popup) {
        Log::Error("[NativeUI] There is no dialog to show");
        return false;
    }
    return true;
}

}  // namespace orvia
