/*
 * Drives the notification code through focus changes on a fake clock and compares what reaches a
 * notification service with fixed dates, texts and ids. The earlier tests pass in a fake that
 * keeps what it is sent; the last two use the desktop service with its command runner and session
 * check replaced by lambdas. The code under test keeps static state, so the fixture resets it
 * together with the catalogue, the texts, the preference store and the time zone. A test must make
 * the future pack known and call Init before focus is lost, or nothing is scheduled.
 */
#include "services/Notifications.h"

#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "localization/LocalizationDocument.h"
#include "localization/Settings.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "platform/FreedesktopNotificationService.h"
#include "platform/INotificationService.h"
#include "services/AndroidLocalNotifications.h"
#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using Localization::Texts;

// Three rows in each group give the rotation a length of three, which the expected titles rely on:
// day 46 picks entry 46 % 3 = 1, "Title two".
constexpr std::string_view Table =
    "Group,Name,English\n"
    "LocalNotificationsTitles,Notification1_title,Title one\n"
    "LocalNotificationsTitles,Notification2_title,Title two\n"
    "LocalNotificationsTitles,Notification3_title,Title three\n"
    "LocalNotificationsMessages,Notification1_subtitle,Message one\n"
    "LocalNotificationsMessages,Notification2_subtitle,Message two\n"
    "LocalNotificationsMessages,Notification3_subtitle,Message three\n";

// The platform's service as a journal of what was asked of it.
class FakeNotificationService final : public INotificationService {
public:
    struct Sent {
        std::int32_t id;
        PlatformNotification notification;
        std::string channel;
        // Cancelling marks the entry instead of erasing it, so sent.size() still counts every send
        // while Pending() tells what is left.
        bool cancelled = false;
    };

    void RegisterChannel(const NotificationChannel& registered) override { channel = registered; }
    std::int32_t SendNotification(const PlatformNotification& notification, std::string_view channelId) override {
        // The id is stored before the increment and the same value is returned: the first send is
        // recorded as 41 and answers 41, leaving 42 for the next.
        sent.push_back({nextId, notification, std::string(channelId)});
        return nextId++;
    }
    void CancelAllDisplayedNotifications() override { ++displayedCleared; }
    void CancelScheduledNotification(std::int32_t id) override { Cancel(id); }
    void CancelAllNotifications() override {
        for (Sent& one : sent) {
            one.cancelled = true;
        }
    }
    void CancelNotification(std::int32_t id) override { Cancel(id); }

    // The pointers lead into sent, so they hold only until the next SendNotification, whose
    // push_back may move the entries.
    std::vector<const Sent*> Pending() const {
        std::vector<const Sent*> pending;
        for (const Sent& one : sent) {
            if (!one.cancelled) {
                pending.push_back(&one);
            }
        }
        return pending;
    }

    NotificationChannel channel;
    std::vector<Sent> sent;
    int displayedCleared = 0;
    // With a start other than 0 or 1, a test that finds 41 has seen the id the service returned
    // and not a default or a count.
    std::int32_t nextId = 41;

private:
    // An unknown id changes nothing, and cancelling the same id twice leaves the same result.
    void Cancel(std::int32_t id) {
        for (Sent& one : sent) {
            if (one.id == id) {
                one.cancelled = true;
            }
        }
    }
};

// Formats with the desktop service's own function, so the times the fake receives are compared in
// the form that also appears in --on-calendar, such as "2027-01-02 19:02:00".
std::string LocalTime(IClock::WallTime time) { return FreedesktopNotificationService::CalendarTime(time); }

