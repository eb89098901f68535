/*
 * Runs ConfigManager::Init against a fake server and a cache file on disk and checks which values
 * win. The cached values hold while the fetch runs. A successful fetch replaces them with the
 * defaults overlaid by the server's values and saves the result; a failed one leaves the cached
 * values, or the defaults if there is no readable cache. A value of the wrong type gives way to
 * its default, while a number out of range is held to the nearest limit.
 */
#include "app/FirebaseConfig.h"

#include "app/ConfigManager.h"
#include "platform/HttpRemoteConfigService.h"
#include "platform/RemoteConfigTestSupport.h"
#include "save/SaveManager.h"
#include "save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvia {
namespace {

namespace fs = std::filesystem;
using ConfigData = FirebaseConfig::ConfigData;

// These values can be told from the defaults, for example 9 start hints against 3 and an
// interstitial delay of 600 against 300.
ConfigData Cached() {
    ConfigData data;
    data.StartHints = 9;
    data.PromoHintInterval = 45;
    data.IsPromoHintEnabled = false;
    data.InterstitialDelay = 600;
    data.InterstitialStartLevel = 4;
    data.InterstitialEndLevel = true;
    return data;
}

class FirebaseConfigTest : public testing::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // The service fetches through the fake's function, so a test chooses the answer by setting
        // server.document before Init.
        service = std::make_shared<HttpRemoteConfigService>("http://content.test", server.Function());
        ConfigManager::SetRemoteConfigService(service);
    }

    FirebaseConfig& Config() { return ConfigManager::FirebaseConfig(); }
    fs::path CachePath() { return root / "config.bin"; }
    void WriteCache(const ConfigData& data) { SaveManager::Save(CachePath(), data); }
    // The cache as the next read sees it: behind the save that Init started without waiting.
    std::optional<ConfigData> CacheOnDisk() { return Await(SaveManager::ReadAsync<ConfigData>(CachePath())); }

    // Runs Init to its end; its failure, if any.
    std::exception_ptr RunInit() {
        const Task<> init = ConfigManager::Init();
        if (!Finish(init)) {
            return nullptr;
        }
        return init.Exception();
    }

    // Meant for documents that Init must accept; a failure is reported with the document's text.
    // Each call is a whole Init, so in a loop the values of the previous document are still around
    // when the next one is read, and must not show through.
    ConfigData Parsed(const std::string& document) {
        server.document = document;
        const auto error = RunInit();
        EXPECT_EQ(error, nullptr) << document;
        return Config().Data();
    }

    testing::FakeRemoteConfigServer server;
    std::shared_ptr<HttpRemoteConfigService> service;
};

TEST_F(FirebaseConfigTest, TheCacheLiesDirectlyInTheDataFolder) {
    EXPECT_EQ(Config().ConfigPath(), root.string() + "/config.bin");
}

TEST_F(FirebaseConfigTest, ServerValuesStartFromTheDefaultsNotFromTheCache) {
    // The cache holds 9 hints and a delay of 600. Neither may survive: the result is the server's
    // 120 on top of plain defaults, in memory and on disk.
    WriteCache(Cached());
    const ConfigData data = Parsed(R"({"interstitial_delay": 120})");
    ConfigData expected;
    expected.InterstitialDelay = 120;
    EXPECT_EQ(data, expected);
    EXPECT_EQ(CacheOnDisk(), expected);
    // One download per Init: the fetch-and-activate after the forced fetch uses the fresh values.
    EXPECT_EQ(server.Calls(), 1);
}

TEST_F(FirebaseConfigTest, EveryKeyIsReadInTheFormsServicesDeliver) {
    // Numbers and booleans may also arrive as strings, and spaces around a number do not matter: "
    // 90 " reads as 90. A key the config does not know has no effect on the result.
    const ConfigData data = Parsed(R"({"start_hints": "5", "promo_hint_interval": 30,
        "is_promo_hint_enabled": "false", "interstitial_delay": " 90 ", "interstitial_start_level": 3,
        "interstitial_end_level": true, "unknown_key": 1})");
    ConfigData expected;
    expected.StartHints = 5;
    expected.PromoHintInterval = 30;
    expected.IsPromoHintEnabled = false;
    expected.InterstitialDelay = 90;
    expected.InterstitialStartLevel = 3;
    expected.InterstitialEndLevel = true;
    EXPECT_EQ(data, expected);
}

