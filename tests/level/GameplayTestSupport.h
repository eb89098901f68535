#pragma once

// A level opened for real, shared by the tests of the rules and of the level screen: a bundle
// written into the content cache, loaded through Level::LoadResources, with the element pool,
// the player's hints, a journal of analytics events and the haptics recorded.

#include "analytics/Analytics.h"
#include "analytics/AnalyticsParams.h"
#include "app/ConfigManager.h"
#include "content/BundleTestSupport.h"
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "engine/render/Canvas.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "level/GameView.h"
#include "level/HiddenListItem.h"
#include "save/DataStorage.h"
#include "save/PlayerData.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SoundStorage.h"
#include "support/FakeHaptics.h"
#include "support/JournalAnalytics.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "ui/Pool.h"
#include "ui/Vibration.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvia::test {

// One item of a test picture: its id and the picture pixel its centre is on (y down).
struct PictureItem {
    std::string id;
    Vec2 centre;
};

// The picture of the test level, 1000 x 1400, and twelve items of 64 x 64 spread over it.
inline std::vector<PictureItem> TwelveItems() {
    return {{"lamp", {150.0f, 200.0f}},   {"cat", {500.0f, 200.0f}},    {"kettle", {850.0f, 200.0f}},
            {"book", {150.0f, 500.0f}},   {"violin", {500.0f, 500.0f}}, {"apple", {850.0f, 500.0f}},
            {"key", {150.0f, 800.0f}},    {"clock", {500.0f, 800.0f}},  {"shoe", {850.0f, 800.0f}},
            {"cup", {150.0f, 1100.0f}},   {"hat", {500.0f, 1100.0f}},   {"bell", {850.0f, 1100.0f}}};
}

inline constexpr int PictureWidth = 1000;
inline constexpr int PictureHeight = 1400;
inline constexpr int ItemSize = 64;

