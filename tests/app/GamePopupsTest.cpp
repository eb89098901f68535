#include "app/GamePopups.h"

#include "app/ExitPopup.h"
#include "app/NoInternetPopup.h"
#include "app/SaveErrorPopup.h"
#include "app/ServerErrorPopup.h"
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "engine/widgets/Text.h"
#include "level/LevelEndPopup.h"
#include "level/NoAdsPopup.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "mainscreen/LevelInfoPopup.h"
#include "mainscreen/MyLevelsPopup.h"
#include "save/DataStorage.h"
#include "save/PlayerGlobalSettings.h"
#include "services/CrossPromoPopup.h"
#include "services/GDPRPopup.h"
#include "services/ReviewPopup.h"
#include "services/SettingsPopup.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
// Four seconds: the longest opening (the level end's) with room to spare.
constexpr int OpenFramesAtMost = 4 * 60;

struct ScreenShape {
    const char* name;
    int width;
    int height;
};
constexpr ScreenShape Phone{"tall", 540, 960};
constexpr ScreenShape Tablet{"wide", 960, 720};

std::shared_ptr<Level> MakeLevel() {
    return std::make_shared<Level>(LevelConfig{{"nature"}, "previews/lake.jpg", "levels/lake", 1},
                                   *GameConfig::ParseDate("2026-01-01"));
}

// The game's popup manager with every popup of the game, headless, over an empty scene, with its
// own data folder (the settings popup reads the stored settings, the level popups their levels).
class Game {
public:
    explicit Game(ScreenShape shape) : app(Options(shape, folder)), touches([this] { app.StepFrames(1); }) {
        DataStorage::SetDataDirectory(folder.Path());
        level = MakeLevel();
        PreferenceStore::Unload();
        PlayerGlobalSettings::Unload();
        UIManager::ResetState();
        Pool::Reset();
        // As the game's start-up does before the pool is filled: the games list's rows are pooled.
        CrossPromoPopup::RegisterPoolTemplates();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        manager = PopupManager::Create(GamePopups::Templates());
        app.StepFrames(1);
    }

    ~Game() {
        Pool::Reset();
        UIManager::ResetState();
        PlayerGlobalSettings::Unload();
        PreferenceStore::Unload();
        Paths::SetDataDir({});
    }

    static ApplicationOptions Options(ScreenShape shape, const testing::TempFolder& folder) {
        ApplicationOptions options;
        options.windowWidth = shape.width;
        options.windowHeight = shape.height;
        options.dataDir = folder.Path();
        return options;
    }

    // The folder goes last, after the application has stopped the workers that write into it.
    testing::TempFolder folder;
    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    std::shared_ptr<Level> level;
};

// One popup of the game: how it is opened (with the data it takes) and how it is found.
struct PopupCase {
    const char* name;
    std::function<IViewFlow*(Game&)> open;
    std::function<View*(PopupManager&)> get;
};

template <typename T>
PopupCase Plain(const char* name) {
    return {name, [](Game&) { return PopupManager::Open<T>(true); },
            [](PopupManager& manager) -> View* { return manager.GetView<T>(); }};
}

std::vector<PopupCase> EveryPopup() {
    return {
        Plain<GDPRPopup>("GDPRPopup"),
        Plain<NoInternetPopup>("NoInternetPopup"),
        Plain<ServerErrorPopup>("ServerErrorPopup"),
        Plain<SettingsPopup>("SettingsPopup"),
        Plain<CrossPromoPopup>("CrossPromoPopup"),
        Plain<ExitPopup>("ExitPopup"),
        {"LevelInfoPopup", [](Game& game) { return PopupManager::Open<LevelInfoPopup>(game.level, true); },
         [](PopupManager& manager) -> View* { return manager.GetView<LevelInfoPopup>(); }},
        // No level started yet: the empty gallery.
        {"MyLevelsPopup",
         [](Game&) {
             return PopupManager::Open<MyLevelsPopup>(std::make_shared<const DataMap::LevelList>(), true);
         },
         [](PopupManager& manager) -> View* { return manager.GetView<MyLevelsPopup>(); }},
        {"LevelEndPopup", [](Game& game) { return PopupManager::Open<LevelEndPopup>(game.level, true); },
         [](PopupManager& manager) -> View* { return manager.GetView<LevelEndPopup>(); }},
        Plain<NoAdsPopup>("NoAdsPopup"),
        {"SaveErrorPopup",
         [](Game&) { return PopupManager::Open<SaveErrorPopup>(SaveManager::WriteFailure::DiskFull, true); },
         [](PopupManager& manager) -> View* { return manager.GetView<SaveErrorPopup>(); }},
        Plain<ReviewPopup>("ReviewPopup"),
    };
}

