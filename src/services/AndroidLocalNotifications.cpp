/*
 * Sends notifications through the platform service and keeps the set of platform ids in step with
 * the preference store. The constructor loads the set, each send adds to it, and cancelling
 * everything walks it and then empties it; both changes are written back at once through StoreIds.
 * Clearing the shown ones or cancelling a single one goes straight to the service and leaves the
 * set as it is.
 */
#include "services/AndroidLocalNotifications.h"

#include "engine/core/Time.h"
#include "engine/io/PreferenceStore.h"
#include "platform/INotificationService.h"

#include <charconv>
#include <chrono>
#include <string_view>

namespace orvia {

AndroidLocalNotifications::AndroidLocalNotifications(std::shared_ptr<INotificationService> service, std::string name,
                                                     std::string description, std::string smallIconId,
                                                     std::string largeIconId)
    : _service(std::move(service)), _smallIconId(std::move(smallIconId)), _largeIconId(std::move(largeIconId)) {
    _notificationIds = ParseIds(PreferenceStore::GetString(NotificationsKey));
    _service->RegisterChannel({NotificationsChannelId, std::move(name), std::move(description), ChannelImportance});
}

std::set<std::int32_t> AndroidLocalNotifications::ParseIds(const std::string& text) {
    std::set<std::int32_t> ids;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view part = rest.substr(0, comma);
        std::int32_t id = 0;
        // from_chars stops at the first character that does not fit, so the end must also be the
        // end of the part: "12x" is skipped instead of read as 12. A number too large for 32 bits
        // gives an error and is skipped too.
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), id);
        if (error == std::errc() && end == part.data() + part.size() && !part.empty()) {
            ids.insert(id);
        }
        // The last part has no comma after it. Without this break, npos + 1 would wrap to 0,
        // remove nothing and loop forever.
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return ids;
}

void AndroidLocalNotifications::StoreIds() const {
    std::string text;
    for (const std::int32_t id : _notificationIds) {
        text += std::to_string(id) + ",";
    }
    PreferenceStore::SetString(NotificationsKey, text);
}

std::int32_t AndroidLocalNotifications::SendNotification(const std::string& title, const std::string& text,
                                                         IClock::WallTime fireTime, std::int32_t /*id*/) {
    // The game's own number stays with the game: the platform picks its id.
    const std::int32_t platformId =
        _service->SendNotification({title, text, _smallIconId, _largeIconId, fireTime}, NotificationsChannelId);
    _notificationIds.insert(platformId);
    StoreIds();
    return platformId;
}

std::int32_t AndroidLocalNotifications::SendNotification(const std::string& title, const std::string& text,
                                                         std::int64_t delaySeconds, std::int32_t id) {
    // The delay counts from the clock's present wall time; the other overload does the sending and
    // the bookkeeping.
    return SendNotification(title, text, Time::Clock().WallNow() + std::chrono::seconds(delaySeconds), id);
}

void AndroidLocalNotifications::ClearShowingNotifications() { _service->CancelAllDisplayedNotifications(); }

void AndroidLocalNotifications::CancelPendingNotification(std::int32_t id) { _service->CancelScheduledNotification(id); }

void AndroidLocalNotifications::CancelAllPendingNotifications() {
    _service->CancelAllNotifications();
    // Takes back the remembered ids one by one, those of earlier runs included, so the set may
    // only be cleared after this loop.
    for (const std::int32_t id : _notificationIds) {
        _service->CancelNotification(id);
    }
    _notificationIds.clear();
    StoreIds();
}

Task<> AndroidLocalNotifications::RegisterForNotifications() { co_return; }

}  // namespace orvia
