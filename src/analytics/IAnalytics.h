#pragma once

#include "analytics/AnalyticsParams.h"

#include <cstdint>
#include <string_view>

namespace orvia::AnalyticsCore {

// One analytics service as the hub sees it. The hub (Analytics) owns the registered providers for
// the rest of the run and calls them on the thread that reports the event, the main thread in
// this game. Whatever a provider keeps beyond a call it must copy: the hub and the event
// vocabulary reuse the parameter set of one event for the next.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;

    // Passes the player's user properties to the service.
    virtual void SetUserData() = 0;
    // Reports one event; `param` may be empty.
    virtual void SendCustomEvent(std::string_view eventName, const AnalyticsParams& param) = 0;
    virtual void SendTutorialStep(std::int32_t step) = 0;
    // Sends on whatever the service holds back.
    virtual void SendBufferedEvents() = 0;
};

}  // namespace orvia::AnalyticsCore
