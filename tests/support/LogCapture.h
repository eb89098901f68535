#pragma once

#include <spdlog/common.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// Records what the game's log writes while it lives, so a test can assert that a message was (or
// was not) written. Installs its sink on construction and removes it on destruction; the console
// sink stays. Messages are the texts without time or level. Create and destroy it while no other
// thread logs (spdlog's sink list is not guarded); reading it is safe while other threads log.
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

    class Sink;

private:
    std::shared_ptr<Sink> _sink;
};

}  // namespace orvia
