/*
 * Checks how the localization settings are read from their asset and how the current language is
 * chosen, changed and announced. Some tests write a settings file into a temporary folder and
 * point the resources there, others set an instance directly or use the shipped asset. The
 * settings, the listeners, the device locale override and the resources folder are all static, so
 * they are reset around each test.
 */
#include "localization/Settings.h"

#include "engine/io/Paths.h"
#include "localization/DeviceLocale.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <vector>

namespace orvia::Localization {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    // Resetting on both sides protects a test from what ran before it, and later suites from what
    // it leaves behind.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset() {
        Settings::Unload();
        Settings::ResetChangeLanguage();
        DeviceLocale::SetPreferredLocalesOverride(std::nullopt);
        Paths::SetResourcesDir({});
    }

    // Call this before anything asks for the instance: once loaded, the settings are kept and a
    // new file would not be read.
    void UseResources(const std::string& settingsJson) {
        testing::WriteText(_folder / "Localization/Settings.json", settingsJson);
        Paths::SetResourcesDir(_folder.Path());
    }

    // Destroyed after TearDown has run, so the resources no longer point at the folder when it
    // goes away.
    testing::TempFolder _folder;
};

TEST_F(SettingsTest, ReadsTheAsset) {
    // The default, German, is deliberately absent from the list: the two values are read
    // independently of each other.
    UseResources(R"({"googleSpreadsheetId": "sheet-1", "sheetId": "42",
                     "supportLanguage": {"defaultLanguage": "German", "languageList": ["Russian", "English"]}})");
    const Settings& settings = Settings::Instance();
    EXPECT_EQ(settings.GoogleSpreadsheetId(), "sheet-1");
    EXPECT_EQ(settings.SheetId(), "42");
    EXPECT_EQ(settings.SupportLanguage().Default(), SystemLanguage::German);
    EXPECT_EQ(settings.SupportLanguage().List(),
              (std::vector<SystemLanguage>{SystemLanguage::Russian, SystemLanguage::English}));
    // The same address means that the second call returned the kept instance and did not load
    // again.
    EXPECT_EQ(&Settings::Instance(), &settings);
}

TEST_F(SettingsTest, MissingAssetGivesEnglishOnlyWithAnError) {
    Paths::SetResourcesDir(_folder.Path());
    // The capture has to exist before the first Instance call, because that call loads the asset
    // and logs the error.
    LogCapture log;
    EXPECT_EQ(Settings::Instance().SupportLanguage().Default(), SystemLanguage::English);
    EXPECT_TRUE(Settings::Instance().SupportLanguage().List().empty());
    EXPECT_TRUE(log.Contains("Localization settings not found"));

    // The language list is empty, so a Russian device matches nothing and the default, English, is
    // used.
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"ru_RU"});
    EXPECT_EQ(Settings::Language(), SystemLanguage::English);
}

TEST_F(SettingsTest, BadValuesAreLoggedAndLeftAtTheirDefaults) {
    // Four bad values: a number where sheetId needs text, an unknown default, and an unknown name
    // and a number at list positions 1 and 2. The bad list entries are dropped one by one, so
    // Russian at position 0 survives.
    UseResources(R"({"sheetId": 7,
                     "supportLanguage": {"defaultLanguage": "Elvish", "languageList": ["Russian", "Dwarvish", 3]}})");
    LogCapture log;
    const Settings& settings = Settings::Instance();
    EXPECT_EQ(settings.SheetId(), "");
    EXPECT_EQ(settings.SupportLanguage().Default(), SystemLanguage::English);
    EXPECT_EQ(settings.SupportLanguage().List(), (std::vector<SystemLanguage>{SystemLanguage::Russian}));
    EXPECT_TRUE(log.Contains("Localization/Settings: supportLanguage.defaultLanguage is \"Elvish\""));
    EXPECT_TRUE(log.Contains("Localization/Settings: supportLanguage.languageList[1] is \"Dwarvish\""));
    EXPECT_TRUE(log.Contains("Localization/Settings: supportLanguage.languageList[2] is 3"));
    EXPECT_TRUE(log.Contains("Localization/Settings: sheetId should be a text"));
}

TEST_F(SettingsTest, LanguageIsChosenFromTheDeviceOnceAndKept) {
    UseResources(R"({"supportLanguage": {"defaultLanguage": "English", "languageList": ["English", "Russian"]}})");
    // The device's order of preference decides, not the order of the list: Russian wins although
    // the list names English first.
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"ru_RU", "en_US"});
    EXPECT_EQ(Settings::Language(), SystemLanguage::Russian);
    // The language was settled by the first call, so a later change of the device locale has no
    // effect.
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"en_US"});
    EXPECT_EQ(Settings::Language(), SystemLanguage::Russian);
}

TEST_F(SettingsTest, ChangeLanguageIsRaisedOnlyForAnotherLanguage) {
    // Default settings are put in place so that no asset has to be read.
    Settings::SetInstance(Settings());
    std::vector<SystemLanguage> raised;
    Settings::ChangeLanguage().Subscribe([&](SystemLanguage language) { raised.push_back(language); });

    Settings::SetLanguage(SystemLanguage::German);
    Settings::SetLanguage(SystemLanguage::German);
    Settings::SetLanguage(SystemLanguage::English);
    // Three calls, two events: the second German changes nothing and stays silent.
    EXPECT_EQ(raised, (std::vector<SystemLanguage>{SystemLanguage::German, SystemLanguage::English}));
    EXPECT_EQ(Settings::Language(), SystemLanguage::English);

    // Removes the listener. The next change still takes effect, but the list stays at two entries.
    Settings::ResetChangeLanguage();
    Settings::SetLanguage(SystemLanguage::Russian);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_EQ(Settings::Language(), SystemLanguage::Russian);
}

TEST_F(SettingsTest, SettingUnknownChoosesFromTheDeviceAgain) {
    Settings::SetInstance(Settings(nlohmann::json::parse(
        R"({"supportLanguage": {"defaultLanguage": "English", "languageList": ["German"]}})")));
    Settings::SetLanguage(SystemLanguage::Russian);
    DeviceLocale::SetPreferredLocalesOverride(std::vector<std::string>{"de_DE"});
    // Unknown is not a language to show: it discards the explicit Russian, and the next read
    // matches de_DE against the list. The default is English, so German can only have come from
    // the device.
    Settings::SetLanguage(SystemLanguage::Unknown);
    EXPECT_EQ(Settings::Language(), SystemLanguage::German);
}

TEST_F(SettingsTest, TheShippedAssetSupportsTheShippedLanguages) {
    // The reset in SetUp cleared the resources folder, so this reads the asset that ships with the
    // game.
    const Settings& settings = Settings::Instance();
    EXPECT_EQ(settings.SupportLanguage().Default(), SystemLanguage::English);
    EXPECT_EQ(settings.SupportLanguage().List(),
              (std::vector<SystemLanguage>{SystemLanguage::English, SystemLanguage::Russian, SystemLanguage::German}));
    EXPECT_EQ(Settings::FilePath().filename(), "Localization.csv");
}

}  // namespace
}  // namespace orvia::Localization
