/*
 * Drives the content step from download to finished catalogue against a loopback server and checks
 * four traces of each run: the result, the local copy on disk, the catalogue in DataMap and the
 * analytics events. The tests spoil the server's file, its connection or the local copy, then load
 * again. Most of them begin with one good load, because the fallback needs a copy to fall back on.
 * LoadContent() of the fixture waits for the copy's write as well, so the file can be read as soon
 * as it returns.
 */
#include "content/ConfigLoader.h"

#include "content/DataMap.h"
#include "save/DataStorage.h"
#include "save/SaveManager.h"

#include "analytics/AnalyticsTestSupport.h"
#include "content/BundleTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::DemoContent;

// The content step against a copy of the demo's server tree (so that a test may spoil its
// "config.json"), with a fake analytics service that writes down the events.
class ConfigLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::copy(DemoContent::Get().Server(), serverRoot.Path(),
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(server.Start());
        // Built only once the server has started, since it is handed the server's address; a
        // failed start leaves SetUp before this line.
        app.emplace(&server);
        DataMap::Reset();
        AnalyticsCore::Analytics::RegisterProvider(
            std::make_shared<testing::FakeAnalyticsProvider>("journal", journal));
    }
    void TearDown() override {
        // Torn down in the reverse of SetUp: the catalogue first, then the app that uses the
        // server, then the server itself.
        DataMap::Reset();
        app.reset();
        server.Stop();
    }

    // The content step, and the write of the local copy it leaves behind: a read through the
    // save manager comes after the write, and a frame more runs what the write's end handed to
    // the main thread (its warning, when it failed).
    LoadResult LoadContent() {
        const LoadResult result = app->Await(ConfigLoader::LoadContent());
        const Task<std::optional<nlohmann::json>> settled = SaveManager::ReadJson<nlohmann::json>(LocalCopy());
        // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
        // returns void.
        EXPECT_TRUE(app->Finish(settled));
        (void)settled.Exception();
        app->App().StepFrames(1);
        return result;
    }

    std::filesystem::path LocalCopy() const { return DataStorage::ContentConfigPath(); }
    std::string ServerConfig() const { return testing::ReadText(serverRoot.Path() / "config.json"); }
    void SetServerConfig(const std::string& text) { testing::WriteText(serverRoot.Path() / "config.json", text); }

    // The configuration as the game stores it: parsed and written again.
    static std::string Stored(const std::string& text) {
        // Expected text goes through the same parser and writer as the game's, so the comparison
        // does not depend on how the server's file is laid out. A text that does not parse throws,
        // which fails the test instead of comparing against nothing.
        ConfigError error;
        const auto config = GameConfig::Parse(text, error);
        if (!config) {
            throw std::invalid_argument(error.ToString());
        }
        return config->ToJson();
    }

    // The loading flow's events; the failed downloads' own reports are left out.
    std::vector<std::string> Events() const {
        std::vector<std::string> names;
        for (const auto& call : journal) {
            // A refused or broken download adds "contentloaderror" entries, which would make the
            // exact event lists below depend on how the download failed. Tests that care about
            // those entries look in the journal directly.
            if (call.eventName != "contentloaderror") {
                names.push_back(call.eventName);
            }
        }
        return names;
    }

    std::vector<std::string> CategoryIds() const {
        std::vector<std::string> ids;
        for (const auto& category : DataMap::Data()) {
            ids.push_back(category->Id());
        }
        return ids;
    }

    testing::AnalyticsReset analyticsReset;
    // Filled by the provider registered in SetUp. A test clears it before a further load when it
    // wants Events() to cover that load alone.
    std::vector<testing::AnalyticsCall> journal;
    LogCapture log;
    testing::TempFolder serverRoot;
    // Takes its path from serverRoot, so it must be declared after it. Members are destroyed in
    // reverse order, which also ends the app before the server and the server before its folder.
    ContentServer server{serverRoot.Path()};
    std::optional<testing::ContentTestApp> app;
};

TEST_F(ConfigLoaderTest, TheServersConfigurationIsStoredAndTheCatalogueBuiltFromIt) {
    ASSERT_FALSE(std::filesystem::exists(LocalCopy()));
    EXPECT_EQ(LoadContent(), LoadResult::Success);

    // Stored as parsed: compact, known keys only, in their order.
    EXPECT_EQ(testing::ReadText(LocalCopy()), Stored(ServerConfig()));
    EXPECT_EQ(server.RequestCount("config.json"), 1u);
    ASSERT_FALSE(DataMap::Data().empty());
    EXPECT_EQ(DataMap::Data().front()->Id(), DataMap::AllCategoryName);
    // The catalogue lists only packs that are already out, so its total is compared with the
    // released levels of the demo and not with all of them.
    std::size_t released = 0;
    for (const auto& level : DemoContent::Get().Summary().Levels) {
        released += level.IsReleased ? 1 : 0;
    }
    std::size_t inPacks = 0;
    for (const auto& pack : DataMap::Packs()) {
        inPacks += pack.Levels.size();
    }
    EXPECT_EQ(inPacks, released);
    // The banner preload ran: the main screen's roulette is in the cache.
    ASSERT_FALSE(DataMap::Banners().empty());
    for (const auto& banner : DataMap::Banners()) {
        EXPECT_TRUE(std::filesystem::exists(banner->LocalDataPath())) << banner->Id();
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"remoteconfigloaded", "contentpreloadingstart"}));
    EXPECT_FALSE(log.Contains("Unable to load remote config"));

    // A later upload replaces the local copy.
    std::string changed = ServerConfig();
    // The offset is that of the key's opening quote, so the text put there has to end in a comma
    // to keep the document valid: {"CategoryOrder" turns into {"Unknown": 1, "CategoryOrder".
    const auto order = changed.find("\"CategoryOrder\"");
    ASSERT_NE(order, std::string::npos);
    changed.insert(order, "\"Unknown\": 1, ");
    SetServerConfig(changed);
    EXPECT_EQ(LoadContent(), LoadResult::Success);
    EXPECT_EQ(testing::ReadText(LocalCopy()), Stored(ServerConfig())) << "unknown keys are not kept";
}

