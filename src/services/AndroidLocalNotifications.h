#pragma once

#include "services/ILocalNotifications.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace orvia {

class INotificationService;

// The game's notifications on the platform's local-notification service, on the channel
// "NotificationChannel". It remembers the platform ids of everything it sent in the preference
// store ("Notifications", each id in decimal followed by a comma), so that a later run can still
// take back what an earlier one scheduled. Made once by Notifications::Init; main thread.
class AndroidLocalNotifications final : public ILocalNotifications {
public:
    static constexpr const char* NotificationsChannelId = "NotificationChannel";
    static constexpr const char* NotificationsKey = "Notifications";
    static constexpr int ChannelImportance = 4;

    // Reads the stored ids and registers the channel.
    AndroidLocalNotifications(std::shared_ptr<INotificationService> service, std::string name,
                              std::string description, std::string smallIconId, std::string largeIconId);

    std::int32_t SendNotification(const std::string& title, const std::string& text, IClock::WallTime fireTime,
                                  std::int32_t id) override;
    std::int32_t SendNotification(const std::string& title, const std::string& text, std::int64_t delaySeconds,
                                  std::int32_t id) override;
    void ClearShowingNotifications() override;
    void CancelPendingNotification(std::int32_t id) override;
    void CancelAllPendingNotifications() override;
    // The platform shows notifications without asking: finishes at once.
    Task<> RegisterForNotifications() override;

    const std::set<std::int32_t>& NotificationIds() const { return _notificationIds; }
    // "12,57," into {12, 57}; parts that are not numbers are skipped.
    static std::set<std::int32_t> ParseIds(const std::string& text);

private:
    void StoreIds() const;

    std::shared_ptr<INotificationService> _service;
    std::set<std::int32_t> _notificationIds;
    std::string _smallIconId;
    std::string _largeIconId;
};

}  // namespace orvia
