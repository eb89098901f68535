#pragma once

#include "platform/IAppEventsService.h"

#include <memory>

namespace orvia {

class AnalyticsCollectorClient;

// The desktop app-event service: app events become records of the service "app-events" for the
// collector. It counts as initialised from its creation. Main thread.
class CollectorAppEventsService final : public IAppEventsService {
public:
    static constexpr const char* ServiceName = "app-events";

    explicit CollectorAppEventsService(std::shared_ptr<AnalyticsCollectorClient> client)
        : _client(std::move(client)) {}

    bool IsInitialized() const override { return true; }
    void LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                     const AnalyticsServiceParameters& parameters) override;

private:
    std::shared_ptr<AnalyticsCollectorClient> _client;
};

}  // namespace orvia
