#pragma once

#include <cstdint>
#include <string_view>

namespace orvia {

// The outcome of every download and content load. The numbers are fixed: values from
// ServerUnavailable on are failures on the server's side (or unexpected ones) and worth another
// attempt; Canceled, Success and ConnectionLost are final for the attempt that produced them.
enum class LoadResult : std::int32_t {
    Canceled = 0,
    Success = 1,
    ConnectionLost = 2,
    ServerUnavailable = 3,
    ContentIssue = 4,
};

// The value's name as log lines show it ("ConnectionLost").
constexpr std::string_view LoadResultName(LoadResult result) {
    switch (result) {
        case LoadResult::Canceled: return "Canceled";
        case LoadResult::Success: return "Success";
        case LoadResult::ConnectionLost: return "ConnectionLost";
        case LoadResult::ServerUnavailable: return "ServerUnavailable";
        case LoadResult::ContentIssue: return "ContentIssue";
    }
    return "Unknown";
}

constexpr bool IsRetryable(LoadResult result) {
    return static_cast<std::int32_t>(result) >= static_cast<std::int32_t>(LoadResult::ServerUnavailable);
}

}  // namespace orvia
