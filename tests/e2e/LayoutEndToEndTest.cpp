// Every screen and popup of a first visit, opened by the real game binary (headless) in windows
// of every shape the game meets: phones, a desktop window, tablets both ways and a phone with a
// notch; then the level end after a level played to its end, and the level screen under a loaded
// banner. From the tree dumps: nothing tappable lies off the screen or under the safe area's
// insets, no text was cut to its rect, and the picture's field covers at least half the window.

#include "e2e/ScriptedGame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia::test {
namespace {

struct ShapeCase {
    const char* name;
    int width;
    int height;
    // Pixels kept free by a notch and the system bars.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The tour: each screen or popup, then its dump.
struct Stop {
    const char* name;
    const char* script;  // what brings it up from the previous stop
};

const std::vector<Stop>& Tour() {
    static const std::vector<Stop> stops = {
        {"consent", "wait-until PopupManager/GDPRPopup/Frame/Welcome 30\nwait 1\n"},
        {"consent options",
         "tap-node PopupManager/GDPRPopup/Frame/Welcome/Buttons/Primary\n"
         "wait-until PopupManager/GDPRPopup/Frame/Personalize 20\nwait 1\n"},
        {"main",
         "tap-node PopupManager/GDPRPopup/Frame/Personalize/Buttons/Primary\nwait-until Canvas/Categories 20\nwait 2\n"},
        {"settings", "tap-node Canvas/Header/Settings\nwait 1.5\n"},
        {"more games", "tap-node PopupManager/SettingsPopup/Frame/Content/Games/MoreGames\nwait 1.5\n"},
        {"gallery", "key escape\nwait 1\nkey escape\nwait 1\ntap-node Canvas/Header/SavedGames\nwait 1.5\n"},
        {"exit", "key escape\nwait 1\nkey escape\nwait 1.5\n"},
        {"level",
         "key escape\nwait 1\ntap-node Canvas/Levels/Grid/Content/LevelButton\n"
         "wait-until Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items 30\nwait 2\n"},
        {"hint", "tap-node Canvas/LevelScreen/BottomBar/HintButton\nwait 1\n"},
        {"level info",
         "tap-node Canvas/LevelScreen/TopBar/Back\nwait-until Canvas/Categories 20\nwait 2\n"
         "tap-node Canvas/Levels/Grid/Content/LevelButton\nwait 1.5\n"},
    };
    return stops;
}

// Nodes that are meant to reach past the screen or into the insets: what scrolls (grid cells,
// tabs, banners, the strip, the picture and its items) and the popups' full-screen backdrop.
bool MayLieAnywhere(const std::string& path) {
    for (const char* part : {"/Content/", "/Scroll/", "/GameContainer/"}) {
        if (path.find(part) != std::string::npos) {
            return true;
        }
    }
    return path == "PopupManager/Backdrop";
}

std::string SafeAreaOf(const ShapeCase& shape) {
    return std::to_string(shape.left) + "," + std::to_string(shape.top) + "," + std::to_string(shape.right) + "," +
           std::to_string(shape.bottom);
}

void PutIn(ScriptedGame& game, const ShapeCase& shape) {
    game.SetWindow(shape.width, shape.height);
    if (shape.left || shape.top || shape.right || shape.bottom) {
        game.SetSafeArea(SafeAreaOf(shape));
    }
}

// The safe part of the window, with half a pixel for rounding.
ScreenRect SafePart(const ShapeCase& shape) {
    return {static_cast<float>(shape.left) - 0.5f, static_cast<float>(shape.top) - 0.5f,
            static_cast<float>(shape.width - shape.left - shape.right) + 1.0f,
            static_cast<float>(shape.height - shape.top - shape.bottom) + 1.0f};
}

// No text cut, and every tappable node (but what may lie anywhere) inside the safe part.
void ExpectFits(const std::vector<DumpedNode>& nodes, const ShapeCase& shape) {
    const ScreenRect safe = SafePart(shape);
    int checked = 0;
    for (const DumpedNode& node : nodes) {
        if (!node.isActive) {
            continue;
        }
        EXPECT_FALSE(node.isClipped) << node.path << " cut its text " << node.text.value_or("");
        if (node.isTappable && !MayLieAnywhere(node.path) && node.rect.width > 0.0f && node.rect.height > 0.0f) {
            ++checked;
            EXPECT_TRUE(safe.Contains(node.rect))
                << node.path << " at (" << node.rect.x << ", " << node.rect.y << ", " << node.rect.width << ", "
                << node.rect.height << ") lies off the screen or under an inset";
        }
    }
    EXPECT_GT(checked, 0) << "every stop has buttons to check";
}

void ExpectPictureKeepsHalf(const std::vector<DumpedNode>& nodes, const ShapeCase& shape) {
    const auto view = ScriptedGame::Find(nodes, ScriptedGame::ViewPath);
    ASSERT_TRUE(view);
    const float window = static_cast<float>(shape.width) * static_cast<float>(shape.height);
    EXPECT_GE(view->rect.width * view->rect.height, 0.5f * window) << "the picture's share of the window";
}

class LayoutEndToEndTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LayoutEndToEndTest, EveryScreenFitsTheWindowAndItsSafeArea) {
    const ShapeCase& shape = GetParam();
    ScriptedGame game;
    PutIn(game, shape);
    std::string script;
    std::vector<std::pair<std::string, std::filesystem::path>> dumps;
    for (const Stop& stop : Tour()) {
        const std::filesystem::path dump = game.File(std::string(stop.name) + ".txt");
        script += stop.script;
        script += "dump-tree \"" + dump.string() + "\"\n";
        dumps.emplace_back(stop.name, dump);
    }
    script += "quit\n";
    ASSERT_EQ(game.Play("tour", script), 0) << game.Log();

