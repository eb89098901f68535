/*
 * Borrows a loading indicator from the pool, shows it and gives it back. ShowBlocker stores it in
 * the handle that SetProgress and HideBlocker read; while that is empty, both do nothing.
 */
#include "ui/ScreenTransition.h"

#include "engine/core/Node.h"
#include "ui/LoadingBlocker.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"

namespace orvia {

Task<> ScreenTransition::ShowBlocker(bool showProgress) {
    LoadingBlocker* blocker = Pool::Get<LoadingBlocker>(PopupManager::Transform());
    _blocker = blocker;
    if (!blocker) {
        co_return;
    }
    // Moved to the bottom before the fade starts, so it doesn't cover an open popup.
    PopupManager::SetChild(blocker->GetNode());
    Task<> shown = blocker->Show(showProgress);
    co_await shown;
}

Task<> ScreenTransition::HideBlocker() {
    LoadingBlocker* blocker = _blocker.Get();
    if (!blocker) {
        co_return;
    }
    Task<> hidden = blocker->Hide();
    co_await hidden;
    // The fade may have outlived the indicator (the popup manager went with a test's scene).
    if (LoadingBlocker* still = _blocker.Get()) {
        Pool::Release(still);
    }
    // Later SetProgress calls must not reach an indicator that is back in the pool.
    _blocker.Reset();
}

void ScreenTransition::SetProgress(float progress) {
    if (LoadingBlocker* blocker = _blocker.Get()) {
        blocker->SetProgress(progress);
    }
}

}  // namespace orvia
