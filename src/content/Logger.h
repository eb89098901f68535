#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace orvia {

// A named logger of the game for chatty diagnostics that stay quiet unless asked for: each one
// has an ID (the tag its lines carry, "[ResourceLoader] ...") and a verbose switch that starts
// off. While the switch is off, Log and LogWarning write nothing. The instances live in Verbose
// for the whole process; the switches are flipped by the debug console or a test. Callable from
// any thread.
class Logger {
public:
    explicit Logger(std::string id) : _id(std::move(id)) {}
    virtual ~Logger() = default;
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    const std::string& ID() const { return _id; }

    bool IsVerbose() const { return _isVerbose.load(std::memory_order_relaxed); }
    void SetVerbose(bool isVerbose) { _isVerbose.store(isVerbose, std::memory_order_relaxed); }

    // An information line "[ID] message", only while verbose.
    void Log(std::string_view message) const;
    // A warning line "[ID] message", only while verbose.
    void LogWarning(std::string_view message) const;

private:
    std::string _id;
    std::atomic<bool> _isVerbose{false};
};

}  // namespace orvia
