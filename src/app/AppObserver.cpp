#include "app/AppObserver.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "tasks/MainThreadHelper.h"
#include "ui/UIManager.h"

#include <utility>

namespace orvia {

IClock::WallTime AppObserver::_appStartTime{};
SubscriptionId AppObserver::_focusSubscription = 0;

namespace {

constexpr const char* LoadingSceneName = "Loading";

}  // namespace

void AppObserver::StartHook() {
    _appStartTime = Time::Clock().WallNow();
    if (_focusSubscription == 0) {
        _focusSubscription = MainThreadHelper::ApplicationFocusChanged().Subscribe(&AppObserver::OnFocusChanged);
    }
}

void AppObserver::Init() { _appStartTime = Time::Clock().WallNow(); }

void AppObserver::OnFocusChanged(bool isActive) {
    if (!isActive) {
        return;
    }
    const auto away = Time::Clock().WallNow() - _appStartTime;
    if (away < ReloadAfter) {
        return;
    }
    Log::Info("[AppObserver] Loaded {} hours ago: loading again",
              std::chrono::duration_cast<std::chrono::hours>(away).count());
    UIManager::OpenScene(LoadingSceneName);
}

void AppObserver::Reset() {
    MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(_focusSubscription, 0));
    _appStartTime = {};
}

}  // namespace orvia
