/*
 * Downloads a settings document and serves its values from memory in two stages. Fetched text is
 * parsed and stored as the pending set, activation moves that set to the active one, and the
 * readers look only at the active one. The coroutines are static and hold the shared state
 * themselves, so they never touch the service object. One mutex guards the changing fields and is
 * never held across a wait.
 */
#include "platform/HttpRemoteConfigService.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/io/BoundedJson.h"
#include "platform/HttpClient.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace orvia {

namespace {

// The client behind one fetch function, made when it is first needed: a service that never
// fetches starts no network thread.
class LazyClient {
public:
    explicit LazyClient(std::shared_ptr<HttpClient> client) : _client(std::move(client)) {}

    // The lock makes racing first callers share one client.
    std::shared_ptr<HttpClient> Get() {
        std::lock_guard lock(_mutex);
        if (!_client) {
            _client = std::make_shared<HttpClient>();
        }
        return _client;
    }

private:
    std::mutex _mutex;
    std::shared_ptr<HttpClient> _client;
};

// The client is a parameter, so the frame keeps it alive until the exchange has ended.
Task<std::optional<std::string>> Get(std::shared_ptr<HttpClient> client, std::string url) {
    HttpRequest request;
    // Copied, not moved: the log lines below still need the address.
    request.Url = url;
    request.TimeLimit = HttpRemoteConfigService::FetchTimeLimit;
    request.MaxBodyBytes = HttpRemoteConfigService::MaxDocumentBytes;
    Task<HttpResponse> exchange = client->Send(std::move(request));
    HttpResponse response = co_await exchange;
    if (!response.IsSuccess()) {
        if (response.Failure == HttpFailure::ProtocolError) {
            Log::Warning("[Remote config] GET {} answered {}", url, response.Status);
        } else {
            Log::Warning("[Remote config] GET {} failed: {} ({})", url, HttpFailureName(response.Failure),
                         response.Message);
        }
        co_return std::nullopt;
    }
    // A member is not moved implicitly on return, so without the move the body would be copied.
    co_return std::move(response.Body);
}

}  // namespace

// The constructor alone writes url and fetch, so they are read without the lock; the mutex guards
// the fields below it.
struct HttpRemoteConfigService::State {
    std::string url;
    FetchFunction fetch;

    mutable std::mutex mutex;
    std::chrono::seconds minimumFetchInterval = DefaultMinimumFetchInterval;
    std::optional<IClock::SteadyTime> lastFetch;
    nlohmann::json pending = nlohmann::json::object();
    // Kept apart from the content because an empty object is a valid document, and activating it
    // clears every value.
    bool hasPending = false;
    nlohmann::json active = nlohmann::json::object();
};

HttpRemoteConfigService::HttpRemoteConfigService(std::string baseUrl, FetchFunction fetch)
    : _state(std::make_shared<State>()) {
    while (!baseUrl.empty() && baseUrl.back() == '/') {
        baseUrl.pop_back();
    }
    _state->url = baseUrl + "/" + std::string(DocumentName);
    _state->fetch = fetch ? std::move(fetch) : HttpFetch();
}

HttpRemoteConfigService::FetchFunction HttpRemoteConfigService::HttpFetch(std::shared_ptr<HttpClient> client) {
    // A std::function must be copyable and a mutex is not; through the shared pointer, copies of
    // the function also share one client.
    auto lazy = std::make_shared<LazyClient>(std::move(client));
    return [lazy](std::string url) { return Get(lazy->Get(), std::move(url)); };
}

std::string HttpRemoteConfigService::DocumentUrl() const { return _state->url; }

std::chrono::seconds HttpRemoteConfigService::MinimumFetchInterval() const {
    std::lock_guard lock(_state->mutex);
    return _state->minimumFetchInterval;
}

void HttpRemoteConfigService::SetMinimumFetchInterval(std::chrono::seconds interval) {
    std::lock_guard lock(_state->mutex);
    _state->minimumFetchInterval = interval;
}

Task<> HttpRemoteConfigService::FetchAsync(std::chrono::seconds cacheExpiration) {
    return Fetch(_state, cacheExpiration);
}

Task<bool> HttpRemoteConfigService::ActivateAsync() { return Task<bool>::FromResult(Activate(*_state)); }

Task<bool> HttpRemoteConfigService::FetchAndActivateAsync() { return FetchAndActivate(_state); }

Task<> HttpRemoteConfigService::Fetch(std::shared_ptr<State> state, std::chrono::seconds cacheExpiration) {
    bool isFresh = false;
    {
        std::lock_guard lock(state->mutex);
        // Zero or a negative expiration always downloads. With 43200 seconds, a fetch 3600 seconds
        // old is fresh, while one exactly 43200 seconds old is not.
        isFresh = state->lastFetch && cacheExpiration.count() > 0 &&
                  Time::Clock().SteadyNow() - *state->lastFetch < cacheExpiration;
    }
    if (isFresh) {
        co_return;
    }
    const std::optional<std::string> text = co_await state->fetch(state->url);
    if (!text) {
        // Thrown before any state changes, so a failure does not start a new interval.
        throw RemoteConfigException("[Remote config] Can't fetch " + state->url);
    }
    std::string reason;
    std::optional<nlohmann::json> parsed = BoundedJson::ParseText(*text, reason);
    // Text such as [1,2] parses without being an object, so the reason is filled in here.
    if (parsed && !parsed->is_object()) {
        reason = "not a JSON object";
    }
    if (!parsed || !parsed->is_object()) {
        throw RemoteConfigException("[Remote config] " + state->url + " is not a JSON object of settings: " + reason);
    }
    nlohmann::json document = std::move(*parsed);
    Log::Info("[Remote config] Fetched {} values from {}", document.size(), state->url);
    // Parsing is done by now, so readers wait only for the move. The three fields change under one
    // lock, and the interval counts from the end of the download.
    std::lock_guard lock(state->mutex);
    state->pending = std::move(document);
    state->hasPending = true;
    state->lastFetch = Time::Clock().SteadyNow();
}

Task<bool> HttpRemoteConfigService::FetchAndActivate(std::shared_ptr<State> state) {
    std::chrono::seconds interval;
    {
        std::lock_guard lock(state->mutex);
        interval = state->minimumFetchInterval;
    }
    co_await Fetch(state, interval);
    // Runs even when the fetch was skipped as fresh, so a set left pending by an earlier
    // FetchAsync still takes effect.
    co_return Activate(*state);
}

bool HttpRemoteConfigService::Activate(State& state) {
    std::lock_guard lock(state.mutex);
    if (!state.hasPending) {
        return false;
    }
    // Replaces the whole set without merging: if a and b are active and only a is pending, b
    // disappears.
    state.active = std::move(state.pending);
    // Moving from a JSON value leaves it null, so the empty object is restored.
    state.pending = nlohmann::json::object();
    state.hasPending = false;
    return true;
}

std::vector<std::string> HttpRemoteConfigService::Keys() const {
    std::lock_guard lock(_state->mutex);
    std::vector<std::string> keys;
    keys.reserve(_state->active.size());
    for (const auto& [key, value] : _state->active.items()) {
        keys.push_back(key);
    }
    return keys;
}

std::optional<RemoteConfigValue> HttpRemoteConfigService::GetValue(std::string_view key) const {
    std::lock_guard lock(_state->mutex);
    const auto it = _state->active.find(key);
    if (it == _state->active.end()) {
        return std::nullopt;
    }
    // Built under the lock, because the iterator points into a set that an activation may replace.
    return RemoteConfigValue(*it);
}

}  // namespace orvia
