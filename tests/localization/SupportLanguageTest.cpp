/*
 * Checks how a SupportLanguage turns a device's ordered locale strings into one language. Each row
 * of the table carries its own settings, the locales and the expected language, and one
 * parameterised body runs Choose on every row. A separate plain test covers the order of the list
 * that All returns.
 */
#include "localization/SupportLanguage.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvia::Localization {
namespace {

using enum SystemLanguage;

struct ChoiceCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char* name;
    SupportLanguage support;
    std::vector<std::string> locales;
    SystemLanguage chosen;
    // GoogleTest finds this by argument-dependent lookup and prints the name on failure instead of
    // the raw bytes.
    friend void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
};

class SupportLanguageChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SupportLanguageChoice, ChoosesTheLanguageFromTheDeviceLocales) {
    EXPECT_EQ(GetParam().support.Choose(GetParam().locales), GetParam().chosen);
}

// Rows that use it hold their own copy, since ChoiceCase stores its settings by value.
const SupportLanguage Shipped(English, {English, Russian, German});

// Locales are tried in order: with uk_UA, ru_RU, en_US the first is not supported, so Russian wins
// before English is looked at.
INSTANTIATE_TEST_SUITE_P(
    SupportLanguageTest, SupportLanguageChoice,
    ::testing::Values(
        ChoiceCase{"SupportedDeviceLanguage", Shipped, {"ru_RU"}, Russian},
        ChoiceCase{"RegionDoesNotMatter", Shipped, {"de_CH"}, German},
        ChoiceCase{"UnsupportedLanguageGetsTheDefault", Shipped, {"fr_FR"}, English},
        ChoiceCase{"FirstSupportedPreferenceWins", Shipped, {"uk_UA", "ru_RU", "en_US"}, Russian},
        ChoiceCase{"OrderOfPreferenceCounts", Shipped, {"en_GB", "ru_RU"}, English},
        ChoiceCase{"NoLocalesGetsTheDefault", Shipped, {}, English},
        ChoiceCase{"UnreadableLocalesGetTheDefault", Shipped, {"C", ""}, English},
        ChoiceCase{"AnotherDefault", SupportLanguage(German, {Russian}), {"fr_FR"}, German},
        ChoiceCase{"DefaultLeftUnsetMeansEnglish", SupportLanguage(Unknown, {Russian}), {"fr_FR"}, English},
        ChoiceCase{"EmptySettingsGiveEveryoneEnglish", SupportLanguage(), {"ru_RU"}, English},
        ChoiceCase{"ChineseVariantMatchesPlainChinese", SupportLanguage(English, {Chinese}), {"zh_TW"}, Chinese},
        ChoiceCase{"ChineseVariantPreferredWhenListed", SupportLanguage(English, {Chinese, ChineseTraditional}),
                   {"zh-Hant"}, ChineseTraditional}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(SupportLanguageTest, AllIsTheListFollowedByTheDefault) {
    EXPECT_EQ(SupportLanguage(German, {Russian, English}).All(), (std::vector<SystemLanguage>{Russian, English, German}));
    EXPECT_EQ(SupportLanguage().All(), (std::vector<SystemLanguage>{English}));
}

}  // namespace
}  // namespace orvia::Localization
