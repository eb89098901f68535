/*
 * Schedules a reminder when the application loses focus and takes it back when focus returns. Init
 * creates the provider and subscribes to focus changes; from then on ApplicationChangeFocus drives
 * the rest. Both Register overloads record the sent notification in a map by type, and that map is
 * what blocks duplicates. CancelAll empties it, which lets the next loss of focus schedule afresh.
 */
#include "services/Notifications.h"

#include "content/DataMap.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "localization/Texts.h"
#include "services/AndroidLocalNotifications.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TasksUtils.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace orvia {

namespace {

// An entry in the map does not go away when its notification fires; CancelAll and Reset are what
// remove it.
struct State {
    std::map<NotificationType, std::int32_t> registered;
    std::unique_ptr<ILocalNotifications> provider;
    SubscriptionId focus = 0;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void Notifications::Init(std::shared_ptr<INotificationService> service) {
    State& state = Current();
    // A second Init changes nothing, so the focus handler is not subscribed twice.
    if (state.provider) {
        return;
    }
    state.provider = std::make_unique<AndroidLocalNotifications>(std::move(service), AppName, AppName, SmallIcon,
                                                                 LargeIcon);
    state.focus = MainThreadHelper::ApplicationFocusChanged().Subscribe(&Notifications::ApplicationChangeFocus);
}

const std::map<NotificationType, std::int32_t>& Notifications::RegisteredNotifications() {
    return Current().registered;
}

ILocalNotifications* Notifications::Provider() { return Current().provider.get(); }

void Notifications::ApplicationChangeFocus(bool hasFocus) {
    if (!hasFocus) {
        RegisterNewLevels();
        return;
    }
    // This also takes back a pending test notification, since all types are cancelled together.
    CancelAll();
    ClearShowingNotifications();
}

// Counts calendar days, not 24 hours: at 00:30 on the 5th the result is 19:02 on the 6th.
IClock::WallTime Notifications::NextReminderTime(IClock::WallTime now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The day may run past the end of the month; mktime carries it over, so 32 March becomes 1
    // April.
    local.tm_mday += 1;
    local.tm_hour = 19;
    local.tm_min = 2;
    local.tm_sec = 0;
    // The daylight-saving flag is the library's to work out for that day.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

void Notifications::RegisterNewLevels() {
    // The maximum time stands for no coming pack, so there is nothing to remind of.
    if (DataMap::NextLevelsTime() == IClock::WallTime::max()) {
        return;
    }
    const auto& titles = Localization::Texts::LocalNotificationsTitles();
    const auto& messages = Localization::Texts::LocalNotificationsMessages();
    // Must precede the arithmetic below: no messages would mean a remainder by zero, and no titles
    // an index of -1.
    if (messages.Count() == 0 || titles.Count() == 0) {
        Log::Error("[Notifications] The texts table has no notification texts");
        return;
    }
    const IClock::WallTime now = Time::Clock().WallNow();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const int dayOfYear = local.tm_yday + 1;
    // Messages rotate daily. On 1 February the day is 32, so with 7 messages the index is 32 % 7 =
    // 4; with 3 titles the title index is then min(4, 2) = 2.
    const int index = dayOfYear % messages.Count();
    // A table with fewer titles than messages repeats its last title rather than failing.
    const std::string title = titles.Item(std::min(index, titles.Count() - 1));
    Register(NotificationType::NewLevels, title, messages.Item(index), NextReminderTime(now));
}

void Notifications::Register(NotificationType type, const std::string& title, const std::string& text,
                             IClock::WallTime fireTime) {
    State& state = Current();
    // The first registration of a type wins; a later one is dropped, not rescheduled.
    if (!state.provider || state.registered.contains(type)) {
        return;
    }
    // The type's number serves as the game's own id, 0 for NewLevels and 1 for Test, so the values
    // must stay distinct. The id the provider returns is what the map keeps.
    state.registered[type] = state.provider->SendNotification(title, text, fireTime, static_cast<std::int32_t>(type));
}

void Notifications::Register(NotificationType type, const std::string& title, const std::string& text,
                             std::int64_t delaySeconds) {
    State& state = Current();
    if (!state.provider || state.registered.contains(type)) {
        return;
    }
    state.registered[type] =
        state.provider->SendNotification(title, text, delaySeconds, static_cast<std::int32_t>(type));
}

void Notifications::ScheduleTestNotification() {
    const auto& titles = Localization::Texts::LocalNotificationsTitles();
    const auto& messages = Localization::Texts::LocalNotificationsMessages();
    if (titles.Count() == 0 || messages.Count() == 0) {
        return;
    }
    // Has a type of its own, so a test does not block the real reminder.
    Register(NotificationType::Test, titles.Item(0), messages.Item(0), TestDelaySeconds);
}

void Notifications::RequestNotificationPermissions() {
    if (ILocalNotifications* provider = Provider()) {
        TasksUtils::AvoidUnobserved(provider->RegisterForNotifications());
    }
}

void Notifications::CancelAll() {
    State& state = Current();
    if (!state.provider) {
        return;
    }
    state.provider->CancelAllPendingNotifications();
    // Without this, Register would still find the type and skip the next reminder.
    state.registered.clear();
}

void Notifications::ClearShowingNotifications() {
    if (ILocalNotifications* provider = Provider()) {
        provider->ClearShowingNotifications();
    }
}

void Notifications::Reset() {
    State& state = Current();
    // Unsubscribes before the provider goes, and zeroes the stored id so that a second Reset does
    // not pass the old one again.
    MainThreadHelper::ApplicationFocusChanged().Unsubscribe(std::exchange(state.focus, 0));
    state.provider.reset();
    state.registered.clear();
}

}  // namespace orvia
