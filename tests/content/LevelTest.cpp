/*
 * Checks what a level does with its stored progress and its cached bundle when it is initialised,
 * restarted or preloaded. A test typically prepares progress or a bundle file through one Level
 * object, then makes another with the same paths, which stands for the next run and can learn the
 * earlier state from storage alone. Init reads that progress, decides whether the cached bundle
 * may stay and raises Inited. Name and configuration checks are tested too, because the names end
 * up in file names.
 */
#include "content/Level.h"

#include "content/Category.h"
#include "content/CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

// The storage fixture supplies the file helpers, the log and the loop that awaited tasks run on.
class LevelTest : public testing::StorageFixture {
protected:
    // Every level made here has the same preview and data paths, so they share one progress file
    // and one bundle path. The content version is the part that differs.
    std::shared_ptr<Level> Make(int version) {
        return std::make_shared<Level>(
            LevelConfig{{"city"}, "previews/tower.jpg", "levels/tower", version},
            *GameConfig::ParseDate("2026-01-01"));
    }

    // The content is a placeholder, since these tests look at whether the file exists and do not
    // parse it.
    void CacheBundle(const Level& level) { WriteFile(level.ContentLocalPath(), "bundle"); }
};

TEST_F(LevelTest, NameIsThePreviewFileNameWithoutItsLastExtension) {
    struct Case {
        const char* Path;
        const char* Name;
    };
    // Only the last extension is cut, so "a.b.c.jpg" gives "a.b.c". A dot in a folder name does
    // not count, and a file name that is nothing but an extension gives an empty name.
    for (const auto& c : {Case{"previews/level_1.jpg", "level_1"}, Case{"a.b.c.jpg", "a.b.c"},
                          Case{"x/y/noext", "noext"}, Case{"dir.v2/pic.jpeg", "pic"},
                          Case{"previews/.jpg", ""}}) {
        EXPECT_EQ(Level::NameFromPreviewPath(c.Path), c.Name) << c.Path;
    }
}

// Inited is raised once per Init, even when there is no progress to read, so two calls give two
// events. The cached bundle has to survive both.
TEST_F(LevelTest, InitOfAnUnplayedLevelTouchesNothingButRaisesInited) {
    auto level = Make(0);
    int inited = 0;
    level->Inited().Subscribe([&] { ++inited; });
    CacheBundle(*level);
    // Whether the read on the worker has finished by the time Init returns depends on the
    // machine, so only the outcome is checked.
    Await(level->Init());
    Await(level->Init());
    EXPECT_EQ(inited, 2);
    EXPECT_FALSE(level->Progress().IsInited());
    EXPECT_TRUE(std::filesystem::exists(level->ContentLocalPath()));
}

TEST_F(LevelTest, NewContentVersionDropsTheCachedBundleAndKeepsFoundItems) {
    {
        auto old = Make(1);
        old->ProgressState().Init({"a", "b"}, 1);
        old->Progress().SetItem("a", true);
    }
    // The stored progress says version 1 and the configuration now says 2. That mismatch makes
    // Init delete the bundle and store the new version, while the found item "a" is kept.
    auto level = Make(2);
    CacheBundle(*level);
    Await(level->Init());
    EXPECT_FALSE(std::filesystem::exists(level->ContentLocalPath()));
    EXPECT_TRUE(level->Progress().Item("a"));
    EXPECT_EQ(level->ProgressState().ContentVersion(), 2);

    // The version is stored: the next run keeps the fresh bundle.
    auto next = Make(2);
    CacheBundle(*next);
    Await(next->Init());
    EXPECT_TRUE(std::filesystem::exists(next->ContentLocalPath()));
    EXPECT_EQ(next->ProgressState().ContentVersion(), 2);
}

TEST_F(LevelTest, CompletedLevelDropsItsBundle) {
    auto level = Make(1);
    level->ProgressState().Init({"a"}, 1);
    CacheBundle(*level);
    // One item is still to be found, so the level is not complete and clearing its loaded
    // resources must leave the bundle on disk.
    level->ClearLoadedResources();
    EXPECT_TRUE(std::filesystem::exists(level->ContentLocalPath()));

    level->Progress().SetItem("a", true);
    // Finding "a", the sole item, completes the level. A second object then shows that Init
    // removes the bundle on the strength of the stored progress.
    auto again = Make(1);
    Await(again->Init());
    EXPECT_FALSE(std::filesystem::exists(again->ContentLocalPath()));
    EXPECT_TRUE(again->Progress().IsComplete());
}

