/*
 * Translates the main analytics calls into collector records: plain, predefined and parameterised
 * events share the kind "event" and differ in name and fields, while screen changes use the kind
 * "screen".
 */
#include "platform/CollectorMainAnalyticsService.h"

#include "platform/AnalyticsCollectorClient.h"

namespace orvia {

void CollectorMainAnalyticsService::LogEvent(std::string_view name) { _client->Record(ServiceName, "event", name); }

void CollectorMainAnalyticsService::LogEvent(std::string_view name, const AnalyticsServiceParameters& parameters) {
    // The nested braces make a JSON object with the single key "params", so a parameter's name
    // cannot clash with a key beside it.
    _client->Record(ServiceName, "event", name, {{"params", AnalyticsCollectorClient::ToJson(parameters)}});
}

void CollectorMainAnalyticsService::LogLevelStart() { _client->Record(ServiceName, "event", LevelStartEvent); }

void CollectorMainAnalyticsService::LogLevelEnd() { _client->Record(ServiceName, "event", LevelEndEvent); }

void CollectorMainAnalyticsService::LogTutorialBegin() { _client->Record(ServiceName, "event", TutorialBeginEvent); }

void CollectorMainAnalyticsService::LogTutorialComplete() {
    _client->Record(ServiceName, "event", TutorialCompleteEvent);
}

void CollectorMainAnalyticsService::LogAppOpen() { _client->Record(ServiceName, "event", AppOpenEvent); }

void CollectorMainAnalyticsService::SetCurrentScreen(std::string_view screenName, std::string_view screenClass) {
    _client->Record(ServiceName, "screen", screenName, {{"class", screenClass}});
}

}  // namespace orvia
