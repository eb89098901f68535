/*
 * Polls for the back action on each application update and hands a press to at most one receiver,
 * the top popup or else the opened scene; the subscription id doubles as the initialised flag.
 */
#include "app/BackManager.h"

#include "engine/input/Input.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"
#include "ui/ViewScene.h"

#include <utility>

namespace orvia {

SubscriptionId BackManager::_update = 0;

void BackManager::Init() {
    if (_update != 0) {
        return;
    }
    _update = MainThreadHelper::ApplicationUpdate().Subscribe([] { Update(); });
}

bool BackManager::IsInited() { return _update != 0; }

// The exchange zeroes the id as it is handed over, so a later Init can subscribe again.
void BackManager::Reset() { MainThreadHelper::ApplicationUpdate().Unsubscribe(std::exchange(_update, 0)); }

void BackManager::Update() {
    if (PopupManager::IsBlocked() || UIManager::IsTransition() || !Input::BackPressed()) {
        return;
    }
    if (View* top = PopupManager::TopPopup()) {
        // A popup that must be answered (the consent) ignores the back action.
        if (const auto* popup = dynamic_cast<const Popup*>(top); popup && !popup->ClosesOnBack()) {
            // Returning here also keeps the press from reaching the scene beneath the popup.
            return;
        }
        TasksUtils::AvoidUnobserved(PopupManager::CloseLast());
        return;
    }
    if (ViewScene* scene = UIManager::OpenedScene()) {
        scene->BackPressed();
    }
}

}  // namespace orvia
