#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// The release dates of the content configuration ("Date" of a pack): a calendar date with an
// optional time of day, read as UTC — 2021-06-15, 2021-06-15T10:00, 2021-06-15T10:00:00 (a space
// may stand for the "T", and a final "Z" is allowed). Stateless; any thread.
class ConfigDate {
public:
    static std::optional<std::chrono::sys_seconds> Parse(std::string_view text);
    // The date written back in the long form, 2021-06-15T10:00:00.
    static std::string Format(std::chrono::sys_seconds time);
};

}  // namespace orvia
