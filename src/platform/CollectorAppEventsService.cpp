/*
 * Turns each app event into one collector record whose fields carry the optional sum and the
 * parameters.
 */
#include "platform/CollectorAppEventsService.h"

#include "platform/AnalyticsCollectorClient.h"

namespace orvia {

void CollectorAppEventsService::LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                                            const AnalyticsServiceParameters& parameters) {
    nlohmann::ordered_json fields;
    // Without a sum the key is left out, which keeps a sum of zero distinct.
    if (valueToSum) {
        fields["valueToSum"] = *valueToSum;
    }
    fields["params"] = AnalyticsCollectorClient::ToJson(parameters);
    _client->Record(ServiceName, "event", name, std::move(fields));
}

}  // namespace orvia
