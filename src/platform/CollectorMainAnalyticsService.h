#pragma once

#include "platform/IMainAnalyticsService.h"

#include <memory>

namespace orvia {

class AnalyticsCollectorClient;

// The desktop main analytics service: events, its predefined events ("level_start",
// "level_end", "tutorial_begin", "tutorial_complete", "app_open") and screen changes become
// records of the service "main" for the collector. Main thread.
class CollectorMainAnalyticsService final : public IMainAnalyticsService {
public:
    static constexpr const char* ServiceName = "main";
    static constexpr const char* LevelStartEvent = "level_start";
    static constexpr const char* LevelEndEvent = "level_end";
    static constexpr const char* TutorialBeginEvent = "tutorial_begin";
    static constexpr const char* TutorialCompleteEvent = "tutorial_complete";
    static constexpr const char* AppOpenEvent = "app_open";

    explicit CollectorMainAnalyticsService(std::shared_ptr<AnalyticsCollectorClient> client)
        : _client(std::move(client)) {}

    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, const AnalyticsServiceParameters& parameters) override;
    void LogLevelStart() override;
    void LogLevelEnd() override;
    void LogTutorialBegin() override;
    void LogTutorialComplete() override;
    void LogAppOpen() override;
    void SetCurrentScreen(std::string_view screenName, std::string_view screenClass) override;

private:
    std::shared_ptr<AnalyticsCollectorClient> _client;
};

}  // namespace orvia
