#pragma once

namespace orvia {

// The result of a completion source that carries nothing but "done" (a TaskCompletionSource of
// NonResult is the game's void completion source). NonResult::Value is the one value used.
class NonResult {
public:
    static const NonResult Value;

    friend constexpr bool operator==(NonResult, NonResult) { return true; }
};

inline constexpr NonResult NonResult::Value{};

}  // namespace orvia
