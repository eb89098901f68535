#include "ui/MainScreenTransition.h"

#include "tasks/Awaitables.h"
#include "ui/ViewScene.h"

#include <exception>

namespace orvia {

Task<> MainScreenTransition::StartLoad() { co_await ShowBlocker(false); }

Task<bool> MainScreenTransition::LoadProcess() { return Task<bool>::FromResult(true); }

Task<> MainScreenTransition::LoadComplete(ViewScene* loadedScene) {
    co_await EndOfFrame();
    std::exception_ptr failure;
    try {
        if (loadedScene) {
            Task<> prepared = loadedScene->OpenStart();
            co_await prepared;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await EndOfFrame();
    // A scene that failed to prepare itself is still uncovered: the player keeps the back
    // button and the popups instead of an indicator that never goes.
    co_await HideBlocker();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace orvia
