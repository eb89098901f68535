#pragma once

#include "platform/INotificationService.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// The desktop's local notifications. Where the user has a session (a user D-Bus with the systemd
// user manager on it), each notification becomes a transient systemd user timer,
// "orvia-notification-ID.timer", that posts it to the freedesktop notification service (D-Bus
// org.freedesktop.Notifications) at its time, also when the game is not running; the id the
// notification service gives it is written to "Notifications/shown-ID" in the data folder, so
// that the game can take the shown notification back later (CloseNotification). Cancelling stops
// the timer. Without a user session (a container, CI) the schedule is only kept in the preference
// store ("DesktopNotificationSchedule"), the first notification that cannot be delivered is
// logged, and cancelling and clearing still keep that schedule right.
//
// Commands run without a shell of ours between the game and them: the texts reach the timer's
// command as arguments, never as script text. Main thread (the commands are short).
class FreedesktopNotificationService final : public INotificationService {
public:
    static constexpr const char* ScheduleKey = "DesktopNotificationSchedule";
    static constexpr const char* LastIdKey = "DesktopNotificationLastId";
    static constexpr const char* UnitPrefix = "orvia-notification-";

    // Runs a program (argv[0] looked up on PATH) and waits for it; its exit code, -1 when it
    // could not start. Replaceable for tests.
    using CommandRunner = std::function<int(const std::vector<std::string>& argv)>;
    // Whether a user session can take timers. Replaceable for tests.
    using SessionProbe = std::function<bool()>;

    explicit FreedesktopNotificationService(std::filesystem::path dataFolder, CommandRunner runner = {},
                                            SessionProbe probe = {});

    void RegisterChannel(const NotificationChannel& channel) override;
    std::int32_t SendNotification(const PlatformNotification& notification, std::string_view channelId) override;
    void CancelAllDisplayedNotifications() override;
    void CancelScheduledNotification(std::int32_t id) override;
    void CancelAllNotifications() override;
    void CancelNotification(std::int32_t id) override;

    // The notifications scheduled and not taken back: [{"id":..,"title":..,"text":..,"fire":..}].
    nlohmann::json Schedule() const;
    bool HasUserSession() const { return _hasSession; }

    static int RunCommand(const std::vector<std::string>& argv);
    // A user bus is there and the systemd user manager is on it.
    static bool ProbeUserSession();
    // "2027-01-03 19:02:00", the fire time on the local clock, as systemd's calendar reads it.
    static std::string CalendarTime(IClock::WallTime time);

private:
    void StopTimer(std::int32_t id);
    void CloseShown(std::int32_t id);
    void Forget(std::int32_t id);
    std::filesystem::path ShownFile(std::int32_t id) const;

    std::filesystem::path _shownFolder;
    CommandRunner _run;
    bool _hasSession = false;
    bool _undeliverableLogged = false;
    std::string _appName = "Orvia Hidden Objects";
};

}  // namespace orvia