TEST_F(ConfigLoaderTest, WithoutTheServerTheLocalCopyIsUsed) {
    ASSERT_EQ(LoadContent(), LoadResult::Success);
    const std::string local = testing::ReadText(LocalCopy());
    const std::vector<std::string> categories = CategoryIds();

    struct Case {
        const char* What;
        const char* Fault;  // empty: the server refuses connections
    };
    for (const Case c : {Case{"refused", ""}, Case{"server error", "500@config.json"},
                         Case{"missing", "404@config.json"}}) {
        SCOPED_TRACE(c.What);
        // Without the reset, the categories of the first load would still be in place and the
        // check below would pass even if the local copy were never read.
        DataMap::Reset();
        journal.clear();
        log.Clear();
        // An empty fault text selects the refused connection; the other two cases let the server
        // answer with an error status for this one file.
        if (*c.Fault) {
            std::string error;
            server.SetFaults({*ContentFaultRule::Parse(c.Fault, error)});
        } else {
            ASSERT_TRUE(server.SetRefusing(true));
        }
        EXPECT_EQ(LoadContent(), LoadResult::Success);
        EXPECT_EQ(CategoryIds(), categories);
        EXPECT_EQ(testing::ReadText(LocalCopy()), local);
        EXPECT_TRUE(log.Contains("Unable to load remote config. Load local..."));
        EXPECT_EQ(Events(), (std::vector<std::string>{"localconfigloaded", "contentpreloadingstart"}));
        // Both ways of failing are undone whichever one the case used, so the next case starts
        // from a server that answers.
        server.ClearFaults();
        ASSERT_TRUE(server.SetRefusing(false));
    }
}

TEST_F(ConfigLoaderTest, OfflineOnTheFirstRunIsALostConnection) {
    ASSERT_TRUE(server.SetRefusing(true));
    EXPECT_EQ(LoadContent(), LoadResult::ConnectionLost);
    EXPECT_TRUE(DataMap::Data().empty());
    EXPECT_FALSE(std::filesystem::exists(LocalCopy()));
    // The event for the local configuration is sent even though no copy exists. The preloading
    // event is missing because the flow ends before there is a catalogue.
    EXPECT_EQ(Events(), std::vector<std::string>{"localconfigloaded"});
}

struct MalformedCase {
    const char* What;
    const char* Document;
    const char* Key;  // as the log line names it
};

// Inherits the fixture's server, journal and helpers and adds the parameter, so each malformed
// document gets its own server tree and its own first load.
class ConfigLoaderMalformedTest : public ConfigLoaderTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(ConfigLoaderMalformedTest, AMalformedUploadIsRefusedAndTheGameGoesOnWithTheGoodLocalCopy) {
    ASSERT_EQ(LoadContent(), LoadResult::Success);
    const std::string good = testing::ReadText(LocalCopy());
    const auto categories = CategoryIds();
    journal.clear();
    log.Clear();

    SetServerConfig(GetParam().Document);
    // A refused upload still counts as success, because the good local copy takes over. The result
    // alone therefore cannot show the refusal, and the checks below look at the log and the
    // events.
    EXPECT_EQ(LoadContent(), LoadResult::Success);
    EXPECT_EQ(testing::ReadText(LocalCopy()), good) << "the local copy is byte for byte what it was";
    EXPECT_EQ(CategoryIds(), categories) << "the catalogue is the local copy's";
    // Prefix and key must stand in the same warning; two separate lines that each hold one of them
    // do not count.
    bool named = false;
    for (const std::string& line : log.Messages(spdlog::level::warn)) {
        named = named || (line.starts_with("[ConfigLoader]") && line.find(GetParam().Key) != std::string::npos);
    }
    EXPECT_TRUE(named) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(Events(), (std::vector<std::string>{"localconfigloaded", "contentpreloadingstart"}));
    // Searches the journal itself, since Events() filters this name out.
    EXPECT_TRUE(std::any_of(journal.begin(), journal.end(),
                            [](const auto& call) { return call.eventName == "contentloaderror"; }));

