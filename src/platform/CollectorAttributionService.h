#pragma once

#include "platform/IAttributionService.h"

#include <memory>

namespace orvia {

class AnalyticsCollectorClient;

// The desktop attribution service: a client's connect becomes a record of the service
// "attribution" for the collector, with the key's last four characters (never the whole key).
// Main thread.
class CollectorAttributionService final : public IAttributionService {
public:
    static constexpr const char* ServiceName = "attribution";

    explicit CollectorAttributionService(std::shared_ptr<AnalyticsCollectorClient> client)
        : _client(std::move(client)) {}

    std::shared_ptr<IAttributionClient> GetClient(std::string_view apiKey) override;

private:
    std::shared_ptr<AnalyticsCollectorClient> _client;
};

}  // namespace orvia
