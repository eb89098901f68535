/*
 * Forwards hub events and session changes to the session-tracking service, with tutorial steps
 * taking the same path as other events.
 */
#include "analytics/AppMetricProvider.h"

#include "analytics/ServiceParameters.h"
#include "engine/core/Log.h"
#include "platform/ISessionAnalyticsService.h"

#include <exception>

namespace orvia {

AppMetricProvider::AppMetricProvider(std::shared_ptr<ISessionAnalyticsService> service)
    : _service(std::move(service)) {}

void AppMetricProvider::SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) {
    try {
        // An empty set goes through the overload that takes the name alone.
        if (param.IsEmpty()) {
            _service->ReportEvent(eventName);
        } else {
            _service->ReportEvent(eventName, AnalyticsCore::ToServiceParameters(param));
        }
    } catch (const std::exception& error) {
        Log::Error("[AppMetricProvider] {}", error.what());
    }
}

void AppMetricProvider::SendTutorialStep(std::int32_t step) {
    // The set is reused between calls, and without Clear the second step would make Add throw on
    // the repeated key.
    _params.Clear();
    _params.Add("step", step);
    SendCustomEvent("tutorial", _params);
}

void AppMetricProvider::PauseSession() { _service->PauseSession(); }

void AppMetricProvider::ResumeSession() { _service->ResumeSession(); }

}  // namespace orvia