    // Without a copy on the device there is nothing to play on: the server is at fault.
    DataMap::Reset();
    std::filesystem::remove(LocalCopy());
    // The server did answer, so this is a content issue and not the lost connection that a refused
    // connection gives on a first run.
    EXPECT_EQ(LoadContent(), LoadResult::ContentIssue);
    EXPECT_TRUE(DataMap::Data().empty());
    EXPECT_FALSE(std::filesystem::exists(LocalCopy()));
}

// Each case pairs a document with the part of the warning that must name its fault. A key points
// at the exact element: in "city", "city" it is the second entry, "CategoryOrder[1]". The first
// field also becomes the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigLoaderMalformedTest,
    ::testing::Values(
        MalformedCase{"NotJson", R"({"CategoryOrder": ["city"], "Banners": [)", "not valid JSON"},
        MalformedCase{"NotAnObject", "[1, 2]", "must hold a JSON object"},
        MalformedCase{"MissingKey", R"({"CategoryOrder": [], "Banners": []})", "\"Packs\" is missing"},
        MalformedCase{"WrongType",
                      R"({"CategoryOrder": [], "Banners": [], "Packs": [{"Date": "2024-01-01", "Levels": [
                          {"Tags": "city", "PreviewPath": "p/a.jpg", "DataPath": "l/a", "Version": 1}]}]})",
                      "\"Packs[0].Levels[0].Tags\""},
        MalformedCase{"UnreadableDate", R"({"CategoryOrder": [], "Banners": [], "Packs": [{"Date": "soon", "Levels": []}]})",
                      "\"Packs[0].Date\""},
        MalformedCase{"RepeatedCategory", R"({"CategoryOrder": ["city", "city"], "Banners": [], "Packs": []})",
                      "\"CategoryOrder[1]\""},
        MalformedCase{"NestedTooDeep", R"({"CategoryOrder": [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]], "Banners": [], "Packs": []})",
                      "nested deeper"}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(ConfigLoaderTest, AnEmptyOrNullUploadLeavesTheLocalCopyInUse) {
    ASSERT_EQ(LoadContent(), LoadResult::Success);
    const std::string local = testing::ReadText(LocalCopy());
    // Empty, blank and null documents count as a download that brought no configuration. That is
    // why the event is the remote one here, while the malformed documents above lead to the local
    // event.
    for (const char* document : {"", "  \n", "null"}) {
        SCOPED_TRACE(document);
        journal.clear();
        SetServerConfig(document);
        EXPECT_EQ(LoadContent(), LoadResult::Success);
        EXPECT_EQ(testing::ReadText(LocalCopy()), local);
        EXPECT_EQ(Events(), (std::vector<std::string>{"remoteconfigloaded", "contentpreloadingstart"}));
    }
    // With nothing on the device either, there is no configuration to use.
    std::filesystem::remove(LocalCopy());
    // The server still serves "null", the last document of the loop. With no copy to stand in, the
    // result is a lost connection and not a content issue.
    EXPECT_EQ(LoadContent(), LoadResult::ConnectionLost);
}

TEST_F(ConfigLoaderTest, ACopyThatCannotBeWrittenIsAWarningAndTheServersCatalogueIsUsed) {
    // A folder in the copy's place fails every write of it, as a full or read-only disk does.
    std::filesystem::create_directories(LocalCopy());
    EXPECT_EQ(LoadContent(), LoadResult::Success);
    EXPECT_FALSE(DataMap::Data().empty());
    EXPECT_TRUE(log.Contains("[ConfigLoader] The local copy could not be written"))
        << ::testing::PrintToString(log.Messages());
    // The events are those of a normal remote load: the failed write changes neither the result
    // nor the path taken.
    EXPECT_EQ(Events(), (std::vector<std::string>{"remoteconfigloaded", "contentpreloadingstart"}));
    std::filesystem::remove_all(LocalCopy());
}

TEST_F(ConfigLoaderTest, ADamagedLocalCopyIsAContentIssueAndStaysForTheNextFetch) {
    // The first text breaks off in the middle of the JSON; the second is valid JSON without the
    // "Packs" key. Both must end in the same result.
    for (const char* damage : {"{\"CategoryOrder\": [", R"({"CategoryOrder": [], "Banners": []})"}) {
        SCOPED_TRACE(damage);
        // Written anew in each round, because the round before ended with a good copy from the
        // server.
        testing::WriteText(LocalCopy(), damage);
        ASSERT_TRUE(server.SetRefusing(true));
        log.Clear();
        EXPECT_EQ(LoadContent(), LoadResult::ContentIssue);
        // The loader reports the damaged file but neither deletes nor rewrites it; only a good
        // download replaces it.
        EXPECT_EQ(testing::ReadText(LocalCopy()), damage);
        EXPECT_TRUE(log.Contains("[ConfigLoader] The local copy"));
        // Back online, the server's copy replaces it.
        ASSERT_TRUE(server.SetRefusing(false));
        EXPECT_EQ(LoadContent(), LoadResult::Success);
        EXPECT_EQ(testing::ReadText(LocalCopy()), Stored(ServerConfig()));
    }
}

}  // namespace
}  // namespace orvia
