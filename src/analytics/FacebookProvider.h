#pragma once

#include "analytics/AnalyticsParams.h"
#include "analytics/IAnalytics.h"

#include <memory>

namespace orvia {

class IAppEventsService;

// The provider of the social network's app-event service: every event becomes an app event with
// its parameters and no value to sum, once the network's SDK is up; events before that are
// dropped. A failing service call is logged and only this service misses the event. Registered
// second by AnalyticsHandler; main thread.
class FacebookProvider final : public AnalyticsCore::IAnalytics {
public:
    explicit FacebookProvider(std::shared_ptr<IAppEventsService> service);

    void SetUserData() override {}
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override;
    void SendTutorialStep(std::int32_t step) override;
    void SendBufferedEvents() override {}

private:
    std::shared_ptr<IAppEventsService> _service;
    AnalyticsCore::AnalyticsParams _params;
};

}  // namespace orvia
