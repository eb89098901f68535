/*
 * Turns each reminder into a transient systemd user timer and keeps a matching JSON schedule in
 * the preference store. Sending takes a fresh id, records the entry, then runs systemd-run; that
 * one id names the schedule entry, the timer unit and the file the timer's command writes when it
 * posts. Cancelling works back from the id: StopTimer handles what has yet to fire, Forget the
 * stored entry, CloseShown what is already on the desktop. The session is probed once, in the
 * constructor, and without one the schedule is still maintained while the timer and D-Bus steps
 * are skipped.
 */
#include "platform/FreedesktopNotificationService.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"
#include "engine/io/PreferenceStore.h"

#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fmt/format.h>
#include <system_error>

extern char** environ;

namespace orvia {

namespace {

constexpr const char* LogTag = "[Notifications]";

// Posts the notification and keeps the id the notification service gave it. The texts come in as
// arguments ($1..$5), so nothing in them is read as shell syntax.
constexpr const char* PostScript =
    "busctl --user call org.freedesktop.Notifications /org/freedesktop/Notifications "
    "org.freedesktop.Notifications Notify susssasa{sv}i \"$1\" 0 \"$2\" \"$3\" \"$4\" 0 0 -1 > \"$5\"";

}  // namespace

FreedesktopNotificationService::FreedesktopNotificationService(std::filesystem::path dataFolder, CommandRunner runner,
                                                               SessionProbe probe)
    : _shownFolder(std::move(dataFolder) / "Notifications"), _run(runner ? std::move(runner) : &RunCommand) {
    _hasSession = probe ? probe() : ProbeUserSession();
    Log::Info("{} {}", LogTag,
              _hasSession ? "Reminders are scheduled as systemd user timers"
                          : "No user session with a systemd user manager: reminders are kept in the preference "
                            "store and cannot be delivered");
}

int FreedesktopNotificationService::RunCommand(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // posix_spawnp takes non-const pointers, hence the cast. The pointers borrow from argv's
        // strings, so argv must stay untouched until the spawn has returned.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // Passing environ on gives the child the session's bus variables, which systemd-run and
    // systemctl need to reach the user manager.
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    // A signal can interrupt the wait; trying again on EINTR keeps the child from being left
    // unreaped and its exit code from being lost.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    // A program ended by a signal has no exit code and gives -1, the same as one that could not
    // start.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool FreedesktopNotificationService::ProbeUserSession() {
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !std::getenv("XDG_RUNTIME_DIR")) {
        return false;
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return false;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int hasOwner = 0;
    const int result = sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                          "NameHasOwner", &error, &reply, "s", "org.freedesktop.systemd1");
    if (result >= 0) {
        sd_bus_message_read(reply, "b", &hasOwner);
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_unref(bus);
    // Both parts are needed: a bus can answer while no systemd user manager owns its name, and
    // then timers cannot be made.
    return result >= 0 && hasOwner;
}

std::string FreedesktopNotificationService::CalendarTime(IClock::WallTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, so January 2027 arrives as 127 and 0 and is
    // written as 2027-01.
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

void FreedesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
    // The notification service has no channels: the channel's name is the application name the
    // notifications show.
    if (!channel.Name.empty()) {
        _appName = channel.Name;
    }
}

// Parsing runs with exceptions off, so damaged text gives a discarded value, which is not an array
// and reads as an empty schedule. In this class an entry leaves the schedule through Forget or
// CancelAllNotifications, not because its time has passed.
nlohmann::json FreedesktopNotificationService::Schedule() const {
    auto schedule = nlohmann::json::parse(PreferenceStore::GetString(ScheduleKey, "[]"), nullptr, false);
    return schedule.is_array() ? schedule : nlohmann::json::array();
}

std::int32_t FreedesktopNotificationService::SendNotification(const PlatformNotification& notification,
                                                              std::string_view /*channelId*/) {
    // The counter is stored apart from the schedule, so cancelling reminders does not free their
    // ids. With nothing stored the first id is 1.
    const std::int32_t id = PreferenceStore::GetInt(LastIdKey, 0) + 1;
    PreferenceStore::SetInt(LastIdKey, id);
    nlohmann::json schedule = Schedule();
    schedule.push_back({{"id", id},
                        {"title", notification.Title},
                        {"text", notification.Text},
                        {"fire", CalendarTime(notification.FireTime)}});
    // Recorded before the timer is requested, so the id can be cancelled later even when
    // systemd-run fails; a failure is logged and the id is returned all the same.
    PreferenceStore::SetString(ScheduleKey, schedule.dump());
    if (!_hasSession) {
        if (!_undeliverableLogged) {
            Log::Warning("{} No user session: the reminder for {} cannot be delivered; it stays in the schedule",
                         LogTag, CalendarTime(notification.FireTime));
            _undeliverableLogged = true;
        }
        return id;
    }
    std::error_code error;
    // The shell opens the "$5" file when the timer fires and cannot create its folder, so the
    // folder has to exist beforehand.
    std::filesystem::create_directories(_shownFolder, error);
    // The "sh" after the script fills $0; the application name, icon, title, text and file then
    // become $1 to $5 in the order PostScript expects. AccuracySec narrows systemd's default
    // one-minute window, and --collect lets the unit be unloaded even after a failed run.
    const int code = _run({"systemd-run", "--user", "--quiet", "--collect",
                           "--unit=" + std::string(UnitPrefix) + std::to_string(id),
                           "--on-calendar=" + CalendarTime(notification.FireTime), "--timer-property=AccuracySec=1s",
                           "/bin/sh", "-c", PostScript, "sh", _appName, notification.LargeIcon, notification.Title,
                           notification.Text, ShownFile(id).string()});
    if (code != 0) {
        Log::Error("{} systemd-run could not schedule the reminder for {} (exit code {})", LogTag,
                   CalendarTime(notification.FireTime), code);
    } else {
        Log::Info("{} Reminder {} scheduled for {}", LogTag, id, CalendarTime(notification.FireTime));
    }
    return id;
}

std::filesystem::path FreedesktopNotificationService::ShownFile(std::int32_t id) const {
    return _shownFolder / ("shown-" + std::to_string(id));
}

void FreedesktopNotificationService::StopTimer(std::int32_t id) {
    if (!_hasSession) {
        return;
    }
    const std::string unit = std::string(UnitPrefix) + std::to_string(id);
    // A timer that already fired, or was never made, is not an error worth telling.
    _run({"systemctl", "--user", "--quiet", "stop", unit + ".timer", unit + ".service"});
}

void FreedesktopNotificationService::CloseShown(std::int32_t id) {
    const std::filesystem::path file = ShownFile(id);
    const auto text = FileUtil::ReadFile(file);
    std::error_code error;
    // Removed whether or not the notification can be closed, so a stale id is not used again on a
    // later call.
    std::filesystem::remove(file, error);
    if (!text || !_hasSession) {
        return;
    }
    // busctl wrote "u 42": the notification service's id of the shown notification.
    std::uint32_t shown = 0;
    if (std::sscanf(text->c_str(), "u %u", &shown) != 1) {
        return;
    }
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) {
        return;
    }
    sd_bus_error busError = SD_BUS_ERROR_NULL;
    sd_bus_call_method(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                       "org.freedesktop.Notifications", "CloseNotification", &busError, nullptr, "u", shown);
    sd_bus_error_free(&busError);
    sd_bus_unref(bus);
}

