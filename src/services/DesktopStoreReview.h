#pragma once

#include "platform/IStoreReview.h"

namespace orvia {

// The store review where there is no store app: the game's own review dialog (ReviewPopup).
// Requesting checks that there is a store page to send the player to (the setting store_url) and
// a dialog to show; launching shows the dialog, and Rate now opens the store page in the browser.
// The answers follow the store's codes: no store page is PlayStoreNotFound, no dialog (or one
// already showing) ErrorRequestingFlow, a store page the device would not open
// ErrorLaunchingFlow; Not now ends without error, as a store's own dialog does when the player
// declines. Main thread only.
class DesktopStoreReview final : public IStoreReview {
public:
    Task<ReviewRequest> RequestReviewFlow() override;
    Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) override;

private:
    int _requests = 0;
    bool _isShowing = false;
};

}  // namespace orvia
