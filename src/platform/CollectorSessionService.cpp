/*
 * Records events under the kind "event", and pauses and resumes under the kind "session" with the
 * new state as the name.
 */
#include "platform/CollectorSessionService.h"

#include "platform/AnalyticsCollectorClient.h"

namespace orvia {

void CollectorSessionService::ReportEvent(std::string_view name) { _client->Record(ServiceName, "event", name); }

void CollectorSessionService::ReportEvent(std::string_view name, const AnalyticsServiceParameters& parameters) {
    // Parameters sit under "params", apart from the record's other fields.
    _client->Record(ServiceName, "event", name, {{"params", AnalyticsCollectorClient::ToJson(parameters)}});
}

void CollectorSessionService::PauseSession() { _client->Record(ServiceName, "session", "paused"); }

void CollectorSessionService::ResumeSession() { _client->Record(ServiceName, "session", "resumed"); }

}  // namespace orvia
