/*
 * Checks where the config values come from: built-in defaults before Init, the fetched JSON
 * document after it. Each online test first sets a service or a host endpoint, then awaits Init,
 * and only then reads the static getters. A table of getters lets two tests walk the same six
 * values, and its order is tied to the list of expected results.
 */
#include "app/ConfigManager.h"

#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "platform/HttpRemoteConfigService.h"
#include "platform/RemoteConfigTestSupport.h"
#include "save/SaveManager.h"
#include "save/SaveTestSupport.h"
#include "serve/ContentServer.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace orvia {
namespace {

class ConfigManagerTest : public testing::SaveFixture {};

// The common 64-bit result lets boolean and numeric getters share one table: true reads as 1 and
// false as 0.
struct Getter {
    const char* name;
    std::function<std::int64_t()> read;
    std::int64_t defaultValue;
};

// The order is part of the contract, because the test of served values matches its expected list
// by index. A getter added here needs an entry at the same place there.
const std::vector<Getter>& Getters() {
    static const std::vector<Getter> getters{
        {"StartHints", [] { return ConfigManager::StartHints(); }, 3},
        {"PromoHintInterval", [] { return ConfigManager::PromoHintInterval(); }, 20},
        {"IsPromoHintEnabled", [] { return ConfigManager::IsPromoHintEnabled(); }, 1},
        {"InterstitialDelay", [] { return ConfigManager::InterstitialDelay(); }, 300},
        {"InterstitialStartLevel", [] { return ConfigManager::InterstitialStartLevel(); }, 1},
        {"InterstitialEndLevel", [] { return ConfigManager::InterstitialEndLevel(); }, 0},
    };
    return getters;
}

TEST_F(ConfigManagerTest, BeforeInitEveryReadGivesTheDefaultAndWarns) {
    // A cache from an earlier online run is not used unless Init runs.
    FirebaseConfig::ConfigData cached;
    // Differs from the default of 3, so a read that picked up the cache would be noticed.
    cached.StartHints = 11;
    SaveManager::Save(root / "config.bin", cached);

    for (const auto& getter : Getters()) {
        SCOPED_TRACE(getter.name);
        // Cleared for each getter, so the count of one warning belongs to this read alone.
        log->Clear();
        EXPECT_EQ(getter.read(), getter.defaultValue);
        const auto warnings = log->Messages(spdlog::level::warn);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("Firebase config not inited"), std::string::npos);
    }
    EXPECT_EQ(ConfigManager::PremiumHintReward, 2);
    EXPECT_FALSE(ConfigManager::FirebaseConfig().IsInited());
}

TEST_F(ConfigManagerTest, AfterInitTheServersValuesAreServed) {
    testing::FakeRemoteConfigServer server;
    // Every value differs from its default, so none can pass by falling back: start_hints goes
    // from 3 to 8 and the promo flag from 1 to 0. The end level is sent as a JSON true and must
    // read as 1, which covers a boolean given for a numeric value.
    server.document = R"({"start_hints": 8, "promo_hint_interval": 15, "is_promo_hint_enabled": false,
        "interstitial_delay": 45, "interstitial_start_level": 2, "interstitial_end_level": true})";
    ConfigManager::SetRemoteConfigService(std::make_shared<HttpRemoteConfigService>("http://x", server.Function()));
    Await(ConfigManager::Init());

    // Drops whatever was logged up to the end of Init, so the check for no warnings speaks for the
    // reads only.
    log->Clear();
    const std::vector<std::int64_t> expected{8, 15, 0, 45, 2, 1};
    for (std::size_t i = 0; i < Getters().size(); ++i) {
        EXPECT_EQ(Getters()[i].read(), expected[i]) << Getters()[i].name;
    }
    EXPECT_TRUE(log->Messages(spdlog::level::warn).empty());
}

TEST_F(ConfigManagerTest, AServiceSetAfterFirstUseIsStillTheOneInitUses) {
    EXPECT_EQ(ConfigManager::StartHints(), 3);  // the instance exists now
    testing::FakeRemoteConfigServer server;
    server.document = R"({"start_hints": 2})";
    ConfigManager::SetRemoteConfigService(std::make_shared<HttpRemoteConfigService>("http://x", server.Function()));
    Await(ConfigManager::Init());
    EXPECT_EQ(ConfigManager::StartHints(), 2);
}

TEST_F(ConfigManagerTest, WithoutAServiceInitReadsTheDocumentBesideTheContent) {
    testing::TempFolder content;
    testing::WriteText(content.Path() / "game" / "remote_config.json", R"({"start_hints": 9})");
    ContentServer server(content.Path());
    ASSERT_TRUE(server.Start(0));
    // Locals are destroyed in reverse order, so this undoes the static settings while the server
    // and its folder still exist, however the test body is left.
    struct Restore {
        ~Restore() {
            ConfigManager::Unload();
            RemoteLoadManager::SetRemoteService(nullptr);
            WebSpacesService::SetHostEndpoint("");
        }
    } restore;
    // The content lies below a folder of the server, as on a CDN.
    WebSpacesService::SetHostEndpoint(server.BaseUrl() + "game");
    RemoteLoadManager::SetRemoteService(nullptr);

    Await(ConfigManager::Init());
    // The default would be 3, so 9 can come only from the document; the request count then shows
    // it was fetched exactly once.
    EXPECT_EQ(ConfigManager::StartHints(), 9);
    EXPECT_EQ(server.RequestCount("game/remote_config.json"), 1u);
}

}  // namespace
}  // namespace orvia
