#pragma once

#include "analytics/AnalyticsParams.h"
#include "analytics/IAnalytics.h"
#include "analytics/IAnalyticsSession.h"

#include <memory>

namespace orvia {

class ISessionAnalyticsService;

// The provider of the session-tracking analytics service: every event by name, with its
// parameters when it has any; AnalyticsHandler pauses and resumes the service's session through
// it. A failing service call is logged and only this service misses the event. Registered first
// by AnalyticsHandler; main thread.
class AppMetricProvider final : public AnalyticsCore::IAnalytics, public AnalyticsCore::IAnalyticsSession {
public:
    explicit AppMetricProvider(std::shared_ptr<ISessionAnalyticsService> service);

    void SetUserData() override {}
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override;
    // The event "tutorial" with "step".
    void SendTutorialStep(std::int32_t step) override;
    void SendBufferedEvents() override {}

    void PauseSession() override;
    void ResumeSession() override;

private:
    std::shared_ptr<ISessionAnalyticsService> _service;
    AnalyticsCore::AnalyticsParams _params;
};

}  // namespace orvia