// The game's start-up part of notifications on a fake clock in UTC (2027-01-01 00:00), the
// shipped list of three titles and messages, and a catalogue with a pack still to come.
class NotificationsTest : public ::testing::Test {
protected:
    NotificationsTest() {
        // The value is copied at once, because a later setenv may invalidate the pointer from
        // getenv. An unset TZ leaves _zone without a value, which the destructor can tell apart
        // from a TZ set to an empty string.
        if (const char* zone = std::getenv("TZ")) {
            _zone = zone;
        }
        setenv("TZ", "UTC", 1);
        // setenv changes only the environment; tzset makes the C library's local time conversions
        // take up the new zone.
        tzset();
        // The store is unloaded before the data directory moves to this test's own folder, so
        // values held from an earlier test do not carry over.
        PreferenceStore::Unload();
        Paths::SetDataDir(data.Path());
        Texts::SetDocument(std::make_unique<Localization::LocalizationDocument>(Table, "Test.csv"));
        Texts::SetLanguage(SystemLanguage::English);
        DataMap::Reset();
    }
    ~NotificationsTest() override {
        // This body runs before the members are destroyed, so loop, data and service still exist
        // during the resets.
        Notifications::Reset();
        DataMap::Reset();
        Texts::Unload();
        Localization::Settings::Unload();
        Localization::Settings::ResetChangeLanguage();
        PreferenceStore::Unload();
        Paths::SetDataDir({});
        if (_zone) {
            setenv("TZ", _zone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    // The clock starts on 2027-01-01, so the first pack is already out and the second, of
    // 2027-03-01, is the one to come. A failed ASSERT_FALSE leaves only this helper; the calling
    // test goes on.
    void KnowAFuturePack() {
        GameConfig config;
        config.CategoryOrder = {"city"};
        config.Packs = {{"2026-12-01T00:00:00", {LevelConfig{{"city"}, "Previews/now.jpg", "Bundles/now.bundle", 1}}},
                        {"2027-03-01T00:00:00", {LevelConfig{{"city"}, "Previews/soon.jpg", "Bundles/soon.bundle", 1}}}};
        ASSERT_FALSE(DataMap::Init(config));
    }
    // Losing focus counts as leaving the game and regaining it as coming back. No process ends in
    // between, so the static state survives from one to the other.
    void Leave() { loop.SetFocus(false); }
    void Return() { loop.SetFocus(true); }

    test::TaskTestLoop loop;
    testing::TempFolder data;
    std::shared_ptr<FakeNotificationService> service = std::make_shared<FakeNotificationService>();

private:
    std::optional<std::string> _zone;
};

TEST_F(NotificationsTest, InitRegistersTheGamesChannel) {
    Notifications::Init(service);
    EXPECT_EQ(service->channel.Id, "NotificationChannel");
    EXPECT_EQ(service->channel.Name, "Orvia Hidden Objects");
    EXPECT_EQ(service->channel.Description, "Orvia Hidden Objects");
    EXPECT_EQ(service->channel.Importance, 4);
}

TEST_F(NotificationsTest, LeavingWithAPackToComeSchedulesOneReminderForTomorrowAtTwoPastSevenAndReturningCancelsIt) {
    KnowAFuturePack();
    Notifications::Init(service);
    Leave();
    Leave();
    ASSERT_EQ(service->sent.size(), 1u) << "a second departure schedules nothing more";
    const auto& sent = service->sent.front();
    // The departure is at 00:00 on 1 January, so 19:02 of the same day is still ahead, yet the
    // reminder goes to the next day.
    EXPECT_EQ(LocalTime(sent.notification.FireTime), "2027-01-02 19:02:00");
    // Day 1 of the year, three messages: entry 1.
    EXPECT_EQ(sent.notification.Title, "Title two");
    EXPECT_EQ(sent.notification.Text, "Message two");
    EXPECT_EQ(sent.notification.SmallIcon, "icon_1");
    EXPECT_EQ(sent.notification.LargeIcon, "icon_0");
    EXPECT_EQ(sent.channel, "NotificationChannel");
    EXPECT_EQ(Notifications::RegisteredNotifications().at(NotificationType::NewLevels), 41);
    // An id is stored with a comma after it, so a single one gives "41," and not "41".
    EXPECT_EQ(PreferenceStore::GetString("Notifications"), "41,");

    Return();
    EXPECT_TRUE(service->Pending().empty());
    EXPECT_EQ(service->displayedCleared, 1) << "a shown one is removed too";
    EXPECT_TRUE(Notifications::RegisteredNotifications().empty());
    EXPECT_EQ(PreferenceStore::GetString("Notifications"), "");

    Leave();
    // The fake now holds two entries, the cancelled 41 and a new one, of which only the new one is
    // pending.
    EXPECT_EQ(service->Pending().size(), 1u) << "the next departure schedules again";
}

// dayOfYear is the day of departure counted from 1, and title is the entry at dayOfYear modulo
// three: 45 gives 0, 46 gives 1 and 59 gives 2. The fire time lies on the day after.
struct DayCase {
    int dayOfYear;
    const char* title;
    const char* fire;
};

class NotificationsDayTest : public NotificationsTest, public ::testing::WithParamInterface<DayCase> {};

TEST_P(NotificationsDayTest, TheTextsFollowTheDayOfTheYear) {
    // One is subtracted because the clock already stands on day 1: for 45 it moves 44 days and 23
    // hours, to 2027-02-14 23:00. By then 19:02 has passed, and the reminder still falls on the
    // very next day.
    loop.Clock().AdvanceWall(std::chrono::hours(24) * (GetParam().dayOfYear - 1) + 23h);
    KnowAFuturePack();
    Notifications::Init(service);
    Leave();
    ASSERT_EQ(service->sent.size(), 1u);
    EXPECT_EQ(service->sent[0].notification.Title, GetParam().title);
    EXPECT_EQ(LocalTime(service->sent[0].notification.FireTime), GetParam().fire) << "whatever the release date";
}

// Day 59 is 28 February, so its reminder crosses into 1 March. The pack comes out at 00:00 that
// day and is therefore still ahead at the departure an hour earlier.
INSTANTIATE_TEST_SUITE_P(Notifications, NotificationsDayTest,
                         ::testing::Values(DayCase{45, "Title one", "2027-02-15 19:02:00"},
                                           DayCase{46, "Title two", "2027-02-16 19:02:00"},
                                           DayCase{59, "Title three", "2027-03-01 19:02:00"}));

// Only the catalogue is left out here, so the empty journal shows that the reminder depends on a
// pack to come and not on the loss of focus alone.
TEST_F(NotificationsTest, WithNoPackToComeLeavingSchedulesNothing) {
    Notifications::Init(service);
    Leave();
    EXPECT_TRUE(service->sent.empty());
}

TEST_F(NotificationsTest, TheTestCommandSchedulesThirtySecondsAheadBesideAPendingReminder) {
    KnowAFuturePack();
    Notifications::Init(service);
    Leave();
    Notifications::ScheduleTestNotification();
    // The second command adds nothing while the first test notification is registered. The total
    // of two is one reminder and one test entry.
    Notifications::ScheduleTestNotification();
    ASSERT_EQ(service->sent.size(), 2u);
    // Exact equality works because the fake clock does not advance between the command and this
    // check.
    EXPECT_EQ(service->sent[1].notification.FireTime, loop.Clock().WallNow() + 30s);
    EXPECT_EQ(service->sent[1].notification.Title, "Title one");
    EXPECT_EQ(Notifications::RegisteredNotifications().size(), 2u);
}

TEST_F(NotificationsTest, IdsSentInAnEarlierRunAreCancelledInTheNextOne) {
    // Stored before Init, as a list left by an earlier run would be; the fake service has not sent
    // these ids itself.
    PreferenceStore::SetString("Notifications", "12,57,x,,9");
    // Parsing skips the non-numeric x and the empty field between the two commas, and keeps the
    // last id although no comma follows it. The set puts 9 first.
    EXPECT_EQ(AndroidLocalNotifications::ParseIds("12,57,x,,9"), (std::set<std::int32_t>{9, 12, 57}));
    Notifications::Init(service);
    Notifications::CancelAll();
    EXPECT_EQ(PreferenceStore::GetString("Notifications"), "");
}

// No service has been given, so each call has to return without effect. The catalogue does hold a
// future pack, so it is the absence of Init that keeps the loss of focus from scheduling.
TEST_F(NotificationsTest, BeforeInitNothingHappens) {
    KnowAFuturePack();
    Leave();
    Notifications::ScheduleTestNotification();
    Notifications::CancelAll();
    Notifications::ClearShowingNotifications();
    Notifications::RequestNotificationPermissions();
    EXPECT_TRUE(Notifications::RegisteredNotifications().empty());
}

// Without a user session the desktop service keeps the schedule, says once that it cannot
// deliver, and still cancels.
TEST_F(NotificationsTest, TheDesktopServiceWithoutASessionKeepsTheScheduleAndCancelsIt) {
    std::vector<std::vector<std::string>> commands;
    auto desktop = std::make_shared<FreedesktopNotificationService>(
        data.Path(), [&](const std::vector<std::string>& argv) {
            // The runner records the argument list and answers 0 instead of starting a process.
            commands.push_back(argv);
            return 0;
        },
        [] { return false; });
    KnowAFuturePack();
    LogCapture log;
    Notifications::Init(desktop);
    Leave();
    Notifications::ScheduleTestNotification();
    EXPECT_EQ(desktop->Schedule().size(), 2u);
    EXPECT_EQ(desktop->Schedule()[0]["fire"], "2027-01-02 19:02:00");
    // Two notifications were scheduled, so a warning for each of them would make two messages
    // here.
    EXPECT_EQ(log.Messages(spdlog::level::warn).size(), 1u) << "said once";
    EXPECT_TRUE(commands.empty()) << "no timers without a session";
    Return();
    EXPECT_TRUE(desktop->Schedule().empty());
}

TEST_F(NotificationsTest, TheDesktopServiceWithASessionMakesAndStopsAUserTimer) {
    std::vector<std::vector<std::string>> commands;
    auto desktop = std::make_shared<FreedesktopNotificationService>(
        data.Path(), [&](const std::vector<std::string>& argv) {
            commands.push_back(argv);
            return 0;
        },
        [] { return true; });
    KnowAFuturePack();
    Notifications::Init(desktop);
    Leave();
    ASSERT_EQ(commands.size(), 1u);
    const std::vector<std::string>& run = commands[0];
    EXPECT_EQ(run[0], "systemd-run");
    EXPECT_NE(std::find(run.begin(), run.end(), "--on-calendar=2027-01-02 19:02:00"), run.end());
    // This service's first id is 1, unlike the fake's 41, and it becomes part of the unit name.
    // The same name has to come back in the systemctl call for the right timer to be stopped.
    EXPECT_NE(std::find(run.begin(), run.end(), "--unit=orvia-notification-1"), run.end());
    EXPECT_NE(std::find(run.begin(), run.end(), "Title two"), run.end()) << "the texts travel as arguments";
    Return();
    // Returning may run more than one command, so only a lower bound is asserted and the first
    // command after systemd-run is examined.
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[1][0], "systemctl");
    EXPECT_NE(std::find(commands[1].begin(), commands[1].end(), "orvia-notification-1.timer"), commands[1].end());
}

}  // namespace
}  // namespace orvia
