#pragma once

#include "tasks/Task.h"

#include <string_view>

namespace orvia {

// How a store review ended; the names are what the log shows.
enum class ReviewErrorCode {
    NoError,
    PlayStoreNotFound,    // there is no store to review the game in
    ErrorRequestingFlow,  // the store could not prepare its review dialog
    ErrorLaunchingFlow,   // the dialog could not be shown, or the player's answer went nowhere
};

constexpr std::string_view ReviewErrorCodeName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError: return "NoError";
        case ReviewErrorCode::PlayStoreNotFound: return "PlayStoreNotFound";
        case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
        case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
    }
    return "Unknown";
}

// What a successful request hands to the launch step.
struct ReviewInfo {
    int requestId = 0;
};

struct ReviewRequest {
    ReviewErrorCode error = ReviewErrorCode::NoError;
    ReviewInfo info;
};

// The store's in-app review, in its two steps: ask the store to prepare its dialog, then show it.
// A launch that ends without error says only that the flow ran; whether the player actually rated
// is the store's secret. NativeUIManager holds the instance the game uses. Main thread only.
class IStoreReview {
public:
    virtual ~IStoreReview() = default;

    virtual Task<ReviewRequest> RequestReviewFlow() = 0;
    virtual Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo info) = 0;
};

}  // namespace orvia
