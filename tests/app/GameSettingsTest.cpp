/*
 * Pins down where a setting's value comes from: an override first, then settings.json, then the
 * built-in default. Apart from the check of the shipped file, the tests point the resources folder
 * at a temporary one, with or without a settings.json, and read the values back through the
 * getters. Loading happens on the first read or by an explicit Load, so the folder has to be set
 * before either. The captured log shows which values were refused and why.
 */
#include "app/GameSettings.h"

#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

// The settings and the resources folder are static state shared by the whole process, so each test
// begins with a reset and puts both back at its end.
class GameSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { GameSettings::Reset(); }

    void TearDown() override {
        GameSettings::Reset();
        // The temporary folder is deleted with the fixture right after this, so the path must not
        // stay behind for the next test.
        Paths::SetResourcesDir({});
    }

    // Serves the settings from a folder of the test's own with this text as settings.json.
    void UseFile(const std::string& text) {
        testing::WriteText(folder / "settings.json", text);
        Paths::SetResourcesDir(folder.Path());
    }

    // Only points at the folder and deletes nothing: a settings.json written there earlier in the
    // same test would still be found.
    void UseNoFile() { Paths::SetResourcesDir(folder.Path()); }

    bool LogHas(spdlog::level::level_enum level, const std::string& part) const {
        // Matches a part of the message, so a test can name the key and the reason without
        // repeating the whole wording.
        for (const std::string& message : log.Messages(level)) {
            if (message.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    testing::TempFolder folder;
    // Collects from the fixture's construction on, so messages pile up through a test unless it
    // clears them.
    LogCapture log;
};

TEST_F(GameSettingsTest, TheShippedFileNamesEverySettingAndHoldsNoKeys) {
    // No folder is set here, so this reads the real resources.
    ASSERT_TRUE(GameSettings::Load());
    EXPECT_TRUE(log.Messages(spdlog::level::warn).empty());
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty());

    const auto json = Resources::LoadJson(GameSettings::AssetName);
    ASSERT_TRUE(json);
    // A key added to the code must be added to the shipped file too. The opposite slip, a key in
    // the file that the code does not know, would log a warning and fail the check above.
    for (const std::string& key : GameSettings::KeyNames()) {
        EXPECT_TRUE(json->contains(key)) << "resources/settings.json lacks " << key;
    }
    // The published build fills these in; the repository carries none.
    for (const std::string& key : {GameSettings::AdsSdkKey(), GameSettings::AnalyticsAppId(),
                                   GameSettings::SessionTrackingApiKey(), GameSettings::SocialAppId(),
                                   GameSettings::AttributionApiKey()}) {
        EXPECT_EQ(key, "");
    }
    // Out of the box the game probes its own content server, not the internet.
    EXPECT_EQ(GameSettings::ContentUrl(), "http://127.0.0.1:8080/");
    EXPECT_EQ(GameSettings::FirstProbeUrl(), "http://127.0.0.1:8080/getconfig/pubvendors");
    EXPECT_EQ(GameSettings::SecondProbeUrl(), "http://127.0.0.1:8080/remote_config.json");
    EXPECT_EQ(GameSettings::ConsentRegionUrl(), "http://127.0.0.1:8080/getconfig/pubvendors");
    EXPECT_TRUE(GameSettings::IsDeviceNetworkCheck());
}

TEST_F(GameSettingsTest, AMissingOrUnreadableFileLeavesEveryDefaultAndNamesTheFile) {
    struct Case {
        const char* name;
        const char* text;  // null: no file at all
        const char* logged;
    };
    // The second text breaks off after the colon and does not parse. The third is valid JSON of
    // the wrong shape, so it gets a message of its own.
    const Case cases[] = {
        {"missing", nullptr, "not found"},
        {"not json", "{\"content_url\": ", "malformed"},
        {"not an object", "[\"content_url\"]", "must hold an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both steps keep the cases apart: the reset drops what the last case loaded, and the
        // cleared log keeps an older error from satisfying this case's check.
        GameSettings::Reset();
        log.Clear();
        if (c.text) {
            UseFile(c.text);
        } else {
            // Removing a file that is not there is no error, so this also works for the first
            // case, before anything has been written.
            std::filesystem::remove(folder / "settings.json");
            UseNoFile();
        }
        // A failed load still leaves the getters usable: they answer with the defaults.
        EXPECT_FALSE(GameSettings::Load());
        EXPECT_TRUE(LogHas(spdlog::level::err, c.logged));
        EXPECT_EQ(GameSettings::ContentUrl(), "http://127.0.0.1:8080/");
        EXPECT_EQ(GameSettings::FirstProbeUrl(), "http://127.0.0.1:8080/getconfig/pubvendors");
        EXPECT_EQ(GameSettings::PrivacyUrl(), "https://orvia.example/privacy");
        EXPECT_EQ(GameSettings::AdsSdkKey(), "");
        EXPECT_TRUE(GameSettings::IsDeviceNetworkCheck());
    }
}

TEST_F(GameSettingsTest, BadKeysAreNamedAndKeepTheirDefaultsWhileGoodOnesCount) {
    // Three values are bad in different ways: a scheme other than http, a number for a text, and a
    // text for a boolean. Two are good, and the last key is unknown. A bad value costs only its
    // own key, so the good ones after it still count.
    UseFile(R"({
        "content_url": "ftp://files.example/",
        "connectivity_first_probe_url": 7,
        "device_network_check": "no",
        "privacy_url": "https://studio.example/privacy",
        "ads_sdk_key": "publisher-key",
        "colour": "blue"
    })");
    // The first read loads the file by itself.
    EXPECT_EQ(GameSettings::PrivacyUrl(), "https://studio.example/privacy");
    EXPECT_EQ(GameSettings::AdsSdkKey(), "publisher-key");
    EXPECT_EQ(GameSettings::ContentUrl(), "http://127.0.0.1:8080/");
    EXPECT_EQ(GameSettings::FirstProbeUrl(), "http://127.0.0.1:8080/getconfig/pubvendors");
    EXPECT_TRUE(GameSettings::IsDeviceNetworkCheck());

    EXPECT_TRUE(LogHas(spdlog::level::err, "'content_url' is not an absolute http address"));
    EXPECT_TRUE(LogHas(spdlog::level::err, "'connectivity_first_probe_url' must be a text"));
    EXPECT_TRUE(LogHas(spdlog::level::err, "'device_network_check' must be true or false"));
    // An unknown key is only a warning, while a known key with a bad value is an error.
    EXPECT_TRUE(LogHas(spdlog::level::warn, "unknown key 'colour'"));
    EXPECT_TRUE(GameSettings::Load()) << "a file with bad keys still counts as read";
}

TEST_F(GameSettingsTest, OverridesWinOverTheFileAndSurviveAReload) {
    UseFile(R"({"content_url": "http://10.0.0.5:9000/", "store_url": "https://file.example/store",
               "device_network_check": true})");
    struct Case {
        const char* key;
        const char* value;
        bool isAccepted;
    };
    // The order matters for device_network_check: "off" is accepted first, then "perhaps" is
    // refused. The refusal must leave the earlier override in place, so the reading below is false
    // although the file says true. An override takes words such as "off", whereas the file needs a
    // real boolean.
    const Case cases[] = {
        {"store_url", "https://cli.example/store", true},
        {"device_network_check", "off", true},
        {"attribution_api_key", "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true},
        {"content_url", "not an address", false},
        {"device_network_check", "perhaps", false},
        {"no_such_setting", "x", false},
    };
    for (const Case& c : cases) {
        // The std::string in the middle is what makes the joining compile, as two plain character
        // pointers cannot be added.
        SCOPED_TRACE(c.key + std::string("=") + c.value);
        EXPECT_EQ(GameSettings::Override(c.key, c.value), c.isAccepted);
    }
    ASSERT_TRUE(GameSettings::Load());
    EXPECT_EQ(GameSettings::StoreUrl(), "https://cli.example/store");
    EXPECT_FALSE(GameSettings::IsDeviceNetworkCheck());
    EXPECT_EQ(GameSettings::AttributionApiKey(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    // The refused values changed nothing.
    EXPECT_EQ(GameSettings::ContentUrl(), "http://10.0.0.5:9000/");
    EXPECT_TRUE(LogHas(spdlog::level::err, "Unknown setting 'no_such_setting'"));

    GameSettings::Reset();
    // The resources folder is still set after the reset, so this read loads the same file again.
    EXPECT_EQ(GameSettings::StoreUrl(), "https://file.example/store") << "Reset drops the overrides";
}

TEST_F(GameSettingsTest, TheCommandLineFormSplitsAtTheFirstEqualsSign) {
    UseNoFile();
    EXPECT_TRUE(GameSettings::ApplyOverride("terms_url=https://x.example/terms?lang=en"));
    EXPECT_EQ(GameSettings::TermsUrl(), "https://x.example/terms?lang=en");
    EXPECT_TRUE(GameSettings::ApplyOverride("ads_sdk_key="));
    EXPECT_EQ(GameSettings::AdsSdkKey(), "");
    // No equals sign, no key before it, and nothing at all. An empty value, as just above, is
    // fine; an empty key is not.
    for (const char* bad : {"terms_url", "=https://x.example/", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(GameSettings::ApplyOverride(bad));
    }
    // The refused forms left the earlier override as it was.
    EXPECT_EQ(GameSettings::TermsUrl(), "https://x.example/terms?lang=en");
}

TEST_F(GameSettingsTest, AddressesWithoutASchemeLieOnTheContentServer) {
    UseNoFile();
    ASSERT_TRUE(GameSettings::Override("content_url", "http://192.168.1.20:8080"));
    EXPECT_EQ(GameSettings::ContentUrl(), "http://192.168.1.20:8080/") << "the final slash is added";
    struct Case {
        const char* address;
        const char* resolved;
    };
    // A leading slash makes no difference, so the join never doubles it. A mailto address has a
    // scheme without "//" and must pass untouched. An empty address stays empty and does not turn
    // into the content server's root.
    const Case cases[] = {
        {"getconfig/pubvendors", "http://192.168.1.20:8080/getconfig/pubvendors"},
        {"/getconfig/pubvendors", "http://192.168.1.20:8080/getconfig/pubvendors"},
        {"https://www.example.org/", "https://www.example.org/"},
        {"mailto:support@orvia.example", "mailto:support@orvia.example"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(GameSettings::ResolveAddress(c.address), c.resolved);
    }
    // The probes follow the content server wherever it is.
    EXPECT_EQ(GameSettings::SecondProbeUrl(), "http://192.168.1.20:8080/remote_config.json");
    // So do the house ads, unless they are given a server of their own.
    EXPECT_EQ(GameSettings::AdsServerUrl(), "http://192.168.1.20:8080/");
    ASSERT_TRUE(GameSettings::Override("ads_server_url", "house-ads"));
    // Two steps show here: the bare name is placed on the content server, then the final slash is
    // added as for the content address.
    EXPECT_EQ(GameSettings::AdsServerUrl(), "http://192.168.1.20:8080/house-ads/");
    ASSERT_TRUE(GameSettings::Override("ads_server_url", "https://ads.orvia.example"));
    EXPECT_EQ(GameSettings::AdsServerUrl(), "https://ads.orvia.example/");
}

TEST_F(GameSettingsTest, ThePartnersPageIsThePrivacyPageAtItsAppendix) {
    UseNoFile();
    EXPECT_EQ(GameSettings::AdvertisingPartnersUrl(), "https://orvia.example/privacy#appendixA");
    ASSERT_TRUE(GameSettings::Override("privacy_url", "https://studio.example/policy#top"));
    // The address had a fragment already. It is replaced, not added to: "#top" goes and
    // "#appendixA" takes its place.
    EXPECT_EQ(GameSettings::AdvertisingPartnersUrl(), "https://studio.example/policy#appendixA");
    ASSERT_TRUE(GameSettings::Override("privacy_url", ""));
    // Without a privacy page there is no partners page either, rather than a lone "#appendixA".
    EXPECT_EQ(GameSettings::AdvertisingPartnersUrl(), "");
}

TEST_F(GameSettingsTest, TypedReadsRefuseTheOtherKind) {
    UseNoFile();
    // A read of the wrong kind does not convert: it logs an error and returns the empty value of
    // the type asked for, "" or false.
    EXPECT_EQ(GameSettings::GetString("device_network_check"), "");
    EXPECT_FALSE(GameSettings::GetBool("store_url"));
    EXPECT_FALSE(GameSettings::GetBool("no_such_setting"));
    EXPECT_TRUE(LogHas(spdlog::level::err, "No text setting 'device_network_check'"));
    // The same key read as its own kind gives true, so the empty text above came from the refusal
    // and not from a missing setting.
    EXPECT_TRUE(GameSettings::GetBool("device_network_check"));
    EXPECT_EQ(GameSettings::GetString("support_address"), "support@orvia.example");
}

}  // namespace
}  // namespace orvia
