#include "content/ConfigLoader.h"
#include "content/DataMap.h"
#include "save/DataStorage.h"
#include "save/LevelProgressData.h"
#include "save/SaveManager.h"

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

// The whole data layer on generated content served over loopback: the content step (catalogue
// from the server, banners cached), one level made playable (bundle downloaded and opened), one
// find saved, then a second run offline that finds everything again on the device.
class DataLayerEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        DemoOptions options = testing::SmallDemoOptions(11);
        options.LevelCount = 4;
        DemoSummary summary;
        std::string error;
        ASSERT_TRUE(DemoGenerator::Generate(options, content.Path(), summary, error)) << error;
        levels = summary.Levels;
        ASSERT_TRUE(server.Start());
        app.emplace(&server);
        DataMap::Reset();
    }
    void TearDown() override {
        DataMap::Reset();
        app.reset();
        server.Stop();
    }

    static std::shared_ptr<Level> FindLevel(const std::string& name) {
        for (const auto& pack : DataMap::Packs()) {
            for (const auto& level : pack.Levels) {
                if (level->Name() == name) {
                    return level;
                }
            }
        }
        return nullptr;
    }

    static bool IsStarted(const std::shared_ptr<Level>& level) {
        const auto started = DataMap::StartedLevels();
        return std::find(started->begin(), started->end(), level) != started->end();
    }

    // Every file below the data folder, relative to it.
    static std::vector<std::string> DataFiles() {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(DataStorage::DataDirectory())) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().lexically_relative(DataStorage::DataDirectory()).generic_string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    testing::TempFolder content;
    std::vector<DemoLevelInfo> levels;
    LogCapture log;
    ContentServer server{content.Path()};
    std::optional<testing::ContentTestApp> app;
};

TEST_F(DataLayerEndToEndTest, FromTheServerToASavedFindAndBackOffline) {
    ASSERT_EQ(app->Await(ConfigLoader::LoadContent()), LoadResult::Success);
    // The local copy is written behind the flow; a read through the save manager comes after it.
    EXPECT_TRUE(app->Await(SaveManager::ReadJson<nlohmann::json>(DataStorage::ContentConfigPath())));
    for (const auto& banner : DataMap::Banners()) {
        EXPECT_TRUE(std::filesystem::exists(banner->LocalDataPath())) << banner->Id();
    }

    // A released level with a category, so that starting it shows in the started set.
    const auto info = std::find_if(levels.begin(), levels.end(),
                                   [](const DemoLevelInfo& l) { return l.IsReleased && !l.Tags.empty(); });
    ASSERT_NE(info, levels.end());
    std::shared_ptr<Level> level = FindLevel(info->Name);
    ASSERT_NE(level, nullptr);
    app->Await(level->Init());
    EXPECT_FALSE(level->Progress().IsInited());
    EXPECT_FALSE(IsStarted(level));

    std::vector<float> bar;
    ASSERT_EQ(app->Await(level->LoadResources([&](float value) { bar.push_back(value); })), LoadResult::Success);
    ASSERT_FALSE(bar.empty());
    EXPECT_FLOAT_EQ(bar.back(), 1.0f);
    EXPECT_TRUE(std::filesystem::exists(level->ContentLocalPath()));
    ASSERT_TRUE(level->Resources().IsLoaded());
    const std::vector<std::string> items = level->Resources().Data()->ItemIds();
    ASSERT_EQ(static_cast<int>(items.size()), info->ItemCount);
    EXPECT_TRUE(IsStarted(level));
    EXPECT_EQ(server.RequestCount("Android/*"), 1u);

    // One find: written by a worker, without the frame waiting for it.
    level->Progress().SetItem(items.front(), true);
    const auto progressFile = DataStorage::LevelProgressPath(level->Name());
    std::optional<LevelProgressData> saved;
    ASSERT_TRUE(app->Pump([&] {
        saved = SaveManager::Read<LevelProgressData>(progressFile, SaveManager::CorruptRecord::Fail);
        return saved && saved->Find(items.front()) && saved->Find(items.front())->IsFound;
    }));
    EXPECT_EQ(saved->Map.size(), items.size());

    // Next run, offline: the local copy builds the same catalogue, the level comes back started
    // with its find, and opens from the cache.
    level->Resources().Unload();
    level.reset();
    ASSERT_TRUE(server.SetRefusing(true));
    ASSERT_EQ(app->Await(ConfigLoader::LoadContent()), LoadResult::Success);
    EXPECT_TRUE(log.Contains("Unable to load remote config. Load local..."));
    level = FindLevel(info->Name);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(IsStarted(level));
    app->Await(level->Init());
    EXPECT_TRUE(level->Progress().Item(items.front()));
    EXPECT_EQ(level->Progress().FoundedCount(), 1);
    ASSERT_EQ(app->Await(level->LoadResources(nullptr)), LoadResult::Success);
    EXPECT_EQ(server.RequestCount("Android/*"), 1u) << "opened from the cache";
    level->Resources().Unload();

    // What stays on the device: the catalogue, the banners, the bundle and the progress, and no
    // half-written file.
    const std::vector<std::string> files = DataFiles();
    EXPECT_NE(std::find(files.begin(), files.end(), "Config.json"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Data/" + info->Name + ".bytes"), files.end());
    EXPECT_NE(std::find(files.begin(), files.end(), "Content/" + info->Name + ".bundle"), files.end());
    for (const std::string& file : files) {
        EXPECT_FALSE(DataStorage::IsTemporaryFileName(std::filesystem::path(file).filename().string())) << file;
    }
}

}  // namespace
}  // namespace orvia
