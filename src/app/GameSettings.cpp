/*
 * Answers each setting from three layers: the overrides of this run, then the settings asset, then
 * the built-in table. The table also fixes which keys exist and of which kind, and both the asset
 * reader and Override check against it before they store anything. Values are kept as text in one
 * process-wide state behind a mutex, and the first read loads the asset. The named getters at the
 * end look up their key, and those for web addresses mostly pass the result through
 * ResolveAddress, which puts the content server's base before a relative one.
 */
#include "app/GameSettings.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "platform/HttpClient.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>

namespace orvia {

namespace {

// Decides which JSON type the asset may hold for a key, how an override is parsed, and whether
// GetString or GetBool serves it.
enum class Kind { Text, Bool };

// One row of the table. `text` is the default of a Text row and `flag` that of a Bool row; the
// other field is not read.
struct Definition {
    std::string_view key;
    Kind kind;
    std::string_view text;
    bool flag;
};

// The defaults hold no key or secret: those live only in the settings file.
constexpr std::array Definitions{
    Definition{GameSettings::ContentUrlKey, Kind::Text, "http://127.0.0.1:8080/", false},
    Definition{GameSettings::FirstProbeUrlKey, Kind::Text, "getconfig/pubvendors", false},
    Definition{GameSettings::SecondProbeUrlKey, Kind::Text, "remote_config.json", false},
    Definition{GameSettings::DeviceNetworkCheckKey, Kind::Bool, "", true},
    Definition{GameSettings::ConsentRegionUrlKey, Kind::Text, "getconfig/pubvendors", false},
    Definition{GameSettings::StoreUrlKey, Kind::Text, "https://orvia.example/store/hidden-objects", false},
    Definition{GameSettings::PrivacyUrlKey, Kind::Text, "https://orvia.example/privacy", false},
    Definition{GameSettings::TermsUrlKey, Kind::Text, "https://orvia.example/terms", false},
    Definition{GameSettings::SupportAddressKey, Kind::Text, "support@orvia.example", false},
    Definition{GameSettings::ShareUrlKey, Kind::Text, "https://www.facebook.com/sharer/sharer.php", false},
    Definition{GameSettings::AdsSdkKeyKey, Kind::Text, "", false},
    Definition{GameSettings::AdsServerUrlKey, Kind::Text, "", false},
    Definition{GameSettings::AnalyticsAppIdKey, Kind::Text, "", false},
    Definition{GameSettings::SessionTrackingApiKeyKey, Kind::Text, "", false},
    Definition{GameSettings::SocialAppIdKey, Kind::Text, "", false},
    Definition{GameSettings::AttributionApiKeyKey, Kind::Text, "", false},
    Definition{GameSettings::AnalyticsCollectorUrlKey, Kind::Text, "", false},
};

// The returned pointer stays valid for the whole run, since the table has static storage; null
// means the key is unknown.
const Definition* Find(std::string_view key) {
    const auto it = std::find_if(Definitions.begin(), Definitions.end(),
                                 [key](const Definition& definition) { return definition.key == key; });
    return it == Definitions.end() ? nullptr : &*it;
}

// A value as a setting holds it: text for text settings, "true"/"false" for bool ones.
struct State {
    // Guards the three fields below.
    std::mutex mutex;
    // True once a read was tried, even a failed one, so a missing asset is not looked for again on
    // each access.
    bool isLoaded = false;
    std::map<std::string, std::string, std::less<>> file;
    std::map<std::string, std::string, std::less<>> overrides;
};

// A function-local static is built on first use and under the language's own lock, so settings can
// be read from any thread and during static initialization.
State& TheState() {
    static State state;
    return state;
}

// Ignores case but does not trim: "Yes" gives true, while " yes" gives no value.
std::optional<bool> ParseBool(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") {
        return true;
    }
    if (lower == "false" || lower == "0" || lower == "no" || lower == "off") {
        return false;
    }
    return std::nullopt;
}

bool IsContentAddress(std::string_view text) {
    return (text.starts_with("http://") || text.starts_with("https://")) && HttpClient::NormalizeUrl(text);
}

// Reads the asset into `file`; the lock is not held (Resources logs and reads the disk).
bool ReadFile(std::map<std::string, std::string, std::less<>>& file) {
    const std::optional<nlohmann::json> json = Resources::LoadJson(GameSettings::AssetName);
    if (!json) {
        return false;
    }
    if (!json->is_object()) {
        Log::Error("[Settings] Asset '{}' must hold an object of settings; using the defaults",
                   GameSettings::AssetName);
        return false;
    }
    for (const auto& [key, value] : json->items()) {
        const Definition* definition = Find(key);
        if (!definition) {
            Log::Warning("[Settings] Asset '{}': unknown key '{}' ignored", GameSettings::AssetName, key);
            continue;
        }
        if (definition->kind == Kind::Bool) {
            if (!value.is_boolean()) {
                Log::Error("[Settings] Asset '{}': '{}' must be true or false; using the default",
                           GameSettings::AssetName, key);
                continue;
            }
            file[key] = value.get<bool>() ? "true" : "false";
            continue;
        }
        if (!value.is_string()) {
            Log::Error("[Settings] Asset '{}': '{}' must be a text; using the default", GameSettings::AssetName, key);
            continue;
        }
        std::string text = value.get<std::string>();
        // Only content_url is checked for form, because every relative address is built on it.
        // Other texts are stored as they come, empty ones included.
        if (key == GameSettings::ContentUrlKey && !IsContentAddress(text)) {
            Log::Error("[Settings] Asset '{}': '{}' is not an absolute http address ('{}'); using the default",
                       GameSettings::AssetName, key, text);
            continue;
        }
        file[key] = std::move(text);
    }
    return true;
}

// Loads the asset once. The lock is dropped during the read, so two threads may both read the
// file, but only the first to come back stores its result.
void EnsureLoaded() {
    State& state = TheState();
    {
        std::lock_guard lock(state.mutex);
        if (state.isLoaded) {
            return;
        }
    }
    std::map<std::string, std::string, std::less<>> file;
    ReadFile(file);
    std::lock_guard lock(state.mutex);
    // Another thread may have loaded it meanwhile; the first load stands.
    if (!state.isLoaded) {
        state.file = std::move(file);
        state.isLoaded = true;
    }
}

// Returns a copy, because a reference into the maps could dangle once the lock is released and
// another thread calls Load or Reset. EnsureLoaded has to run before the lock is taken: it locks
// the same non-recursive mutex.
std::string Value(const Definition& definition) {
    EnsureLoaded();
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    const std::string_view key = definition.key;
    if (const auto it = state.overrides.find(key); it != state.overrides.end()) {
        return it->second;
    }
    if (const auto it = state.file.find(key); it != state.file.end()) {
        return it->second;
    }
    if (definition.kind == Kind::Bool) {
        return definition.flag ? "true" : "false";
    }
    return std::string(definition.text);
}

// Unlike GetString it neither logs an unknown key nor checks the kind; it serves the getters
// below, whose keys are constants from the table.
std::string Text(std::string_view key) {
    const Definition* definition = Find(key);
    return definition ? Value(*definition) : std::string();
}

bool HasScheme(std::string_view address) {
    if (address.starts_with("mailto:")) {
        return true;
    }
    const std::size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon), [](unsigned char c) {
        return std::isalnum(c) || c == '+' || c == '-' || c == '.';
    });
}

}  // namespace