// Where the pictures of the popups go: $ORVIA_POPUP_SCREENSHOTS when set, else the tests' output.
std::string ScreenshotPath(const std::string& name) {
    if (const char* folder = std::getenv("ORVIA_POPUP_SCREENSHOTS"); folder && *folder) {
        return std::string(folder) + "/" + name + ".png";
    }
    return test::TestApplication::OutputPath("popups/" + name + ".png");
}

// The on-screen bounds of a node, in screen pixels (y down).
Rect ScreenRect(const Node& node) {
    const Rect local = node.LocalRect();
    const Vec2 a = Canvas::LocalToScreen(node, local.Min());
    const Vec2 b = Canvas::LocalToScreen(node, local.Max());
    return Rect::MinMax(glm::min(a, b), glm::max(a, b));
}

// Every text of the popup by its node's path, or only those that show.
enum class Hidden { Included, Left };
std::map<std::string, std::string> TextsOf(const View& popup, Hidden hidden = Hidden::Included) {
    std::vector<Text*> texts;
    popup.GetNode()->GetComponentsInChildren<Text>(texts, hidden == Hidden::Included);
    std::map<std::string, std::string> byPath;
    for (Text* text : texts) {
        std::string path = text->GetNode()->Path();
        while (byPath.contains(path)) {
            path += "+";
        }
        byPath.emplace(std::move(path), text->GetText());
    }
    return byPath;
}

class GamePopupsTest : public ::testing::TestWithParam<ScreenShape> {
protected:
    ~GamePopupsTest() override { Texts::SetLanguage(SystemLanguage::English); }
};

TEST_P(GamePopupsTest, EveryPopupBuildsFromItsTemplateOpensOnScreenAndClosesAgain) {
    const ScreenShape shape = GetParam();
    LogCapture log;
    Game game(shape);
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty()) << log.Messages(spdlog::level::err).front();

    for (const PopupCase& entry : EveryPopup()) {
        SCOPED_TRACE(entry.name);
        View* popup = entry.get(*game.manager);
        ASSERT_NE(popup, nullptr) << "the manager has no instance";
        EXPECT_EQ(popup->GetNode()->Name(), entry.name);

        IViewFlow* flow = entry.open(game);
        ASSERT_EQ(flow, dynamic_cast<IViewFlow*>(popup));
        const Task<> opened = flow->WaitForOpen();
        // Most popups grow in 0.3 s; the level end holds its body back behind the confetti.
        EXPECT_TRUE(game.app.RunUntil([&] { return opened.IsCompleted(); }, OpenFramesAtMost));
        EXPECT_EQ(PopupManager::TopPopup(), popup);
        EXPECT_TRUE(popup->GetNode()->ActiveInHierarchy());

        // The panel fits the screen across; only the tall level sheet may reach past the bottom
        // edge (by its rounded corners).
        const Node* frame = game.app.Find(std::string("PopupManager/") + entry.name + "/Frame");
        ASSERT_NE(frame, nullptr);
        const Rect bounds = ScreenRect(*frame);
        const float overhang = static_cast<float>(Theme::PanelRadius);
        EXPECT_GE(bounds.x, -0.5f);
        EXPECT_LE(bounds.Max().x, static_cast<float>(shape.width) + 0.5f);
        EXPECT_GE(bounds.y, -0.5f);
        EXPECT_LE(bounds.Max().y, static_cast<float>(shape.height) + overhang);
        EXPECT_TRUE(game.app.CaptureFrame(ScreenshotPath(std::string(entry.name) + "-" + shape.name)));

        const Task<> closed = flow->WaitForClose();
        PopupManager::Close(popup);
        EXPECT_TRUE(game.app.RunUntil([&] { return closed.IsCompleted(); }, OpenFramesAtMost));
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
        EXPECT_FALSE(popup->GetNode()->ActiveInHierarchy()) << "parked again";
    }
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty()) << log.Messages(spdlog::level::err).front();
}

