#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "services/NotificationType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace orvia {

class ILocalNotifications;
class INotificationService;

// The game's reminders. When the player leaves the game (focus lost) while a pack is still to
// come, one notification for tomorrow at 19:02 local time is scheduled, its title and message
// picked by the day of the year from the localized lists; when the player comes back, every
// pending and every shown notification of the game is taken back. At most one notification of
// each type is pending. The debug command "TestNotification" schedules a test one 30 s ahead.
//
// Init runs once at start-up, before the first scene; without it (or before it) registering,
// cancelling and clearing do nothing. Static; main thread only.
class Notifications {
public:
    static constexpr const char* AppName = "Orvia Hidden Objects";
    static constexpr const char* SmallIcon = "icon_1";
    static constexpr const char* LargeIcon = "icon_0";
    static constexpr std::int64_t TestDelaySeconds = 30;

    // Sets up the provider on `service` and follows the application's focus.
    static void Init(std::shared_ptr<INotificationService> service);
    static void RequestNotificationPermissions();
    static void ScheduleTestNotification();
    static void CancelAll();
    static void ClearShowingNotifications();

    // The platform id of each pending notification, by type.
    static const std::map<NotificationType, std::int32_t>& RegisteredNotifications();
    static ILocalNotifications* Provider();
    // Tomorrow at 19:02 on the device's local clock, from `now`.
    static IClock::WallTime NextReminderTime(IClock::WallTime now);

    // As before Init (tests, shutdown).
    static void Reset();

private:
    static void ApplicationChangeFocus(bool hasFocus);
    static void RegisterNewLevels();
    static void Register(NotificationType type, const std::string& title, const std::string& text,
                         IClock::WallTime fireTime);
    static void Register(NotificationType type, const std::string& title, const std::string& text,
                         std::int64_t delaySeconds);
};

}  // namespace orvia