bool GameSettings::Load() {
    std::map<std::string, std::string, std::less<>> file;
    const bool isRead = ReadFile(file);
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    // Replaces the old values even when the read failed; the map is then empty and the keys
    // without an override fall back to their defaults.
    state.file = std::move(file);
    state.isLoaded = true;
    return isRead;
}

void GameSettings::Reset() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.file.clear();
    state.overrides.clear();
    state.isLoaded = false;
}

// Checks and logs before taking the lock, and does not need the asset to be loaded: overrides have
// their own map, which a later load leaves alone.
bool GameSettings::Override(std::string_view key, std::string_view value) {
    const Definition* definition = Find(key);
    if (!definition) {
        Log::Error("[Settings] Unknown setting '{}'", key);
        return false;
    }
    std::string stored(value);
    if (definition->kind == Kind::Bool) {
        const std::optional<bool> flag = ParseBool(value);
        if (!flag) {
            Log::Error("[Settings] Setting '{}' takes true or false, not '{}'", key, value);
            return false;
        }
        // Stores the one spelling GetBool compares with, so "on" and "1" both become "true".
        stored = *flag ? "true" : "false";
    } else if (key == ContentUrlKey && !IsContentAddress(value)) {
        Log::Error("[Settings] Setting '{}' must be an absolute http address, not '{}'", key, value);
        return false;
    }
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    state.overrides[std::string(key)] = std::move(stored);
    return true;
}

