/*
 * Reads advertising settings in three ways: the shipped asset through the shared instance, small
 * JSON texts through Load on an object of their own, and single colour strings through ParseColor.
 * The asset must be complete, while a partial JSON text is accepted and leaves the rest at its
 * defaults. A value of the wrong kind makes Load throw, whereas ParseColor answers malformed text
 * with an empty optional.
 */
#include "ads/AdsProjectSettings.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>

namespace orvia {
namespace {

TEST(AdsProjectSettingsTest, TheShippedAssetNamesTheKeyAndEveryAdUnit) {
    AdsProjectSettings::Unload();
    const AdsProjectSettings& settings = AdsProjectSettings::Instance();
    EXPECT_FALSE(settings.SdkKey().empty());
    const AdsPlatformSettings& units = settings.PlatformSettings();
    for (const std::string* id : {&units.InterstitialAdUnitId, &units.RewardedAdUnitId, &units.BannerAdUnitId, &units.AdmobId}) {
        EXPECT_FALSE(id->empty());
    }
    EXPECT_NE(units.InterstitialAdUnitId, units.RewardedAdUnitId);
    EXPECT_EQ(settings.BannerColor(), Color::White());
}

TEST(AdsProjectSettingsTest, ReadsWhatItFindsAndKeepsTheDefaultsForTheRest) {
    AdsProjectSettings settings;
    settings.Load(nlohmann::json::parse(R"({"AdsSdkKey": "k", "BannerFillColor": "#10203080",
                                            "AndroidSettings": {"RewardedAdUnitId": "r"}})"));
    EXPECT_EQ(settings.SdkKey(), "k");
    EXPECT_EQ(settings.PlatformSettings().RewardedAdUnitId, "r");
    EXPECT_EQ(settings.PlatformSettings().BannerAdUnitId, "");
    // The last two digits are the alpha: 0x80 is 128, and 128 / 255 is about 0.502. The other
    // channels are compared as whole numbers.
    EXPECT_EQ(settings.BannerColor(), Color::Rgb(0x10, 0x20, 0x30, 0x80 / 255.0f));

    // Each text is valid JSON, so the exception comes from Load and not from the parser.
    for (const char* bad : {R"({"AdsSdkKey": 5})", R"({"AndroidSettings": []})", R"({"BannerFillColor": "white"})"}) {
        SCOPED_TRACE(bad);
        AdsProjectSettings other;
        EXPECT_THROW(other.Load(nlohmann::json::parse(bad)), std::exception);
    }
}

TEST(AdsProjectSettingsTest, ColoursAreHexWithOrWithoutAlpha) {
    struct Case {
        const char* text;
        std::optional<Color> color;
    };
    // Six or eight digits are accepted and the '#' is optional; the three-digit short form is not.
    // "#-1FFFF" has six characters after the '#', so a length check alone would let its sign
    // through to the number conversion.
    const Case cases[] = {
        {"#FFFFFF", Color::White()},
        {"000000", Color::Black()},
        {"#ff000080", Color::Rgb(255, 0, 0, 128 / 255.0f)},
        {"#FFF", std::nullopt},
        {"#-1FFFF", std::nullopt},
        {"#GG0000", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(AdsProjectSettings::ParseColor(c.text), c.color);
    }
}

}  // namespace
}  // namespace orvia
