#pragma once

#include "platform/RemoteConfigValue.h"
#include "tasks/Task.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// A failed fetch: the server could not be reached or did not send a settings document.
class RemoteConfigException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The remote-config service as the game uses it: values are fetched from a server into a
// pending set, and only an activation puts them in force, so that values never change under a
// running flow. Reads see the active set. ConfigManager owns the instance the game uses.
// Fetch and activate are called on the main thread; reads from any thread.
class IRemoteConfigService {
public:
    virtual ~IRemoteConfigService() = default;

    // Fetches the values into the pending set, unless the last successful fetch is younger than
    // `cacheExpiration` (zero: always from the server). Fails with RemoteConfigException.
    virtual Task<> FetchAsync(std::chrono::seconds cacheExpiration) = 0;
    // Puts the pending set in force; false when nothing new was pending.
    virtual Task<bool> ActivateAsync() = 0;
    // A fetch within the service's own minimum interval, then an activation.
    virtual Task<bool> FetchAndActivateAsync() = 0;

    // The keys of the active set.
    virtual std::vector<std::string> Keys() const = 0;
    // The active value of `key`; nothing when the active set lacks it.
    virtual std::optional<RemoteConfigValue> GetValue(std::string_view key) const = 0;
};

}  // namespace orvia
