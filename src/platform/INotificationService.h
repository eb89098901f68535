#pragma once

#include "engine/core/Clock.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvia {

// A channel the game's notifications are shown on (the platform groups and rates them by it).
struct NotificationChannel {
    std::string Id;
    std::string Name;
    std::string Description;
    // 0 (none) to 4 (high), as the platforms count.
    int Importance = 3;
};

// One notification to show at FireTime (device clock); the icons are resource names.
struct PlatformNotification {
    std::string Title;
    std::string Text;
    std::string SmallIcon;
    std::string LargeIcon;
    IClock::WallTime FireTime{};
};

// The platform's local-notification service: notifications scheduled on a channel, shown by the
// system at their time whether the game runs or not, and taken back before or after they show.
// Main thread.
class INotificationService {
public:
    virtual ~INotificationService() = default;

    virtual void RegisterChannel(const NotificationChannel& channel) = 0;
    // Schedules the notification; the platform's id for it.
    virtual std::int32_t SendNotification(const PlatformNotification& notification, std::string_view channelId) = 0;
    // Removes every notification of the game that is showing now.
    virtual void CancelAllDisplayedNotifications() = 0;
    // Takes back a notification that has not shown yet.
    virtual void CancelScheduledNotification(std::int32_t id) = 0;
    // Takes back every scheduled notification of the game and removes the shown ones.
    virtual void CancelAllNotifications() = 0;
    // Takes back or removes one notification, scheduled or shown.
    virtual void CancelNotification(std::int32_t id) = 0;
};

}  // namespace orvia
