#pragma once

#include "tasks/Task.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvia {

class IRemoteConfigService;

// The remote settings: six tuning values for hints and interstitials, fetched from the
// remote-config service, cached in "config.bin" in the data folder, with defaults in code.
//
// Init first puts the cached values of the last run in force (so they hold while the fetch runs),
// then fetches and activates, and parses the service's values over a fresh set of defaults: a key
// the server no longer sends reverts to its default, and a value that does not read as its type
// keeps the default too (with a warning). The parsed set is cached again (not awaited). A failed
// fetch fails Init and leaves the cached or default values in force.
//
// One instance, owned by ConfigManager; it keeps a shared reference to its service. Main thread.
class FirebaseConfig {
public:
    // The settings record, also the content of "config.bin" (fields in this order).
    struct ConfigData {
        static constexpr std::string_view TypeName = "ConfigData";

        std::int32_t StartHints = 3;
        std::int32_t PromoHintInterval = 20;
        bool IsPromoHintEnabled = true;
        std::int32_t InterstitialDelay = 300;
        std::int32_t InterstitialStartLevel = 1;
        // A flag: may an interstitial show when the level-end popup opens. Not a level number.
        bool InterstitialEndLevel = false;

        nlohmann::ordered_json ToFields() const;
        static std::optional<ConfigData> FromFields(const nlohmann::ordered_json& fields, std::string& error);

        bool operator==(const ConfigData&) const = default;
    };

    static constexpr std::string_view StartHintsKey = "start_hints";
    static constexpr std::string_view PromoHintIntervalKey = "promo_hint_interval";
    static constexpr std::string_view IsPromoHintEnabledKey = "is_promo_hint_enabled";
    static constexpr std::string_view InterstitialDelayKey = "interstitial_delay";
    static constexpr std::string_view InterstitialStartLevelKey = "interstitial_start_level";
    static constexpr std::string_view InterstitialEndLevelKey = "interstitial_end_level";

    // The sane ranges of the integer settings; a value outside is held to the nearest end (with
    // a warning), whether it came from the server or from the cache. No setting is negative.
    static constexpr std::int32_t MaxStartHints = 1000;
    static constexpr std::int32_t MaxSeconds = 24 * 60 * 60;
    static constexpr std::int32_t MaxLevel = 1'000'000;
    static ConfigData Sane(ConfigData data);

    // `configPath` is the cache file; the service may be set later (SetService), before Init.
    FirebaseConfig(std::string configPath, std::shared_ptr<IRemoteConfigService> service);
    FirebaseConfig(const FirebaseConfig&) = delete;
    FirebaseConfig& operator=(const FirebaseConfig&) = delete;

    Task<> Init();

    // The values in force; before Init has put any there, the defaults, with the warning
    // "Firebase config not inited" on every read.
    ConfigData Data() const;
    void SetData(ConfigData data);
    bool IsInited() const { return _data.has_value(); }

    const std::string& ConfigPath() const { return _configPath; }
    void SetService(std::shared_ptr<IRemoteConfigService> service) { _service = std::move(service); }

private:
    Task<> Load();
    ConfigData Parse() const;

    const std::string _configPath;
    std::shared_ptr<IRemoteConfigService> _service;
    std::optional<ConfigData> _data;
};

}  // namespace orvia
