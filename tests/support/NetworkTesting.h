#pragma once

#include "engine/core/Clock.h"
#include "support/TaskTestLoop.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace orvia::testing {

// Bytes that differ from one position to the next over a long period, so a copy that is
// shifted, cut short or padded never compares equal to the original.
inline std::string PatternBytes(std::size_t size, std::uint32_t seed = 1) {
    std::string bytes(size, '\0');
    std::uint32_t state = seed * 2654435761u + 1;
    for (std::size_t i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(state >> 24);
    }
    return bytes;
}

// Runs frames of `loop` that leave its fake clock where it is, until `done` holds: for results
// that the network thread delivers on real time. The real-time guard only keeps a broken test from
// hanging; a passing test never reaches it. False when `done` still does not hold by then.
inline bool PumpUntil(test::TaskTestLoop& loop, const std::function<bool()>& done,
                      std::chrono::milliseconds guard = std::chrono::seconds(15)) {
    RealClock clock;
    const auto deadline = clock.SteadyNow() + guard;
    while (!done()) {
        if (clock.SteadyNow() > deadline) {
            return false;
        }
        loop.Settle(done, 200);
    }
    return true;
}

}  // namespace orvia::testing
