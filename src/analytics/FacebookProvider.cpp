/*
 * Passes hub events to the app-event service while it reports itself initialised, and logs the
 * exceptions it throws.
 */
#include "analytics/FacebookProvider.h"

#include "analytics/ServiceParameters.h"
#include "engine/core/Log.h"
#include "platform/IAppEventsService.h"

#include <exception>

namespace orvia {

FacebookProvider::FacebookProvider(std::shared_ptr<IAppEventsService> service) : _service(std::move(service)) {}

void FacebookProvider::SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) {
    try {
        // Asked anew for every event, so sending begins without any further call once the service
        // is up.
        if (!_service->IsInitialized()) {
            return;
        }
        _service->LogAppEvent(eventName, std::nullopt, AnalyticsCore::ToServiceParameters(param));
    } catch (const std::exception& error) {
        Log::Error("[FacebookProvider] {}", error.what());
    }
}

void FacebookProvider::SendTutorialStep(std::int32_t step) {
    // Emptied first, as Add throws on a key left from the previous step.
    _params.Clear();
    _params.Add("step", step);
    SendCustomEvent("tutorial", _params);
}

}  // namespace orvia
