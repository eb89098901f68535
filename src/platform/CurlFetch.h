#pragma once

#include "tasks/Task.h"

#include <chrono>
#include <optional>
#include <string>

namespace orvia {

// A bare HTTP GET for the small documents fetched before the game's HTTP client is running (the
// remote settings): libcurl's easy interface on a worker, with one overall time-out. Nothing on
// any failure (no connection, a time-out, a status outside 2xx), with the reason in the log.
// FIXME: to be replaced by the game's HTTP client once it exists; nothing else should use this.
// Callable from any thread; the task finishes on a worker.
class CurlFetch {
public:
    static constexpr std::chrono::seconds Timeout{10};
    // Larger bodies are refused: a settings document is a few hundred bytes.
    static constexpr std::size_t MaxBodyBytes = 1024 * 1024;

    static Task<std::optional<std::string>> Get(std::string url);
};

}  // namespace orvia