INSTANTIATE_TEST_SUITE_P(ScreenShapes, GamePopupsTest, ::testing::Values(Phone, Tablet),
                         [](const auto& info) { return std::string(info.param.name); });

// The texts of every popup, by popup, when the popups are built in `builtIn` and each opened
// (and closed again) in `openedIn`.
std::map<std::string, std::map<std::string, std::string>> OpenedTexts(SystemLanguage builtIn,
                                                                       SystemLanguage openedIn) {
    Texts::SetLanguage(builtIn);
    Game game(Phone);
    Texts::SetLanguage(openedIn);
    std::map<std::string, std::map<std::string, std::string>> byPopup;
    for (const PopupCase& entry : EveryPopup()) {
        IViewFlow* flow = entry.open(game);
        if (flow) {
            const Task<> opened = flow->WaitForOpen();
            game.app.RunUntil([&] { return opened.IsCompleted(); }, OpenFramesAtMost);
        }
        View* popup = entry.get(*game.manager);
        if (!popup || !flow) {
            continue;
        }
        byPopup.emplace(entry.name, TextsOf(*popup));
        const Task<> closed = flow->WaitForClose();
        PopupManager::Close(popup);
        game.app.RunUntil([&] { return closed.IsCompleted(); }, OpenFramesAtMost);
    }
    return byPopup;
}

// The texts of every popup, by popup, each opened in English and switched to German while it
// is open.
std::map<std::string, std::map<std::string, std::string>> TextsSwitchedWhileOpen() {
    Texts::SetLanguage(SystemLanguage::English);
    Game game(Phone);
    std::map<std::string, std::map<std::string, std::string>> byPopup;
    for (const PopupCase& entry : EveryPopup()) {
        Texts::SetLanguage(SystemLanguage::English);
        IViewFlow* flow = entry.open(game);
        View* popup = entry.get(*game.manager);
        if (!popup || !flow) {
            continue;
        }
        const Task<> opened = flow->WaitForOpen();
        game.app.RunUntil([&] { return opened.IsCompleted(); }, OpenFramesAtMost);
        Texts::SetLanguage(SystemLanguage::German);
        game.app.StepFrames(1);
        byPopup.emplace(entry.name, TextsOf(*popup, Hidden::Left));
        const Task<> closed = flow->WaitForClose();
        PopupManager::Close(popup);
        game.app.RunUntil([&] { return closed.IsCompleted(); }, OpenFramesAtMost);
    }
    return byPopup;
}

TEST(GamePopupsLanguageTest, EveryOpenPopupFollowsALanguageChangeInPlace) {
    const auto switched = TextsSwitchedWhileOpen();
    const auto german = OpenedTexts(SystemLanguage::German, SystemLanguage::German);
    Texts::SetLanguage(SystemLanguage::English);
    for (const PopupCase& entry : EveryPopup()) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(switched.contains(entry.name));
        // Only what shows: a hidden part (a consent page not turned to) catches up when it shows.
        ASSERT_FALSE(switched.at(entry.name).empty());
        for (const auto& [path, text] : switched.at(entry.name)) {
            ASSERT_TRUE(german.at(entry.name).contains(path)) << path;
            EXPECT_EQ(text, german.at(entry.name).at(path)) << path << " kept the language it opened in";
        }
    }
}

TEST(GamePopupsLanguageTest, EveryPopupShowsTheLanguageOfTheMomentItOpens) {
    const auto switched = OpenedTexts(SystemLanguage::English, SystemLanguage::German);
    const auto german = OpenedTexts(SystemLanguage::German, SystemLanguage::German);
    const auto english = OpenedTexts(SystemLanguage::English, SystemLanguage::English);
    Texts::SetLanguage(SystemLanguage::English);
    for (const PopupCase& entry : EveryPopup()) {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(german.contains(entry.name));
        ASSERT_FALSE(german.at(entry.name).empty());
        EXPECT_EQ(switched.at(entry.name), german.at(entry.name)) << "a text kept the language it was built in";
        EXPECT_NE(english.at(entry.name), german.at(entry.name)) << "nothing on the popup is translated";
    }
}

}  // namespace
}  // namespace orvia
