#pragma once

#include "platform/IStoreReview.h"
#include "tasks/Task.h"

#include <memory>
#include <string>

namespace orvia {

// The small dialogs a phone's system would show for the game: the store's review flow and a
// plain alert. The review goes through the installed IStoreReview (the desktop's
// DesktopStoreReview unless a test or a port installs another); the alert is the game's own
// NativeDialogPopup. No flow of the game calls ShowRateUs or ShowDialog; RateUsManager runs the
// same review steps itself. Static; main thread only.
class NativeUIManager {
public:
    // The review flow, request then launch; true when the launch ended without error. A request
    // made while an earlier one is still running answers the earlier one with false.
    static Task<bool> ShowRateUs();
    // An alert with the title, the message and one "ok" button; false when there is no popup
    // manager to show it.
    static bool ShowDialog(std::string title, std::string message);

    static IStoreReview& StoreReview();
    // nullptr goes back to the desktop review.
    static void SetStoreReview(std::shared_ptr<IStoreReview> review);
    // Drops the installed review and any pending answer. For tests.
    static void Reset();
};

}  // namespace orvia
