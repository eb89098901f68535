#pragma once

#include "platform/IRemoteConfigService.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

class HttpClient;

// The desktop remote-config service: the values are one JSON object of key → value,
// "<base>/remote_config.json" on the content server. A fetch GETs and parses the document into
// the pending set (a document that is not a JSON object fails the fetch and leaves both sets as
// they were); ActivateAsync puts it in force. FetchAndActivateAsync keeps to a minimum interval
// between downloads, as hosted services throttle theirs.
//
// The download goes through an injectable function (HttpFetch, a GET through the game's HTTP
// client, by default), so tests feed documents without a server. The state lives apart from the
// object, so a fetch in flight outlives a service that is dropped meanwhile. Fetch and activate
// on the main thread; reads from any thread.
class HttpRemoteConfigService final : public IRemoteConfigService {
public:
    // Resolves to the document's text, or nothing when it could not be fetched.
    using FetchFunction = std::function<Task<std::optional<std::string>>(std::string url)>;

    static constexpr std::string_view DocumentName = "remote_config.json";
    static constexpr std::chrono::seconds DefaultMinimumFetchInterval{12 * 60 * 60};
    // One fetch ends after this long, however the server behaves.
    static constexpr std::chrono::seconds FetchTimeLimit{10};
    // A settings document is a few hundred bytes; a larger answer is not one.
    static constexpr std::size_t MaxDocumentBytes = 1024 * 1024;

    // `baseUrl` is the content server's base address. Without a fetch function, HttpFetch with a
    // client of its own.
    explicit HttpRemoteConfigService(std::string baseUrl, FetchFunction fetch = {});

    // GETs the address through `client` (a null one is made at the first fetch and kept for the
    // later ones), with FetchTimeLimit and MaxDocumentBytes: the body of a 2xx answer, or nothing
    // on any failure, with the address and the reason in the log. A main-thread awaiter resumes on
    // the main thread.
    static FetchFunction HttpFetch(std::shared_ptr<HttpClient> client = nullptr);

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