void FreedesktopNotificationService::Forget(std::int32_t id) {
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& entry : Schedule()) {
        // The object test must come first, since value() throws on anything else. An entry without
        // an id counts as 0 and is kept, because issued ids start at 1.
        if (!entry.is_object() || entry.value("id", 0) != id) {
            kept.push_back(entry);
        }
    }
    PreferenceStore::SetString(ScheduleKey, kept.dump());
}

void FreedesktopNotificationService::CancelAllDisplayedNotifications() {
    std::error_code error;
    // With the error_code overload a folder that does not exist yet gives an empty range instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(_shownFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("shown-", 0) == 0) {
            // Skips the six characters of "shown-", so "shown-12" gives 12.
            CloseShown(std::atoi(name.c_str() + 6));
        }
    }
}

void FreedesktopNotificationService::CancelScheduledNotification(std::int32_t id) {
    StopTimer(id);
    Forget(id);
}

void FreedesktopNotificationService::CancelAllNotifications() {
    // The timers are stopped before the schedule is emptied, because the schedule is where their
    // ids come from.
    for (const auto& entry : Schedule()) {
        if (entry.is_object() && entry.contains("id") && entry["id"].is_number_integer()) {
            StopTimer(entry["id"].get<std::int32_t>());
        }
    }
    PreferenceStore::SetString(ScheduleKey, "[]");
    CancelAllDisplayedNotifications();
}

void FreedesktopNotificationService::CancelNotification(std::int32_t id) {
    // The timer and its service are stopped first, so the reminder is not still waiting to be
    // posted when the shown one is looked up and closed.
    StopTimer(id);
    Forget(id);
    CloseShown(id);
}

}  // namespace orvia
