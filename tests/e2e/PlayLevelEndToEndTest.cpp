// The real game binary, headless, driven by automation scripts against the demonstration
// content: accept the consent, open a plain level, tap every item where its bundle says it lies
// on the picture, leave half way and come back, and check the progress file the game leaves.

#include "e2e/ScriptedGame.h"

#include <gtest/gtest.h>

namespace orvia::test {
namespace {

// The window the level is played in: the default portrait phone, and a landscape desktop window
// where the picture lies beside the item column.
struct WindowCase {
    const char* name;
    int width;
    int height;
};

class PlayLevelEndToEndTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PlayLevelEndToEndTest, EveryItemTappedWhereTheBundlePutsItCompletesTheLevelAcrossTwoSessions) {
    std::string levelName;
    for (const auto& info : testing::DemoContent::Get().Summary().Levels) {
        if (info.Kind == BundleLevelKind::Plain && info.IsReleased && info.ItemCount >= 4) {
            levelName = info.Name;
            break;
        }
    }
    ASSERT_FALSE(levelName.empty()) << "the demo content has a plain level";
    const BundleDocument document = ScriptedGame::Document(levelName);
    ASSERT_FALSE(document.Items.empty());

    ScriptedGame game;
    game.SetWindow(GetParam().width, GetParam().height);
    const std::string open = std::string("wait-until ") + ScriptedGame::ItemsPath + " 60\nwait 1\n";
    const std::filesystem::path dump = game.File("tree.txt");
    ASSERT_EQ(game.Play("first", ScriptedGame::AcceptConsent + open + "dump-tree " + dump.string() + "\nquit\n", levelName), 0)
        << game.Log();
    const auto nodes = ScriptedGame::ReadDump(dump);
    const auto picture = ScriptedGame::Find(nodes, ScriptedGame::PicturePath);
    const auto view = ScriptedGame::Find(nodes, ScriptedGame::ViewPath);
    ASSERT_TRUE(picture && view) << "no field in the dump";
    ASSERT_EQ(game.FoundCount(levelName), 0u) << "a started level has every item unfound";

    // The picture covers the view and is wider than it: each item is tapped with the picture
    // flush left or flush right, whichever shows it, or where the level opens it when neither does.
    std::vector<glm::vec2> leftTaps;
    std::vector<glm::vec2> rightTaps;
    std::vector<glm::vec2> openingTaps;
    ASSERT_TRUE(ScriptedGame::SplitItems(document, picture->rect, view->rect, leftTaps, rightTaps, openingTaps));
    ASSERT_FALSE(leftTaps.empty());

    // Some items, then the game is left.
    ASSERT_EQ(game.Play("second", open + game.Taps(openingTaps) + game.FlingTo(view->rect, true) + game.Taps(leftTaps) + "quit\n",
                        levelName),
              0)
        << game.Log();
    EXPECT_EQ(game.FoundCount(levelName), openingTaps.size() + leftTaps.size()) << game.Log();

    // Reopened, the found ones are claimed already: tapping the rest completes the level.
    ASSERT_EQ(game.Play("third",
                        open + "dump-tree " + dump.string() + "\n" + game.FlingTo(view->rect, false) +
                            game.Taps(rightTaps) + "wait 1\nquit\n",
                        levelName),
              0)
        << game.Log();
    const auto reopened = ScriptedGame::Find(ScriptedGame::ReadDump(dump), ScriptedGame::PicturePath);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->rect.x, picture->rect.x) << "the level opens the same way every time";
    const auto progress = game.Progress(levelName);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->Map.size(), document.Items.size());
    EXPECT_EQ(game.FoundCount(levelName), document.Items.size()) << game.Log();
}

INSTANTIATE_TEST_SUITE_P(Windows, PlayLevelEndToEndTest,
                         ::testing::Values(WindowCase{"Portrait", 540, 960}, WindowCase{"Landscape", 1280, 720}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia::test