TEST_F(FirebaseConfigTest, ValuesThatDoNotReadAsTheirTypeKeepTheDefaults) {
    // Nothing is converted halfway: 3.5 is not rounded, true is not taken as 1, 2 is not a
    // boolean, and "1e3" is not read as 1000.
    const std::vector<std::string> documents{
        R"({"start_hints": "abc"})",         R"({"start_hints": 3.5})",
        R"({"start_hints": ""})",            R"({"start_hints": true})",
        R"({"start_hints": null})",          R"({"start_hints": {"value": 5}})",
        R"({"is_promo_hint_enabled": "maybe"})", R"({"is_promo_hint_enabled": 2})",
        R"({"interstitial_end_level": "later"})", R"({"interstitial_delay": "1e3"})",
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document);
        // Cleared for each document, so the count below proves one warning per bad value and not a
        // sum over the loop.
        log->Clear();
        EXPECT_EQ(Parsed(document), ConfigData{});
        EXPECT_EQ(log->Messages(spdlog::level::warn).size(), 1u);
    }
}

TEST_F(FirebaseConfigTest, StartHintsBeyondThirtyTwoBitsKeepTheLowBitsWithinTheSaneRange) {
    // The low 32 bits are taken first, then the range is applied. 4294967299 is 2^32 + 3 and gives
    // 3; 4294967297 gives 1, which cannot be mistaken for the default of 3. 2147483648 becomes the
    // lowest negative 32-bit number and 9223372036854775807 becomes -1, so both end at 0.
    const std::vector<std::pair<std::string, std::int32_t>> cases{
        {"4294967299", 3},
        {"\"4294967297\"", 1},
        {"-1", 0},
        {"2147483648", 0},
        {"9223372036854775807", 0},
        {"18446744073709551615", 3},  // not a 64-bit integer at all: the default
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(Parsed(R"({"start_hints": )" + value + "}").StartHints, expected);
    }
}

TEST_F(FirebaseConfigTest, ValuesOutsideTheirSaneRangeAreHeldToItWithAWarning) {
    struct Case {
        std::string Document;
        // A pointer to the member lets one loop check a different field in each case.
        std::int32_t ConfigData::*Field;
        std::int32_t Expected;
    };
    const std::vector<Case> cases{
        {R"({"start_hints": -100})", &ConfigData::StartHints, 0},
        {R"({"start_hints": 1000000})", &ConfigData::StartHints, FirebaseConfig::MaxStartHints},
        {R"({"promo_hint_interval": -5})", &ConfigData::PromoHintInterval, 0},
        {R"({"promo_hint_interval": 2000000000})", &ConfigData::PromoHintInterval, FirebaseConfig::MaxSeconds},
        {R"({"interstitial_delay": -1})", &ConfigData::InterstitialDelay, 0},
        {R"({"interstitial_delay": 99999999})", &ConfigData::InterstitialDelay, FirebaseConfig::MaxSeconds},
        {R"({"interstitial_start_level": -3})", &ConfigData::InterstitialStartLevel, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Document);
        log->Clear();
        EXPECT_EQ(Parsed(c.Document).*c.Field, c.Expected);
        EXPECT_EQ(log->Messages(spdlog::level::warn).size(), 1u) << ::testing::PrintToString(log->Messages());
    }
    // The values in range stay as they are.
    EXPECT_EQ(Parsed(R"({"start_hints": 0, "interstitial_delay": 86400})").InterstitialDelay, 86400);

    // A cache that holds such values (written by hand, or by an older version) is held alike.
    ConfigData hostile = Cached();
    hostile.StartHints = -100;
    WriteCache(hostile);
    // With the fetch failing, the cached values stay in force, so the 0 below comes from limiting
    // the cached -100 and not from a server value.
    server.document = std::nullopt;
    ASSERT_NE(RunInit(), nullptr);
    EXPECT_EQ(ConfigManager::StartHints(), 0);
}

