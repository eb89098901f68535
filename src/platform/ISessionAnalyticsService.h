#pragma once

#include "platform/AnalyticsServiceParameters.h"

#include <string_view>

namespace orvia {

// The analytics service that counts play sessions (AppMetricProvider's): it takes events by name,
// with or without parameters, and is told when the game goes to the background and comes back.
// Main thread.
class ISessionAnalyticsService {
public:
    virtual ~ISessionAnalyticsService() = default;

    virtual void ReportEvent(std::string_view name) = 0;
    virtual void ReportEvent(std::string_view name, const AnalyticsServiceParameters& parameters) = 0;
    virtual void PauseSession() = 0;
    virtual void ResumeSession() = 0;
};

}  // namespace orvia
