#pragma once

#include "platform/IRemoteConfigService.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// The desktop remote-config service: the values are one JSON object of key → value,
// "<base>/remote_config.json" on the content server. A fetch GETs and parses the document into
// the pending set (a document that is not a JSON object fails the fetch and leaves both sets as
// they were); ActivateAsync puts it in force. FetchAndActivateAsync keeps to a minimum interval
// between downloads, as hosted services throttle theirs.
//
// The download goes through an injectable function (CurlFetch::Get by default), so tests feed
// documents without a server. The state lives apart from the object, so a fetch in flight
// outlives a service that is dropped meanwhile. Fetch and activate on the main thread; reads from
// any thread.
class HttpRemoteConfigService final : public IRemoteConfigService {
public:
    // Resolves to the document's text, or nothing when it could not be fetched.
    using FetchFunction = std::function<Task<std::optional<std::string>>(std::string url)>;

    static constexpr std::string_view DocumentName = "remote_config.json";
    static constexpr std::chrono::seconds DefaultMinimumFetchInterval{12 * 60 * 60};

    explicit HttpRemoteConfigService(std::string baseUrl, FetchFunction fetch = {});

    // "<base>/remote_config.json" (one slash between them, whatever the base ends with).
    std::string DocumentUrl() const;

    std::chrono::seconds MinimumFetchInterval() const;
    void SetMinimumFetchInterval(std::chrono::seconds interval);

    Task<> FetchAsync(std::chrono::seconds cacheExpiration) override;
    Task<bool> ActivateAsync() override;
    Task<bool> FetchAndActivateAsync() override;
    std::vector<std::string> Keys() const override;
    std::optional<RemoteConfigValue> GetValue(std::string_view key) const override;

private:
    struct State;
    static Task<> Fetch(std::shared_ptr<State> state, std::chrono::seconds cacheExpiration);
    static Task<bool> FetchAndActivate(std::shared_ptr<State> state);
    static bool Activate(State& state);

    std::shared_ptr<State> _state;
};

}  // namespace orvia