TEST_F(FirebaseConfigTest, ACacheThatCannotBeReadLeavesTheDefaultsAndIsNoFailureOfItsOwn) {
    // A directory with something in it stands where the cache file belongs, so the path exists but
    // cannot be read as a file. Init must still succeed with the server's 5 and only mention the
    // file in the log.
    fs::create_directories(CachePath() / "x");
    server.document = R"({"start_hints": 5})";
    EXPECT_EQ(RunInit(), nullptr);
    EXPECT_EQ(ConfigManager::StartHints(), 5);
    EXPECT_TRUE(log->Contains("config.bin"));
}

TEST_F(FirebaseConfigTest, AFailedFetchFailsInitAndLeavesTheCachedValues) {
    WriteCache(Cached());
    server.document = std::nullopt;
    const auto error = RunInit();
    ASSERT_NE(error, nullptr);
    EXPECT_THROW(std::rethrow_exception(error), RemoteConfigException);
    // Cleared so that only messages caused by reading the values count below: after a failed Init
    // the config must still pass as inited.
    log->Clear();
    EXPECT_EQ(Config().Data(), Cached());
    EXPECT_EQ(ConfigManager::StartHints(), 9);
    EXPECT_FALSE(log->Contains("not inited"));
    EXPECT_EQ(CacheOnDisk(), Cached());  // nothing was written over it
}

TEST_F(FirebaseConfigTest, AFailedFetchWithoutACacheLeavesTheDefaults) {
    server.document = "this is not JSON";
    ASSERT_NE(RunInit(), nullptr);
    // The config counts as inited even though Init failed, and no cache file is written, so the
    // next start does not find defaults saved as if they had come from the server.
    EXPECT_TRUE(Config().IsInited());
    EXPECT_EQ(Config().Data(), ConfigData{});
    EXPECT_FALSE(fs::exists(CachePath()));
}

TEST_F(FirebaseConfigTest, TheCachedValuesHoldWhileTheFetchRuns) {
    WriteCache(Cached());
    server.isHolding = true;
    server.document = R"({"start_hints": 1})";
    const Task<> init = ConfigManager::Init();
    // Waits until the request has reached the server and is held there; from then on the values in
    // force can only be the cached ones.
    ASSERT_TRUE(loop->Settle([&] { return server.held.has_value(); }));
    EXPECT_EQ(ConfigManager::StartHints(), 9);
    EXPECT_EQ(ConfigManager::InterstitialDelay(), 600);

    server.Answer();
    Await(init);
    EXPECT_EQ(ConfigManager::StartHints(), 1);
    // The answer does not name the delay, so it falls back to the default of 300; the cached 600
    // must not carry over.
    EXPECT_EQ(ConfigManager::InterstitialDelay(), 300);
}

TEST_F(FirebaseConfigTest, ADamagedCacheIsSetAsideAndTheDefaultsHold) {
    WriteBytes(CachePath(), "\x82\xa4Type\xaa");
    // Without server values, the result shows what the damaged cache alone leads to.
    server.document = std::nullopt;
    ASSERT_NE(RunInit(), nullptr);
    EXPECT_EQ(Config().Data(), ConfigData{});
    EXPECT_TRUE(fs::exists(root / "config.bin.corrupt"));
    EXPECT_TRUE(log->Contains("config.bin"));
}

TEST_F(FirebaseConfigTest, EveryInitAsksTheServerAgain) {
    EXPECT_EQ(Parsed(R"({"start_hints": 4})").StartHints, 4);
    EXPECT_EQ(Parsed(R"({"start_hints": 7})").StartHints, 7);
    // Two Inits make two requests: values fetched a moment ago are not reused, and the cache ends
    // up with the later 7.
    EXPECT_EQ(server.Calls(), 2);
    EXPECT_EQ(CacheOnDisk()->StartHints, 7);
}

TEST_F(FirebaseConfigTest, InitWithoutAServiceFails) {
    // Unload takes away the service that SetUp installed, so Init has nothing to fetch from.
    // Reading the data afterwards must still give the defaults.
    ConfigManager::Unload();
    ASSERT_NE(RunInit(), nullptr);
    EXPECT_EQ(Config().Data(), ConfigData{});
}

}  // namespace
}  // namespace orvia