TEST_F(LevelTest, DamagedProgressIsSetAsideAndTheLevelIsListedAsNew) {
    auto level = Make(5);
    const std::string path = level->ProgressState().Path().string();
    WriteFile(path, "garbage");
    int inited = 0;
    level->Inited().Subscribe([&] { ++inited; });
    Await(level->Init());
    EXPECT_EQ(inited, 1);
    EXPECT_FALSE(level->Progress().IsInited());
    // The unreadable file is kept under a new name instead of being overwritten, so its content
    // can still be looked at. The failure does not stop Init from raising Inited.
    EXPECT_EQ(ReadFile(path + ".corrupt"), "garbage");
    EXPECT_TRUE(log->Contains(path));
}

TEST_F(LevelTest, AnInitOutlivesTheCatalogueThatHeldTheLevel) {
    {
        // Stores progress first, so that the Init under test has a file to read.
        auto old = Make(1);
        old->ProgressState().Init({"a"}, 1);
    }
    auto level = Make(1);
    bool inited = false;
    level->Inited().Subscribe([&] { inited = true; });
    // A weak pointer watches the level without keeping it alive, which would hide what is being
    // tested.
    const std::weak_ptr<Level> watched = level;
    const Task<> init = level->Init();
    level.reset();  // a rebuild dropped the level while its progress is read
    Await(init);
    EXPECT_TRUE(inited);
    // The running Init has to hold the level until Inited is raised, and let go afterwards. The
    // finished task is still in scope here, so it must not keep the level either.
    EXPECT_TRUE(watched.expired());
}

TEST_F(LevelTest, PreloadInitialisesTheFirstLevelsOneAfterAnother) {
    Category category("city");
    std::vector<std::shared_ptr<Level>> levels;
    std::vector<std::string> order;
    for (const char* name : {"a", "b", "c"}) {
        auto level = std::make_shared<Level>(
            LevelConfig{{"city"}, std::string("previews/") + name + ".jpg", "levels/x", 1},
            *GameConfig::ParseDate("2026-01-01"));
        // The name is captured by value as a pointer to a string literal, which outlives the loop.
        // The order list is captured by reference and belongs to the test body.
        level->Inited().Subscribe([&order, name] { order.push_back(name); });
        category.AddLevel(level);
        levels.push_back(level);
    }
    // Preload does not wait: a read that the worker finishes before it is awaited goes on at
    // once, so whether the first levels are done when it returns depends on the machine.
    category.Preload(2);
    ASSERT_TRUE(loop->Settle([&] { return order.size() == 2; }));
    // The condition is never met, so the loop simply runs on for a while. If Preload went past its
    // two levels, the third would show up in the list.
    loop->Settle([] { return false; }, 200);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));

    // At least one level; a damaged progress file is set aside and the walk goes on.
    order.clear();
    category.Preload(0);
    ASSERT_TRUE(loop->Settle([&] { return order.size() == 1; }));
    // The first level's file is damaged, so reaching three events proves that the walk continues
    // past a failed read and does not end at it.
    WriteFile(levels[0]->ProgressState().Path(), "garbage");
    order.clear();
    category.Preload(3);
    ASSERT_TRUE(loop->Settle([&] { return order.size() == 3; }));
    EXPECT_TRUE(log->Contains("is not a readable LevelProgressData"));
}

TEST_F(LevelTest, RestartForgetsFoundItemsButStaysStarted) {
    auto level = Make(1);
    level->ProgressState().Init({"a", "b"}, 1);
    level->Progress().SetItem("a", true);
    level->Restart();
    // Restart clears what was found but not the fact that the level was started, so the two are
    // checked separately.
    EXPECT_EQ(level->Progress().FoundedCount(), 0);
    EXPECT_TRUE(level->Progress().IsInited());
}

TEST_F(LevelTest, CheckConfigAcceptsPlainNamesAndNestedPaths) {
    std::string reason;
    EXPECT_TRUE(Level::CheckConfig({{"city", "rare", "sea_life"}, "previews/2021/a-b.jpg",
                                    "bundles/android/a", 1},
                                   reason))
        << reason;
    // The names the validator refuses are refused here too: they become file names.
    for (const LevelConfig& config : {LevelConfig{{"sea life"}, "previews/x.jpg", "a", 1},
                                      LevelConfig{{"city"}, "previews/a b.jpg", "a", 1},
                                      LevelConfig{{"city"}, "previews/con.jpg", "a", 1},
                                      LevelConfig{{"city"}, "previews/.hidden.jpg", "a", 1},
                                      LevelConfig{{"x|y"}, "previews/x.jpg", "a", 1},
                                      LevelConfig{{"city"}, "previews/caf\xC3\xA9.jpg", "a", 1}}) {
        EXPECT_FALSE(Level::CheckConfig(config, reason)) << config.PreviewPath;
    }
    // The empty segment in "a//b" is refused. The tag list is empty as well, so the reason is
    // searched for the path to make sure that the path is what was reported.
    EXPECT_FALSE(Level::CheckConfig({{}, "previews/x.jpg", "a//b", 1}, reason));
    EXPECT_NE(reason.find("a//b"), std::string::npos);
}

}  // namespace
}  // namespace orvia
