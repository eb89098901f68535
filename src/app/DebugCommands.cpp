/*
 * Connects five console command names to small handlers that act on the scene manager, the
 * advertisement facade, the application and the texts. Register hands the handlers to the console,
 * and Unregister removes them by the same names. The only state kept here is the test notification
 * hook, which SetTestNotification fills, FireTestNotification reads and Reset empties.
 */
#include "app/DebugCommands.h"

#include "ads/Advertisement.h"
#include "engine/runtime/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "platform/DebugConsole.h"
#include "ui/UIManager.h"

#include <utility>

namespace orvia {

namespace {

// Returns a reference, so the setter's assignment changes the very object FireTestNotification
// later calls; the static is built on first use, whatever the start-up order.
std::function<void()>& TestNotificationHook() {
    static std::function<void()> schedule;
    return schedule;
}

void RestartApplication() {
    if (!SceneManager::HasScene(DebugCommands::LoadingScene)) {
        Log::Warning("[Debug commands] There is no scene \"{}\" to restart with", DebugCommands::LoadingScene);
        return;
    }
    Log::Info("[Debug commands] Restarting with the scene \"{}\"", DebugCommands::LoadingScene);
    UIManager::OpenScene(DebugCommands::LoadingScene);
}

void ShowMediationDebugger() {
    if (const auto sdk = Advertisement::Sdk()) {
        sdk->ShowMediationDebugger();
        return;
    }
    Log::Info("[Debug commands] No ad network is running: there is no mediation debugger to show");
}

void FireTestNotification() {
    if (const auto& schedule = TestNotificationHook()) {
        schedule();
    } else {
        Log::Info("[Debug commands] Local notifications are not set up: no test notification scheduled");
    }
    if (Application* application = Application::Instance()) {
        application->RequestQuit();
    }
}

void ToggleAds() {
    Advertisement::SetEnabled(!Advertisement::IsEnabled());
    Log::Info("[Debug commands] Advertisement is {}", Advertisement::IsEnabled() ? "on" : "off");
}

}  // namespace

bool DebugCommands::SwitchLanguage(const std::string& name) {
    const std::optional<SystemLanguage> language = ParseLanguage(name);
    // The name must parse to a language and the texts must also contain that language; the
    // dereference is reached only once the parse has succeeded.
    if (!language || !Localization::Texts::ContainsLanguage(*language)) {
        Log::Warning("[Debug commands] The texts have no language \"{}\"", name);
        return false;
    }
    Localization::Texts::SetLanguage(*language);
    Log::Info("[Debug commands] Language {}", name);
    return true;
}

void DebugCommands::Register() {
    DebugConsole::RegisterCommand(Restart, "Restart the application", &RestartApplication);
    DebugConsole::RegisterCommand(ShowAd, "Show AD info", &ShowMediationDebugger);
    DebugConsole::RegisterCommand(TestNotification, "Fire test notification", &FireTestNotification);
    DebugConsole::RegisterCommand(OnOffAd, "Turns off or on ad", &ToggleAds);
    // The lambda discards the bool, so a failed switch shows only as the warning in the log.
    DebugConsole::RegisterCommand(Language, "Switch the language", [](std::string name) { SwitchLanguage(name); });
}

void DebugCommands::Unregister() {
    // This list must match Register: a command added there but not here would outlive both
    // Unregister and Reset.
    for (const char* name : {Restart, ShowAd, TestNotification, OnOffAd, Language}) {
        DebugConsole::UnregisterCommand(name);
    }
}

void DebugCommands::SetTestNotification(std::function<void()> schedule) {
    TestNotificationHook() = std::move(schedule);
}

void DebugCommands::Reset() {
    Unregister();
    TestNotificationHook() = nullptr;
}

}  // namespace orvia
