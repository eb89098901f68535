#pragma once

#include <spdlog/spdlog.h>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace orvia {

// The game's log. Every component writes through these functions, putting its bracketed tag
// in front of the message ("[Pool] Can't create element {0}"). The sink is spdlog's and can be
// swapped, so a test can read back what was written. Callable from any thread.
class Log {
public:
    template <typename... Args>
    static void Info(fmt::format_string<Args...> format, Args&&... args) {
        Logger()->info(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    static void Warning(fmt::format_string<Args...> format, Args&&... args) {
        Logger()->warn(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    static void Error(fmt::format_string<Args...> format, Args&&... args) {
        Logger()->error(format, std::forward<Args>(args)...);
    }

    template <typename... Args>
    static void Debug(fmt::format_string<Args...> format, Args&&... args) {
        Logger()->debug(format, std::forward<Args>(args)...);
    }

    // Writes an exception with its message at error level; unknown exceptions are named as such.
    static void Exception(std::exception_ptr error);
    static void Exception(const std::exception& error);

    // Replaces every sink of the game's logger with this one (pass nullptr to restore the console).
    static void SetSink(std::shared_ptr<spdlog::sinks::sink> sink);
    static void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);

    static std::shared_ptr<spdlog::logger> Logger();
};

}  // namespace orvia
