/*
 * Starts and stops the process-wide services in three static functions that hold no state of their
 * own and simply forward to each service's own entry points. Two callbacks are wired up here as
 * well: the debug commands get the test notification, and Category gets a lookup into the texts,
 * so neither has to be tied to its provider elsewhere. Shutdown clears both callbacks again.
 */
#include "app/StartHooks.h"

#include "analytics/AnalyticsHandler.h"
#include "analytics/TenjinAnalytics.h"
#include "app/AppObserver.h"
#include "app/ApplicationActivity.h"
#include "app/BackManager.h"
#include "app/ConnectionListener.h"
#include "app/DebugCommands.h"
#include "app/SaveFailureNotice.h"
#include "content/Category.h"
#include "engine/io/Paths.h"
#include "input/TutorialManager.h"
#include "localization/Texts.h"
#include "platform/FreedesktopNotificationService.h"
#include "services/FBShare.h"
#include "services/GDPRWelcome.h"
#include "services/Notifications.h"
#include "services/RateUsManager.h"
#include "tasks/MainThreadHelper.h"
#include "ui/ScreenUtility.h"
#include "ui/UIButtonClickHandler.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace orvia {

void StartHooks::RunBeforeFirstScene(std::string persistentDataPath) {
    // The path is moved away here, so nothing below may use the parameter; the next line asks
    // Paths for its folder.
    MainThreadHelper::Init(std::move(persistentDataPath));
    Notifications::Init(std::make_shared<FreedesktopNotificationService>(Paths::DataDir()));
    DebugCommands::SetTestNotification(&Notifications::ScheduleTestNotification);
    AppObserver::StartHook();
    ApplicationActivity::Init();
    BackManager::Init();
    AnalyticsHandler::Init();
    RateUsManager::Init();
}

void StartHooks::RunAfterFirstSceneLoaded() {
    ConnectionListener::Init();
    SaveFailureNotice::Init();
    UIButtonClickHandler::Init();
    ScreenUtility::Init();
    Localization::Texts::Rebuild();
    TenjinAnalytics::Init();
    FBShare::Init();
    // Category names come from the table; the catalogue itself knows nothing of it.
    Category::SetTextLookup([](const std::string& key) -> std::optional<std::string> {
        // A missing key comes back as nullopt, so Category can tell "no text" from a text.
        if (!Localization::Texts::ContainsKey(key)) {
            return std::nullopt;
        }
        return Localization::Texts::Get(key);
    });
}

void StartHooks::Shutdown() {
    ConnectionListener::Shutdown();
    SaveFailureNotice::Shutdown();
    // Its HTTP client goes before the thread pool and the clock.
    GDPRWelcome::Reset();
    UIButtonClickHandler::Shutdown();
    ScreenUtility::Shutdown();
    Category::SetTextLookup(nullptr);
    RateUsManager::Reset();
    TutorialManager::Reset();
    // Cleared before Notifications::Reset, so the debug command cannot call into notifications
    // that are already reset.
    DebugCommands::SetTestNotification(nullptr);
    Notifications::Reset();
    AnalyticsHandler::Reset();
    BackManager::Reset();
    ApplicationActivity::Reset();
    AppObserver::Reset();
}

}  // namespace orvia
