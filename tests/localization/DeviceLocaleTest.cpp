/*
 * Checks how locale names are mapped to languages, and how a list set by a test replaces the one
 * the device reports. The mapping is a table of names and expected languages. The override is
 * state shared by the whole process, so it has to be cleared after use.
 */
#include "localization/DeviceLocale.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace orvia::Localization {
namespace {

struct LocaleCase {
    std::string locale;
    SystemLanguage language;
    // The quotes keep the empty locale visible in a failure message.
    friend void PrintTo(const LocaleCase& c, std::ostream* os) { *os << '"' << c.locale << '"'; }
};

class DeviceLocaleLanguageOf : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(DeviceLocaleLanguageOf, NamesTheLanguageOfALocale) {
    EXPECT_EQ(DeviceLocale::LanguageOf(GetParam().locale), GetParam().language) << GetParam().locale;
}

// Letter case and the kind of separator do not matter, and for most languages neither does the
// region: ru_UA is still Russian. Chinese is the exception, where zh_TW is Traditional and a bare
// zh is Simplified. A script outranks the region, so zh-Hans-HK is Simplified. Names with no known
// language give Unknown and not an error.
INSTANTIATE_TEST_SUITE_P(
    DeviceLocaleTest, DeviceLocaleLanguageOf,
    ::testing::Values(LocaleCase{"en", SystemLanguage::English}, LocaleCase{"en_US", SystemLanguage::English},
                      LocaleCase{"EN-gb", SystemLanguage::English}, LocaleCase{"ru_RU", SystemLanguage::Russian},
                      LocaleCase{"ru_UA", SystemLanguage::Russian}, LocaleCase{"uk_UA", SystemLanguage::Ukrainian},
                      LocaleCase{"de_AT", SystemLanguage::German}, LocaleCase{"de.UTF-8", SystemLanguage::German},
                      LocaleCase{"pt_BR", SystemLanguage::Portuguese}, LocaleCase{"nb_NO", SystemLanguage::Norwegian},
                      LocaleCase{"iw_IL", SystemLanguage::Hebrew}, LocaleCase{"sr-Latn-RS", SystemLanguage::SerboCroatian},
                      LocaleCase{"zh", SystemLanguage::ChineseSimplified},
                      LocaleCase{"zh_CN", SystemLanguage::ChineseSimplified},
                      LocaleCase{"zh_TW", SystemLanguage::ChineseTraditional},
                      LocaleCase{"zh-Hant", SystemLanguage::ChineseTraditional},
                      LocaleCase{"zh-Hans-HK", SystemLanguage::ChineseSimplified},
                      LocaleCase{"C", SystemLanguage::Unknown}, LocaleCase{"POSIX", SystemLanguage::Unknown},
                      LocaleCase{"", SystemLanguage::Unknown}, LocaleCase{"xx_YY", SystemLanguage::Unknown}));

TEST(DeviceLocaleTest, TheOverrideStandsInForTheDevice) {
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"de_DE", "en_US"});
    EXPECT_EQ(DeviceLocale::PreferredLocales(), (std::vector<std::string>{"de_DE", "en_US"}));
    // Left in place, the override would also answer for later tests in the same process.
    DeviceLocale::SetPreferredLocalesOverride(std::nullopt);
    // The device's own answer varies by machine; it is a list of locale names either way.
    for (const std::string& locale : DeviceLocale::PreferredLocales()) {
        // An empty list passes as well, since the loop then has nothing to check.
        EXPECT_FALSE(locale.empty());
    }
}

}  // namespace
}  // namespace orvia::Localization