// A fresh data folder and resources folder, the headless application, the element pool with the
// level screen's templates, the player's data with `hints` hints, analytics and haptics that
// record, and a plain level "meadow" whose bundle lies in the content cache.
class OpenedLevelFixture : public ::testing::Test {
protected:
    // `width` x `height`: the window the level screen is shown in.
    explicit OpenedLevelFixture(std::vector<PictureItem> items = TwelveItems(), int width = 540, int height = 960)
        : _items(std::move(items)) {
        testing::WriteText(resources / "UI/Pool.json", R"({ "_objects": [
            { "Element": "HiddenListItem", "PrePoolCount": 0 },
            { "Element": "HiddenLevelItem", "PrePoolCount": 0 },
            { "Element": "VanishedLevelItem", "PrePoolCount": 0 },
            { "Element": "MaskLevelItem", "PrePoolCount": 0 },
            { "Element": "ErrorObject", "PrePoolCount": 0 },
            { "Element": "Blocker", "PrePoolCount": 0 },
            { "Element": "LoadingBlocker", "PrePoolCount": 0 }
        ] })");
        Forget();
        Paths::SetResourcesDir(resources.Path());
        Paths::SetDataDir(data.Path());
        DataStorage::SetDataDirectory(data.Path());
        app.emplace(width, height);
        Pool::Reset();
        Pool::RegisterTemplate<HiddenListItem>(HiddenListItem::TemplateName, &HiddenListItem::Build);
        GameView::RegisterPoolTemplates();
        Pool::Init();
        AnalyticsCore::Analytics::Reset();
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<JournalAnalytics>(journal));
        haptics = std::make_shared<FakeHaptics::Record>();
        Vibration::Reset();
        Vibration::SetHaptics(FakeHaptics::Install(haptics));
        Finish(PlayerData::Init());
    }

    ~OpenedLevelFixture() override {
        level.reset();
        other.reset();
        DataMap::Reset();
        Vibration::Reset();
        AnalyticsCore::Analytics::Reset();
        Pool::Reset();
        app.reset();
        Forget();
        Paths::SetResourcesDir({});
        Paths::SetDataDir({});
    }

    static void Forget() {
        SoundStorage::Unload();
        PreferenceStore::Unload();
        PlayerGlobalSettings::Unload();
        PlayerData::Unload();
        ConfigManager::Unload();
    }

    // Steps frames, letting the workers run between them, until `done` holds. The real-time bound
    // only keeps a broken test from hanging.
    bool Pump(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            app->StepFrames(1);
            std::this_thread::yield();
        }
        return true;
    }

    template <typename T>
    bool Finish(const Task<T>& task) {
        const bool finished = Pump([&task] { return task.IsCompleted(); });
        EXPECT_TRUE(finished) << "the task did not finish";
        return finished;
    }

    // Writes the bundle and loads the level (its progress is created with every item unfound),
    // then marks `found` found. The catalogue counts it and one more level as started.
    void LoadLevel(const std::vector<std::string>& found = {}) {
        level = std::make_shared<Level>(LevelConfig{{"nature"}, "Previews/meadow.jpg", "Bundles/meadow.bundle", 1},
                                        *GameConfig::ParseDate("2026-01-01"));
        other = std::make_shared<Level>(LevelConfig{{"nature"}, "Previews/harbour.jpg", "Bundles/harbour.bundle", 1},
                                        *GameConfig::ParseDate("2026-01-01"));
        WriteBundle(level->ContentLocalPath());
        const Task<LoadResult> loading = level->LoadResources({});
        ASSERT_TRUE(Finish(loading));
        ASSERT_EQ(loading.Result(), LoadResult::Success);
        for (const std::string& id : found) {
            level->Progress().SetItem(id, true);
        }
        DataMap::SetStartedLevels({level, other});
    }

    std::vector<std::string> ItemIds() const {
        std::vector<std::string> ids;
        for (const PictureItem& item : _items) {
            ids.push_back(item.id);
        }
        return ids;
    }

    // The ids not in `found`, in data order.
    std::vector<std::string> IdsWithout(const std::vector<std::string>& found) const {
        std::vector<std::string> ids;
        for (const PictureItem& item : _items) {
            if (std::find(found.begin(), found.end(), item.id) == found.end()) {
                ids.push_back(item.id);
            }
        }
        return ids;
    }

    static Vec2 ScreenCenter(const Node* node) {
        EXPECT_NE(node, nullptr);
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }

    testing::TempFolder resources;
    testing::TempFolder data;
    std::optional<TestApplication> app;
    std::vector<std::string> journal;
    std::shared_ptr<FakeHaptics::Record> haptics;
    std::shared_ptr<Level> level;
    std::shared_ptr<Level> other;

private:
    void WriteBundle(const std::filesystem::path& path) const {
        BundleDocument document;
        document.Kind = BundleLevelKind::Plain;
        document.Name = "meadow";
        document.Background = testing::SpriteOf("background.jpg", 0, 0, PictureWidth, PictureHeight);
        // Sixteen looks at most, shared round by larger levels.
        constexpr int Looks = 16;
        int column = 0;
        for (const PictureItem& item : _items) {
            BundleItem entry;
            entry.Id = item.id;
            const int x = (column % Looks) * ItemSize;
            entry.SpriteLevel = testing::SpriteOf("atlas0.png", x, 0, ItemSize, ItemSize);
            entry.SpriteUi = testing::SpriteOf("atlas0.png", x, ItemSize, ItemSize, ItemSize);
            entry.Coords = BundleDocument::CoordsForCentre(BundleLevelKind::Plain, item.centre);
            document.Items.push_back(entry);
            ++column;
        }
        testing::WriteBundle(path, document.Serialize(),
                             {testing::JpgEntry("background.jpg", PictureWidth, PictureHeight),
                              testing::PngEntry("atlas0.png", ItemSize * std::clamp(column, 1, Looks), ItemSize * 2)});
    }

    std::vector<PictureItem> _items;
};

}  // namespace orvia::test
