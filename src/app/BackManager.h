#pragma once

#include "engine/core/Event.h"

namespace orvia {

// The device's back action, handled in one place: Escape on the desktop, the system back key on
// Android (Input::BackPressed). Once per frame, unless a popup is opening or closing
// (PopupManager::IsBlocked) or a scene switch is running (UIManager::IsTransition), a back
// press closes the top popup with its animation (PopupManager::CloseLast) or, with no popup
// open, goes to the opened scene (ViewScene::BackPressed): the main screen asks whether to leave
// (ExitPopup), the level screen goes home, the first scene and "Loading" ignore it. A press while
// something animates is dropped, not kept for later, so one press closes exactly one popup.
//
// While the debug console has the keyboard, Escape is the console's and never gets here.
//
// Static, no state beyond its subscription; main thread only.
class BackManager {
public:
    // The start hook (before the first scene loads): follows MainThreadHelper::ApplicationUpdate.
    // Calling it again does nothing.
    static void Init();
    static bool IsInited();
    // Stops following the frames (tests).
    static void Reset();

    // One frame's back action; Init makes every frame run it.
    static void Update();

private:
    static SubscriptionId _update;
};

}  // namespace orvia
