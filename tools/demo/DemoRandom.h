#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace orvia {

// The demo generator's random numbers: a SplitMix64 stream with its own range helpers, so the
// same seed gives the same content on every platform and standard library (the standard
// distributions are not specified bit for bit). A value type; one per thread.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : _state(seed) {}
    // An independent stream for one part of the content (a level, a banner).
    DemoRandom Fork(std::uint64_t stream) const { return DemoRandom(Mix(_state ^ Mix(stream + 0x9E3779B97F4A7C15ull))); }

    std::uint64_t Next() {
        _state += 0x9E3779B97F4A7C15ull;
        return Mix(_state);
    }
    // A whole number in [low, high].
    int Range(int low, int high) {
        if (high <= low) {
            return low;
        }
        const auto span = static_cast<std::uint64_t>(high - low) + 1;
        return low + static_cast<int>(Next() % span);
    }
    // A number in [low, high).
    float Uniform(float low, float high) {
        const double unit = static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0);
        return static_cast<float>(low + (high - low) * unit);
    }
    bool Chance(float probability) { return Uniform(0.0f, 1.0f) < probability; }

    template <typename T>
    void Shuffle(std::vector<T>& values) {
        for (std::size_t i = values.size(); i > 1; --i) {
            const std::size_t j = static_cast<std::size_t>(Next() % i);
            std::swap(values[i - 1], values[j]);
        }
    }

private:
    static std::uint64_t Mix(std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    std::uint64_t _state;
};

}  // namespace orvia
