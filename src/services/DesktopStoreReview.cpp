/*
 * Runs a review in two steps tied by a number: each granted request hands out a fresh id, and a
 * launch takes only the latest one, shows the dialog and waits for its answer.
 */
#include "services/DesktopStoreReview.h"

#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "platform/UrlOpener.h"
#include "services/ReviewPopup.h"
#include "ui/IResultSender.h"
#include "ui/PopupManager.h"

namespace orvia {

Task<ReviewRequest> DesktopStoreReview::RequestReviewFlow() {
    ReviewRequest request;
    if (!UrlOpener::IsOpenable(GameSettings::StoreUrl())) {
        request.error = ReviewErrorCode::PlayStoreNotFound;
    } else if (_isShowing || !PopupManager::Instance() || !PopupManager::Instance()->GetView<ReviewPopup>()) {
        request.error = ReviewErrorCode::ErrorRequestingFlow;
    } else {
        request.info.requestId = ++_requests;
    }
    co_return request;
}

Task<ReviewErrorCode> DesktopStoreReview::LaunchReviewFlow(ReviewInfo info) {
    // After two requests, id 2 can launch and id 1 is stale. Zero is refused separately, since it
    // would match _requests before the first request.
    if (info.requestId <= 0 || info.requestId != _requests || _isShowing) {
        co_return ReviewErrorCode::ErrorLaunchingFlow;
    }
    auto* popup = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<ReviewPopup>(false));
    if (!popup) {
        co_return ReviewErrorCode::ErrorLaunchingFlow;
    }
    // Set before the wait, so that requests and launches made meanwhile are refused.
    _isShowing = true;
    Task<bool> answer = popup->WaitForResult();
    const bool rateNow = co_await answer;
    _isShowing = false;
    if (rateNow && !UrlOpener::Open(GameSettings::StoreUrl())) {
        co_return ReviewErrorCode::ErrorLaunchingFlow;
    }
    co_return ReviewErrorCode::NoError;
}

}  // namespace orvia