    for (const auto& [stop, file] : dumps) {
        SCOPED_TRACE(stop);
        const std::vector<DumpedNode> nodes = ScriptedGame::ReadDump(file);
        ASSERT_FALSE(nodes.empty()) << "no dump";
        ExpectFits(nodes, shape);
        if (stop == "level") {
            ExpectPictureKeepsHalf(nodes, shape);
        }
    }
}

// The level end popup: a plain level is played to its end in the same window.
TEST_P(LayoutEndToEndTest, TheLevelEndFitsTheWindowAndItsSafeArea) {
    const ShapeCase& shape = GetParam();
    const std::string levelName = ScriptedGame::PlainLevel();
    ASSERT_FALSE(levelName.empty()) << "the demo content has a plain level";
    const BundleDocument document = ScriptedGame::Document(levelName);
    ScriptedGame game;
    PutIn(game, shape);
    const std::string open = std::string("wait-until ") + ScriptedGame::ItemsPath + " 60\nwait 1\n";
    const std::filesystem::path level = game.File("level.txt");
    ASSERT_EQ(game.Play("open", ScriptedGame::AcceptConsent + open + "dump-tree " + level.string() + "\nquit\n", levelName), 0)
        << game.Log();
    const auto nodes = ScriptedGame::ReadDump(level);
    const auto picture = ScriptedGame::Find(nodes, ScriptedGame::PicturePath);
    const auto view = ScriptedGame::Find(nodes, ScriptedGame::ViewPath);
    ASSERT_TRUE(picture && view) << "no field in the dump";

    const std::filesystem::path end = game.File("level end.txt");
    std::string script;
    ASSERT_TRUE(game.FindEveryItem(document, picture->rect, view->rect, script)) << "an item out of reach";
    ASSERT_EQ(game.Play("end",
                        open + script + "wait-until PopupManager/LevelEndPopup 20\nwait 2.5\ndump-tree \"" +
                            end.string() + "\"\nquit\n",
                        levelName),
              0)
        << game.Log();
    const std::vector<DumpedNode> atEnd = ScriptedGame::ReadDump(end);
    const auto popup = ScriptedGame::Find(atEnd, "PopupManager/LevelEndPopup");
    ASSERT_TRUE(popup && popup->isActive) << "the level end popup is up";
    ExpectFits(atEnd, shape);
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutEndToEndTest,
                         ::testing::Values(ShapeCase{"Phone", 540, 960}, ShapeCase{"TallPhone", 1080, 1920},
                                           ShapeCase{"DesktopLandscape", 1280, 720}, ShapeCase{"Tablet", 1024, 768},
                                           ShapeCase{"TabletPortrait", 768, 1024},
                                           ShapeCase{"Notch", 540, 960, 0, 80, 0, 60}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

// With the house ads' banner loaded under the level: the field ends above its band and still
// keeps half the window, in phones with and without a notch, a desktop window and tablets.
class LayoutWithBannerEndToEndTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(LayoutWithBannerEndToEndTest, TheLevelScreenKeepsHalfTheWindowAboveTheBanner) {
    const ShapeCase& shape = GetParam();
    const std::string levelName = ScriptedGame::PlainLevel();
    ASSERT_FALSE(levelName.empty());
    ScriptedGame game;
    PutIn(game, shape);
    game.SetHouseAds(true);
    const std::filesystem::path dump = game.File("level.txt");
    ASSERT_EQ(game.Play("banner",
                        ScriptedGame::AcceptConsent + std::string("wait-until ") + ScriptedGame::ItemsPath +
                            " 60\nwait-until HouseAdBanner/Band 30\nwait 1\ndump-tree \"" + dump.string() + "\"\nquit\n",
                        levelName),
              0)
        << game.Log();
    const std::vector<DumpedNode> nodes = ScriptedGame::ReadDump(dump);
    ExpectFits(nodes, shape);
    ExpectPictureKeepsHalf(nodes, shape);
    const auto band = ScriptedGame::Find(nodes, "HouseAdBanner/Band");
    const auto bottomBar = ScriptedGame::Find(nodes, "Canvas/LevelScreen/BottomBar");
    ASSERT_TRUE(band && bottomBar);
    EXPECT_NEAR(band->rect.y + band->rect.height, static_cast<float>(shape.height - shape.bottom), 1.0f)
        << "the banner sits on the bottom inset";
    EXPECT_LE(bottomBar->rect.y + bottomBar->rect.height, band->rect.y + 1.0f) << "the strip stays above the banner";
}

INSTANTIATE_TEST_SUITE_P(Shapes, LayoutWithBannerEndToEndTest,
                         ::testing::Values(ShapeCase{"Phone", 540, 960}, ShapeCase{"DesktopLandscape", 1280, 720},
                                           ShapeCase{"Tablet", 1024, 768}, ShapeCase{"TabletPortrait", 768, 1024},
                                           ShapeCase{"Notch", 540, 960, 0, 80, 0, 60}),
                         [](const ::testing::TestParamInfo<ShapeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia::test
