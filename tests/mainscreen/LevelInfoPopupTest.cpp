#include "mainscreen/LevelInfoPopup.h"

#include "content/GameConfig.h"
#include "content/Level.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Paths.h"
#include "engine/Text.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"
#include "save/DataStorage.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/Task.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using Localization::Texts;

// 0.3 s of popup animation at 60 frames per second, and a frame to spare.
constexpr int AnimationFrames = 19;

std::shared_ptr<Level> MakeLevel(const char* name) {
    return std::make_shared<Level>(
        LevelConfig{{"city"}, std::string("previews/") + name + ".jpg", std::string("levels/") + name, 1},
        *GameConfig::ParseDate("2026-01-01"));
}

// A popup manager holding the level information popup, on a screen of the given size, with a
// data folder for the levels' progress.
class Bench {
public:
    Bench(int width, int height)
        : app(Options(width, height, folder)), touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        DataStorage::SetDataDirectory(folder.Path());
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({LevelInfoPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<LevelInfoPopup>();
    }

    ~Bench() {
        Pool::Reset();
        UIManager::ResetState();
        Paths::SetDataDir({});
    }

    static ApplicationOptions Options(int width, int height, const testing::TempFolder& folder) {
        ApplicationOptions options;
        options.windowWidth = width;
        options.windowHeight = height;
        options.dataDir = folder.Path();
        return options;
    }

    IViewFlow* Open(std::shared_ptr<Level> level) {
        IViewFlow* flow = PopupManager::Open<LevelInfoPopup>(std::move(level), false);
        app.StepFrames(AnimationFrames);
        return flow;
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    // The panel's on-screen bounds, in screen pixels (y down).
    Rect PanelOnScreen() const {
        const Node* frame = app.Find("PopupManager/LevelInfoPopup/Frame");
        if (!frame) {
            return {};
        }
        const Rect local = frame->LocalRect();
        const Vec2 a = Canvas::LocalToScreen(*frame, local.Min());
        const Vec2 b = Canvas::LocalToScreen(*frame, local.Max());
        return Rect::MinMax(glm::min(a, b), glm::max(a, b));
    }

    std::string Progress() const {
        const Text* text = app.Find<Text>("PopupManager/LevelInfoPopup/Frame/Title");
        return text ? text->GetText() : std::string();
    }

    // The folder goes last, after the application has stopped the workers that write into it.
    testing::TempFolder folder;
    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    LevelInfoPopup* popup = nullptr;
};

TEST(LevelInfoPopupTest, PhonesGetTheSheetAlongTheBottomAndWiderScreensTheCentredCard) {
    struct Case {
        int width;
        int height;
        LevelInfoPresentation presentation;
    };
    for (const Case& c : {Case{540, 960, LevelInfoPresentation::Tall}, Case{600, 1000, LevelInfoPresentation::Tall},
                          Case{720, 960, LevelInfoPresentation::Wide}, Case{960, 720, LevelInfoPresentation::Wide}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Bench bench(c.width, c.height);
        ASSERT_NE(bench.popup, nullptr);
        EXPECT_EQ(bench.popup->Presentation(), c.presentation);
        bench.Open(MakeLevel("tower"));
        const Rect panel = bench.PanelOnScreen();
        const float width = static_cast<float>(c.width);
        const float height = static_cast<float>(c.height);
        if (c.presentation == LevelInfoPresentation::Tall) {
            EXPECT_NEAR(panel.width, width, 1.0f) << "as wide as the screen";
            EXPECT_GT(panel.Max().y, height) << "down to (and past) the bottom edge";
        } else {
            EXPECT_LT(panel.width, width * 0.9f);
            EXPECT_NEAR(panel.Center().x, width * 0.5f, 1.0f);
            EXPECT_NEAR(panel.Center().y, height * 0.5f, 1.0f);
        }
        EXPECT_GT(panel.y, 0.0f) << "the top of the panel is on screen";
    }
}

TEST(LevelInfoPopupTest, ContinueAndStartOverRaiseTheirEventWithTheLevelAndClose) {
    struct Case {
        const char* button;
        bool isPlay;
    };
    Bench bench(540, 960);
    std::vector<std::shared_ptr<Level>> played;
    std::vector<std::shared_ptr<Level>> restarted;
    bench.popup->PlayClick.Subscribe([&](std::shared_ptr<Level> level) { played.push_back(level); });
    bench.popup->RestartClick.Subscribe([&](std::shared_ptr<Level> level) { restarted.push_back(level); });

    for (const Case& c : {Case{"Primary", true}, Case{"Secondary", false}}) {
        SCOPED_TRACE(c.button);
        played.clear();
        restarted.clear();
        const auto level = MakeLevel(c.button);
        IViewFlow* flow = bench.Open(level);
        ASSERT_NE(flow, nullptr);
        const Task<> closed = flow->WaitForClose();
        bench.Tap(std::string("PopupManager/LevelInfoPopup/Frame/Buttons/") + c.button);
        EXPECT_EQ(played, c.isPlay ? std::vector{level} : std::vector<std::shared_ptr<Level>>{});
        EXPECT_EQ(restarted, c.isPlay ? std::vector<std::shared_ptr<Level>>{} : std::vector{level});
        bench.app.StepFrames(AnimationFrames + 1);
        EXPECT_TRUE(closed.IsCompleted());
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    }
}

TEST(LevelInfoPopupTest, ItsCloseButtonOnlyCloses) {
    Bench bench(540, 960);
    int clicks = 0;
    bench.popup->PlayClick.Subscribe([&](std::shared_ptr<Level>) { ++clicks; });
    bench.popup->RestartClick.Subscribe([&](std::shared_ptr<Level>) { ++clicks; });
    bench.Open(MakeLevel("tower"));
    bench.Tap("PopupManager/LevelInfoPopup/Frame/Close");
    bench.app.StepFrames(AnimationFrames + 1);
    EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    EXPECT_EQ(clicks, 0);
}

TEST(LevelInfoPopupTest, ItTellsHowManyObjectsOfTheLevelAreFound) {
    Bench bench(540, 960);
    const auto started = MakeLevel("harbour");
    started->ProgressState().Init({"anchor", "gull", "rope"}, 1);
    started->Progress().SetItem("gull", true);
    bench.Open(started);
    EXPECT_EQ(bench.Progress(), "Objects found: 1 / 3");
    PopupManager::Close(bench.popup);
    bench.app.StepFrames(AnimationFrames + 1);

    // The same popup, opened for another level, shows that level; a level whose item list is not
    // known yet shows only its count.
    bench.Open(MakeLevel("market"));
    EXPECT_EQ(bench.Progress(), "Objects found: 0");
    PopupManager::Close(bench.popup);
    bench.app.StepFrames(AnimationFrames + 1);

    Texts::SetLanguage(SystemLanguage::German);
    bench.Open(started);
    EXPECT_EQ(bench.Progress(), Texts::Format(Texts::Get("Message_YouFoundObjects", SystemLanguage::German), {"1 / 3"}));
    Texts::SetLanguage(SystemLanguage::English);
}

}  // namespace
}  // namespace orvia
