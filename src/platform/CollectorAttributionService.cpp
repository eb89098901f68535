/*
 * Hands out attribution clients that share the service's collector client and keep only a
 * shortened key, which Connect records.
 */
#include "platform/CollectorAttributionService.h"

#include "platform/AnalyticsCollectorClient.h"

#include <string>

namespace orvia {

namespace {

class CollectorAttributionClient final : public IAttributionClient {
public:
    CollectorAttributionClient(std::shared_ptr<AnalyticsCollectorClient> client, std::string keyTail)
        : _client(std::move(client)), _keyTail(std::move(keyTail)) {}

    void Connect() override {
        _client->Record(CollectorAttributionService::ServiceName, "connect", "", {{"key", "..." + _keyTail}});
    }

private:
    std::shared_ptr<AnalyticsCollectorClient> _client;
    std::string _keyTail;
};

}  // namespace

std::shared_ptr<IAttributionClient> CollectorAttributionService::GetClient(std::string_view apiKey) {
    // A key of four characters or fewer gives an empty tail, as the tail would be the whole key:
    // "abcdef" leaves "cdef", "abcd" leaves nothing.
    const std::string_view tail = apiKey.size() > 4 ? apiKey.substr(apiKey.size() - 4) : std::string_view{};
    return std::make_shared<CollectorAttributionClient>(_client, std::string(tail));
}

}  // namespace orvia
