// The whole loop of the game through its binary, headless, with automation scripts against the
// demonstration content: start, pick a category tab, scroll the grid, open a new level from it,
// find every item, see the level end popup, go home, see the level's badge complete, reopen the
// level through its information popup and start it over.

#include "e2e/ScriptedGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace orvia::test {
namespace {

constexpr const char* GridPath = "Canvas/Levels/Grid";
constexpr const char* ButtonPath = "Canvas/Levels/Grid/Content/LevelButton";
constexpr const char* LevelNamePath = "Canvas/LevelScreen/TopBar/LevelName/Text";
constexpr const char* CounterPath = "Canvas/LevelScreen/TopBar/Counter/Items";

// Up to the grid of the nature tab scrolled down by about a row and a half.
std::string ToScrolledGrid() {
    return std::string("wait-until ") + ButtonPath + " 30\nwait 1\n" +
           "tap-node \"Canvas/Categories/Content/Category nature\"\nwait 1\n"
           "drag 540 1500 540 1200 0.5\nwait 2\n";
}

// The first level button that lies wholly inside the grid's viewport.
std::optional<ScreenRect> FirstWholeButton(const std::vector<DumpedNode>& nodes) {
    const auto grid = ScriptedGame::Find(nodes, GridPath);
    if (!grid) {
        return std::nullopt;
    }
    for (const DumpedNode& node : nodes) {
        if (node.path == ButtonPath && node.isActive && grid->rect.Contains(node.rect)) {
            return node.rect;
        }
    }
    return std::nullopt;
}

// Whether the button at `rect` shows its level complete (the tick of its progress badge).
bool ShowsComplete(const std::vector<DumpedNode>& nodes, const ScreenRect& rect) {
    const std::string tick = std::string(ButtonPath) + "/Card/Progress/Container/Label/Complete";
    bool inButton = false;
    for (const DumpedNode& node : nodes) {
        if (node.path == ButtonPath) {
            inButton = std::abs(node.rect.x - rect.x) < 1.0f && std::abs(node.rect.y - rect.y) < 1.0f;
        } else if (inButton && node.path == tick) {
            return node.isActive;
        }
    }
    return false;
}

TEST(GameLoopEndToEndTest, FromTheGridThroughTheLevelEndHomeAndAStartOver) {
    ScriptedGame game;
    const std::string inLevel = std::string("wait-until ") + ScriptedGame::ItemsPath + " 60\nwait 1\n";
    const std::filesystem::path grid = game.File("grid.txt");
    const std::filesystem::path level = game.File("level.txt");

    // A new level, opened from the grid of a tab, scrolled.
    ASSERT_EQ(game.Play("pick", ScriptedGame::AcceptConsent + ToScrolledGrid() + "dump-tree " + grid.string() + "\nquit\n"),
              0)
        << game.Log();
    const std::optional<ScreenRect> button = FirstWholeButton(ScriptedGame::ReadDump(grid));
    ASSERT_TRUE(button) << "no whole level button in the scrolled grid";
    ASSERT_EQ(game.Play("open", ToScrolledGrid() + game.Tap(button->Center()) + inLevel + "dump-tree " +
                                    level.string() + "\nquit\n"),
              0)
        << game.Log();
    const auto opened = ScriptedGame::ReadDump(level);
    const auto name = ScriptedGame::Find(opened, LevelNamePath);
    ASSERT_TRUE(name && name->text) << "the level screen names its level";
    const std::string levelName = *name->text;
    const BundleDocument document = ScriptedGame::Document(levelName);
    ASSERT_FALSE(document.Items.empty()) << levelName;
    EXPECT_EQ(game.FoundCount(levelName), 0u);
    EXPECT_TRUE(game.IsBundleCached(levelName));

    // Started now: the grid opens it through its information popup. Every item found, the level
    // end popup, and home.
    const auto picture = ScriptedGame::Find(opened, ScriptedGame::PicturePath);
    const auto view = ScriptedGame::Find(opened, ScriptedGame::ViewPath);
    ASSERT_TRUE(picture && view);
    std::vector<glm::vec2> left;
    std::vector<glm::vec2> right;
    std::vector<glm::vec2> opening;
    ASSERT_TRUE(ScriptedGame::SplitItems(document, picture->rect, view->rect, left, right, opening));
    const std::filesystem::path end = game.File("end.txt");
    const std::filesystem::path home = game.File("home.txt");
    ASSERT_EQ(game.Play("finish",
                        ToScrolledGrid() + game.Tap(button->Center()) +
                            "wait-until PopupManager/LevelInfoPopup 20\nwait 1\n"
                            "tap-node PopupManager/LevelInfoPopup/Frame/Buttons/Primary\n" +
                            inLevel + game.Taps(opening) + game.FlingTo(view->rect, true) + game.Taps(left) +
                            game.FlingTo(view->rect, false) + game.Taps(right) +
                            "wait-until PopupManager/LevelEndPopup 20\nwait 3\ndump-tree " + end.string() + "\n" +
                            "tap-node PopupManager/LevelEndPopup/Frame/Buttons/Secondary\n" +
                            "wait-until " + ButtonPath + " 30\nwait 2\ndump-tree " + home.string() + "\nquit\n"),
              0)
        << game.Log();
    EXPECT_EQ(game.FoundCount(levelName), document.Items.size());
    EXPECT_FALSE(game.IsBundleCached(levelName)) << "home drops a finished level's bundle";
    const auto back = ScriptedGame::ReadDump(home);
    const auto again = FirstWholeButton(back);
    ASSERT_TRUE(again) << "home shows the tab at the level's row";
    EXPECT_EQ(again->y, button->y) << "the same row as when the level was opened";
    EXPECT_TRUE(ShowsComplete(back, *button)) << "the level's badge says complete";
    EXPECT_FALSE(ShowsComplete(ScriptedGame::ReadDump(grid), *button)) << "and did not before";

    // Through the information popup of the finished level, started over.
    const std::filesystem::path restarted = game.File("restarted.txt");
    ASSERT_EQ(game.Play("restart", ToScrolledGrid() + game.Tap(button->Center()) +
                                       "wait-until PopupManager/LevelInfoPopup 20\nwait 1\n"
                                       "tap-node PopupManager/LevelInfoPopup/Frame/Buttons/Secondary\n" +
                                       inLevel + "dump-tree " + restarted.string() + "\nquit\n"),
              0)
        << game.Log();
    const auto counter = ScriptedGame::Find(ScriptedGame::ReadDump(restarted), CounterPath);
    ASSERT_TRUE(counter && counter->text);
    EXPECT_EQ(*counter->text, "0/" + std::to_string(document.Items.size()));
    EXPECT_EQ(game.FoundCount(levelName), 0u) << "started over";
    const auto progress = game.Progress(levelName);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->Map.size(), document.Items.size()) << "still started";
}

}  // namespace
}  // namespace orvia::test
