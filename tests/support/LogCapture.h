#pragma once

#include <spdlog/common.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// Records what the game's log writes while it lives, so a test can assert that a message was (or
// was not) written, from the moment it is constructed until it is destroyed; the console sink
// stays. Messages are the texts without time or level, from any thread. A capture makes sure one
// shared sink is in the game's logger (adding it the first time, or after Log::SetSink replaced
// the sinks; spdlog does not guard its sink list, so that moment must not race with logging
// threads) and otherwise only registers with it, so captures may come and go while workers log.
class LogCapture {
public:
    struct Entry {
        spdlog::level::level_enum level;
        std::string text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // True when any message so far contains the text.
    bool Contains(std::string_view text) const;
    std::vector<std::string> Messages() const;
    // The messages written at exactly this level.
    std::vector<std::string> Messages(spdlog::level::level_enum level) const;
    std::vector<Entry> Entries() const;
    void Clear();

    // The recorder behind one capture (public only for the shared sink in the .cpp).
    class Sink;

private:
    std::shared_ptr<Sink> _sink;
};

}  // namespace orvia
