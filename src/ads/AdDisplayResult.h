#pragma once

#include <cstdint>
#include <string_view>

namespace orvia {

// The outcome of showing a video ad. The numbers are fixed; only Success earns a reward.
enum class AdDisplayResult : std::int32_t {
    NotLoaded = 0,  // nothing was ready to show
    Failed = 1,     // the show broke off, or another ad of the unit was still on screen
    Canceled = 2,   // closed before the end (a rewarded video without its reward)
    Success = 3,
};

// The value's name as log lines show it ("NotLoaded").
constexpr std::string_view AdDisplayResultName(AdDisplayResult result) {
    switch (result) {
        case AdDisplayResult::NotLoaded: return "NotLoaded";
        case AdDisplayResult::Failed: return "Failed";
        case AdDisplayResult::Canceled: return "Canceled";
        case AdDisplayResult::Success: return "Success";
    }
    return "Unknown";
}

}  // namespace orvia
