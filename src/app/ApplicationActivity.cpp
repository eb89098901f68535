#include "app/ApplicationActivity.h"

#include "tasks/MainThreadHelper.h"

#include <utility>

namespace orvia {

bool ApplicationActivity::_active = false;
SubscriptionId ApplicationActivity::_focusSubscription = 0;
SubscriptionId ApplicationActivity::_pauseSubscription = 0;

Event<bool>& ApplicationActivity::ApplicationActiveChange() {
    static Event<bool> event;
    return event;
}

void ApplicationActivity::Init() {
    if (_focusSubscription == 0) {
        _focusSubscription =
            MainThreadHelper::ApplicationFocusChanged().Subscribe(&ApplicationActivity::OnApplicationFocusChanged);
    }
    if (_pauseSubscription == 0) {
        _pauseSubscription = MainThreadHelper::ApplicationPauseStatusChanged().Subscribe(
            &ApplicationActivity::OnApplicationPauseStatusChanged);
    }
}

void ApplicationActivity::OnApplicationFocusChanged(bool focus) {
    if (_active != focus) {
        SetActive(focus);
    }
}

void ApplicationActivity::OnApplicationPauseStatusChanged(bool pause) {
    // Active while paused, or inactive while running: the pause status disagrees with the flag.
    if (_active == pause) {
        SetActive(!pause);
    }
}

void ApplicationActivity::SetActive(bool active) {
    _active = active;
    ApplicationActiveChange().Invoke(active);
}

void ApplicationActivity::Reset() {
    MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(_focusSubscription, 0));
    MainThreadHelper::ApplicationPauseStatusChanged().Unsubscribe(std::exchange(_pauseSubscription, 0));
    _active = false;
}

}  // namespace orvia