bool GameSettings::ApplyOverride(std::string_view assignment) {
    const std::size_t equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        Log::Error("[Settings] '{}' is not of the form key=value", assignment);
        return false;
    }
    // Only the first '=' separates, so "share_url=page?a=b" sets share_url to "page?a=b".
    // "share_url=" sets an empty text, which still wins over the file.
    return Override(assignment.substr(0, equals), assignment.substr(equals + 1));
}

std::vector<std::string> GameSettings::KeyNames() {
    std::vector<std::string> names;
    names.reserve(Definitions.size());
    for (const Definition& definition : Definitions) {
        names.emplace_back(definition.key);
    }
    return names;
}

bool GameSettings::IsKnownKey(std::string_view key) { return Find(key) != nullptr; }

std::string GameSettings::GetString(std::string_view key) {
    const Definition* definition = Find(key);
    if (!definition || definition->kind != Kind::Text) {
        Log::Error("[Settings] No text setting '{}'", key);
        return {};
    }
    return Value(*definition);
}

bool GameSettings::GetBool(std::string_view key) {
    const Definition* definition = Find(key);
    if (!definition || definition->kind != Kind::Bool) {
        Log::Error("[Settings] No bool setting '{}'", key);
        return false;
    }
    // A Bool value is always exactly "true" or "false" here, whether it comes from an override,
    // the asset or the table.
    return Value(*definition) == "true";
}

std::string GameSettings::ResolveAddress(std::string_view address) {
    if (address.empty() || HasScheme(address)) {
        return std::string(address);
    }
    // ContentUrl() ends in '/', so all leading slashes go: "//a/b" becomes the base followed by
    // "a/b", and "/" alone gives the base itself.
    while (address.starts_with('/')) {
        address.remove_prefix(1);
    }
    return ContentUrl() + std::string(address);
}

// Reads the stored text directly; going through ResolveAddress would call back into this function
// for a relative address.
std::string GameSettings::ContentUrl() {
    std::string url = Text(ContentUrlKey);
    if (url.empty() || url.back() != '/') {
        url += '/';
    }
    return url;
}

std::string GameSettings::FirstProbeUrl() { return ResolveAddress(Text(FirstProbeUrlKey)); }
std::string GameSettings::SecondProbeUrl() { return ResolveAddress(Text(SecondProbeUrlKey)); }
bool GameSettings::IsDeviceNetworkCheck() { return GetBool(DeviceNetworkCheckKey); }
std::string GameSettings::ConsentRegionUrl() { return ResolveAddress(Text(ConsentRegionUrlKey)); }
std::string GameSettings::StoreUrl() { return ResolveAddress(Text(StoreUrlKey)); }
std::string GameSettings::PrivacyUrl() { return ResolveAddress(Text(PrivacyUrlKey)); }

// Cuts an existing fragment first, as an address can carry just one: "privacy#top" becomes
// "privacy#appendixA". An empty privacy address stays empty rather than turning into a bare
// fragment.
std::string GameSettings::AdvertisingPartnersUrl() {
    std::string url = PrivacyUrl();
    if (url.empty()) {
        return url;
    }
    if (const std::size_t hash = url.find('#'); hash != std::string::npos) {
        url.erase(hash);
    }
    return url + std::string(AdvertisingPartnersFragment);
}

std::string GameSettings::TermsUrl() { return ResolveAddress(Text(TermsUrlKey)); }
// Returned as stored: a mail address has no scheme, so ResolveAddress would put the content
// server's base in front of it.
std::string GameSettings::SupportAddress() { return Text(SupportAddressKey); }
std::string GameSettings::ShareUrl() { return Text(ShareUrlKey); }
std::string GameSettings::AdsSdkKey() { return Text(AdsSdkKeyKey); }

// A relative value works too: "house" becomes the content base followed by "house/". The emptiness
// test must precede back(), which is undefined on an empty string.
std::string GameSettings::AdsServerUrl() {
    std::string url = ResolveAddress(Text(AdsServerUrlKey));
    if (url.empty()) {
        return ContentUrl();
    }
    if (url.back() != '/') {
        url += '/';
    }
    return url;
}
std::string GameSettings::AnalyticsAppId() { return Text(AnalyticsAppIdKey); }
std::string GameSettings::SessionTrackingApiKey() { return Text(SessionTrackingApiKeyKey); }
std::string GameSettings::SocialAppId() { return Text(SocialAppIdKey); }
std::string GameSettings::AttributionApiKey() { return Text(AttributionApiKeyKey); }

std::string GameSettings::AnalyticsCollectorUrl() { return Text(AnalyticsCollectorUrlKey); }

}  // namespace orvia
