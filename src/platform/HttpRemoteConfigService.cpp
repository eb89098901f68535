#include "platform/HttpRemoteConfigService.h"

#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/CurlFetch.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace orvia {

struct HttpRemoteConfigService::State {
    std::string url;
    FetchFunction fetch;

    mutable std::mutex mutex;
    std::chrono::seconds minimumFetchInterval = DefaultMinimumFetchInterval;
    std::optional<IClock::SteadyTime> lastFetch;
    nlohmann::json pending = nlohmann::json::object();
    bool hasPending = false;
    nlohmann::json active = nlohmann::json::object();
};

HttpRemoteConfigService::HttpRemoteConfigService(std::string baseUrl, FetchFunction fetch)
    : _state(std::make_shared<State>()) {
    while (!baseUrl.empty() && baseUrl.back() == '/') {
        baseUrl.pop_back();
    }
    _state->url = baseUrl + "/" + std::string(DocumentName);
    _state->fetch = fetch ? std::move(fetch) : FetchFunction(CurlFetch::Get);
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
        isFresh = state->lastFetch && cacheExpiration.count() > 0 &&
                  Time::Clock().SteadyNow() - *state->lastFetch < cacheExpiration;
    }
    if (isFresh) {
        co_return;
    }
    const std::optional<std::string> text = co_await state->fetch(state->url);
    if (!text) {
        throw RemoteConfigException("[Remote config] Can't fetch " + state->url);
    }
    nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        throw RemoteConfigException("[Remote config] " + state->url + " is not a JSON object of settings");
    }
    Log::Info("[Remote config] Fetched {} values from {}", document.size(), state->url);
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
    co_return Activate(*state);
}

bool HttpRemoteConfigService::Activate(State& state) {
    std::lock_guard lock(state.mutex);
    if (!state.hasPending) {
        return false;
    }
    state.active = std::move(state.pending);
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
    return RemoteConfigValue(*it);
}

}  // namespace orvia
