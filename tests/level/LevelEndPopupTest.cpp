#include "level/LevelEndPopup.h"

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
constexpr const char* Frame = "PopupManager/LevelEndPopup/Frame/";

ApplicationOptions InFolder(const testing::TempFolder& folder) {
    ApplicationOptions options;
    options.windowWidth = 540;
    options.windowHeight = 960;
    options.dataDir = folder.Path();
    return options;
}

class LevelEndPopupTest : public ::testing::Test {
protected:
    LevelEndPopupTest() : app(InFolder(folder)), touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        Texts::SetLanguage(SystemLanguage::English);
        DataStorage::SetDataDirectory(folder.Path());
        UIManager::ResetState();
        Pool::Reset();
        Pool::Init();
        app.SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
        manager = PopupManager::Create({LevelEndPopup::Template()});
        app.StepFrames(1);
        popup = manager->GetView<LevelEndPopup>();
        popup->RestartClick.Subscribe([this](std::shared_ptr<Level> level) { restarted.push_back(level); });
        popup->HomeClick.Subscribe([this](std::shared_ptr<Level> level) { wentHome.push_back(level); });
    }

    ~LevelEndPopupTest() override {
        Pool::Reset();
        UIManager::ResetState();
        Paths::SetDataDir({});
        Texts::SetLanguage(SystemLanguage::English);
    }

    // A level with every item found (it has none), as the level screen has it when it opens the
    // popup.
    static std::shared_ptr<Level> CompletedLevel() {
        auto level = MakeLevel("lighthouse");
        level->ProgressState().Init({}, 1);
        return level;
    }

    static std::shared_ptr<Level> MakeLevel(const char* name) {
        return std::make_shared<Level>(
            LevelConfig{{"city"}, std::string("previews/") + name + ".jpg", std::string("levels/") + name, 1},
            *GameConfig::ParseDate("2026-01-01"));
    }

    IViewFlow* Open(std::shared_ptr<Level> level) {
        IViewFlow* flow = PopupManager::Open<LevelEndPopup>(std::move(level), true);
        app.StepFrames(AnimationFrames);
        return flow;
    }

    void Tap(const std::string& path) {
        const Node* node = app.Find(path);
        ASSERT_NE(node, nullptr) << path;
        touches.Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
    }

    std::string EndText() const {
        const Text* text = app.Find<Text>(std::string(Frame) + "Title");
        return text ? text->GetText() : std::string();
    }

    // The folder goes last, after the application has stopped the workers that write into it.
    testing::TempFolder folder;
    test::TestApplication app;
    TouchSimulator touches;
    PopupManager* manager = nullptr;
    LevelEndPopup* popup = nullptr;
    std::vector<std::shared_ptr<Level>> restarted;
    std::vector<std::shared_ptr<Level>> wentHome;
};

TEST_F(LevelEndPopupTest, ACompletedLevelIsPraisedAndAnUnfinishedOneSentBackToLooking) {
    Open(CompletedLevel());
    EXPECT_EQ(EndText(), "Well done!");
    PopupManager::Close(popup);
    app.StepFrames(AnimationFrames + 1);

    auto unfinished = MakeLevel("harbour");
    unfinished->ProgressState().Init({"anchor"}, 1);
    Open(unfinished);
    EXPECT_EQ(EndText(), Texts::Message_FindMore());
    PopupManager::Close(popup);
    app.StepFrames(AnimationFrames + 1);

    Texts::SetLanguage(SystemLanguage::German);
    Open(CompletedLevel());
    EXPECT_EQ(EndText(), Texts::Get("Message_WellDone", SystemLanguage::German));
}

TEST_F(LevelEndPopupTest, StartOverAndHomeRaiseTheirEventWithTheLevelAndClose) {
    struct Case {
        const char* button;
        bool isHome;
    };
    for (const Case& c : {Case{"Buttons/Primary", false}, Case{"Buttons/Secondary", true}}) {
        SCOPED_TRACE(c.button);
        restarted.clear();
        wentHome.clear();
        const auto level = CompletedLevel();
        IViewFlow* flow = Open(level);
        ASSERT_NE(flow, nullptr);
        const Task<> closed = flow->WaitForClose();
        Tap(std::string(Frame) + c.button);
        const std::vector<std::shared_ptr<Level>> none;
        EXPECT_EQ(wentHome, c.isHome ? std::vector{level} : none);
        EXPECT_EQ(restarted, c.isHome ? none : std::vector{level});
        app.StepFrames(AnimationFrames + 1);
        EXPECT_TRUE(closed.IsCompleted());
        EXPECT_EQ(PopupManager::TopPopup(), nullptr);
    }
}

TEST_F(LevelEndPopupTest, TheCloseButtonOnlyCloses) {
    IViewFlow* flow = Open(CompletedLevel());
    const Task<> closed = flow->WaitForClose();
    Tap(std::string(Frame) + "Close");
    app.StepFrames(AnimationFrames + 1);
    EXPECT_TRUE(closed.IsCompleted());
    EXPECT_TRUE(restarted.empty());
    EXPECT_TRUE(wentHome.empty());
}

}  // namespace
}  // namespace orvia
