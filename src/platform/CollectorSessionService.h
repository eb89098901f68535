#pragma once

#include "platform/ISessionAnalyticsService.h"

#include <memory>

namespace orvia {

class AnalyticsCollectorClient;

// The desktop session-tracking service: events and session pauses and resumes become records of
// the service "session" for the collector. Main thread.
class CollectorSessionService final : public ISessionAnalyticsService {
public:
    static constexpr const char* ServiceName = "session";

    explicit CollectorSessionService(std::shared_ptr<AnalyticsCollectorClient> client) : _client(std::move(client)) {}

    void ReportEvent(std::string_view name) override;
    void ReportEvent(std::string_view name, const AnalyticsServiceParameters& parameters) override;
    void PauseSession() override;
    void ResumeSession() override;

private:
    std::shared_ptr<AnalyticsCollectorClient> _client;
};

}  // namespace orvia
