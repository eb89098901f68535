#pragma once

#include "engine/core/Geometry.h"
#include "tasks/SingletonSettingsAsset.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace orvia {

// The three ad units of one platform, and the application id of a mediated ad network that is
// set with them (no game code reads it).
struct AdsPlatformSettings {
    std::string InterstitialAdUnitId;
    std::string RewardedAdUnitId;
    std::string BannerAdUnitId;
    std::string AdmobId;
};

// The publisher's ad settings: the settings asset resources/AdsProjectSettings.json, read on
// first use and kept for the run.
//
//   {"AdsSdkKey": "...", "BannerFillColor": "#FFFFFF",
//    "AndroidSettings": {"InterstitialAdUnitId": "...", "RewardedAdUnitId": "...",
//                        "BannerAdUnitId": "...", "AdmobId": "..."},
//    "IosSettings": {...}}
//
// The SDK key lives here and nowhere else. The colour is "#RRGGBB" or "#RRGGBBAA". A key that is
// missing keeps its default (empty texts, a white banner); a value of the wrong kind makes the
// whole asset fall back to the defaults, with the key named in the log. Instance() from any
// thread.
class AdsProjectSettings : public SingletonSettingsAsset<AdsProjectSettings> {
public:
    std::string AdsSdkKey;
    AdsPlatformSettings IosSettings;
    AdsPlatformSettings AndroidSettings;
    Color BannerFillColor = Color::White();

    const std::string& SdkKey() const { return AdsSdkKey; }
    Color BannerColor() const { return BannerFillColor; }
    // The ad units this build uses.
    const AdsPlatformSettings& PlatformSettings() const { return AndroidSettings; }

    void Load(const nlohmann::json& json);

    // "#RRGGBB" or "#RRGGBBAA" (the # may be left out); nothing for anything else.
    static std::optional<Color> ParseColor(std::string_view text);
};

}  // namespace orvia
