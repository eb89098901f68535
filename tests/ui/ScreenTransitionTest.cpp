#include "ui/DefaultTransition.h"
#include "ui/LevelLoadTransition.h"
#include "ui/MainScreenTransition.h"

#include "app/LoadingScene.h"
#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "content/Level.h"
#include "ui/ILevelScreen.h"
#include "ui/LoadingBlocker.h"

#include "app/GameFlowSupport.h"
#include "support/LogCapture.h"
#include "tasks/Awaitables.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

constexpr const char* LevelScene = "Level";
constexpr const char* MainScene = "Main";

// What the transitions did to the level scene, in order; shared by every copy of the scene.
std::vector<std::string>& Journal() {
    // Static, so it outlives the scenes that write to it and also the test itself. SetUp clears it
    // for that reason.
    static std::vector<std::string> journal;
    return journal;
}

class RecordingLevelScreen final : public ViewScene, public ILevelScreen {
public:
    // Sets up over three frames, as a large level does; the indicator covers every one of them.
    Task<> Init(std::shared_ptr<Level> level) override {
        std::string entry = "Init " + level->Name();
        for (int frame = 0; frame < 3; ++frame) {
            entry += IsCovered() ? " covered" : " shown";
            co_await NextFrame();
        }
        Journal().push_back(entry);
    }
    void BackPressed() override {}

protected:
    Task<> OnOpenStart() override {
        // The indicator still covers the screen while the scene prepares itself.
        Journal().push_back(std::string("OpenStart") + (IsCovered() ? " covered" : ""));
        co_return;
    }

private:
    static bool IsCovered() {
        const Node* blocker = PopupManager::Transform()->Find("LoadingBlocker");
        return blocker && blocker->ActiveInHierarchy();
    }
};

// The whole game up to its main screen, with a level scene that writes down what it is told.
class ScreenTransitionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        // Has to come before Start, so that the start-up doesn't stop to ask for consent.
        flow.AcceptConsentBeforeStart();
        flow.Start();
        SceneManager::Register(LevelScene, [](Node& root) {
            root.CreateChild("Main Camera")->AddComponent<orvia::Camera>();
            root.CreateChild("LevelScreen")->AddComponent<RecordingLevelScreen>();
        });
        ASSERT_TRUE(flow.PumpUntilScene(MainScene));
        // Read only after the main screen is up, when the level data has been loaded.
        level = DataMap::Data().front()->Levels().front();
        ASSERT_NE(level, nullptr);
    }

    // Opens the level and pumps until the popup T is up (or the switch is over).
    void OpenLevel() {
        // The fixture keeps a share of the transition, so its result and indicator can still be
        // read after the switch is over.
        transition = std::make_shared<LevelLoadTransition>(level);
        UIManager::OpenScene(LevelScene, transition);
    }

    bool PumpUntilSwitched() {
        return flow.Pump([] { return !UIManager::IsTransition(); }, std::chrono::seconds(40));
    }

    // Answers the retry popup on top: retry with its button, or close it without retrying.
    void Answer(bool retry) {
        // Both error popups derive from RetryPopup, so one helper serves them. A failed assertion
        // here leaves only this helper; the calling test goes on.
        auto* popup = dynamic_cast<RetryPopup*>(PopupManager::TopPopup());
        ASSERT_NE(popup, nullptr);
        if (retry) {
            flow.TapNode(popup->RetryButton()->GetNode());
        } else {
            flow.CloseTopPopup();
        }
    }

    LoadingBlocker* Indicator() const { return transition ? transition->Blocker() : nullptr; }

    LogCapture log;
    GameFlow flow;
    std::shared_ptr<Level> level;
    std::shared_ptr<LevelLoadTransition> transition;
};

TEST_F(ScreenTransitionTest, ALevelWithItsContentIsGivenToTheLevelScreenBeforeItPreparesItself) {
    OpenLevel();
    ASSERT_TRUE(PumpUntilSwitched());
    EXPECT_EQ(SceneManager::ActiveSceneName(), LevelScene);
    EXPECT_EQ(transition->Result(), LoadResult::Success);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Init " + level->Name() + " covered covered covered", "OpenStart covered"}));
    // The indicator went back to the pool.
    EXPECT_EQ(PopupManager::Transform()->Find("LoadingBlocker"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(level->ContentLocalPath()));
}

TEST_F(ScreenTransitionTest, TheLevelsContentLoadsWhileTheIndicatorFadesIn) {
    OpenLevel();
    ASSERT_TRUE(flow.Pump([this] { return Indicator() != nullptr; }));
    flow.App().StepFrames(1);
    // The main screen is still there under the fading indicator, and the content is on its way.
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScene);
    EXPECT_TRUE(level->Content().IsLoading() || level->Content().IsLoaded());
    ASSERT_TRUE(PumpUntilSwitched());
    EXPECT_EQ(transition->Result(), LoadResult::Success);
    // The one load served the switch: the screen was given the level once.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Init " + level->Name() + " covered covered covered", "OpenStart covered"}));
}

TEST_F(ScreenTransitionTest, OfflineTheNoInternetPopupOpensAboveTheIndicatorAndRetryLoadsAgain) {
    ASSERT_TRUE(flow.Server().SetRefusing(true));
    OpenLevel();
    ASSERT_TRUE(flow.PumpUntilPopup<NoInternetPopup>());
    ASSERT_NE(Indicator(), nullptr);
    EXPECT_TRUE(Indicator()->ProgressSlider()->ActiveSelf()) << "a level load shows its progress bar";
    // The indicator lies beneath the backdrop and the popups.
    EXPECT_EQ(Indicator()->GetNode()->SiblingIndex(), 0);

    ASSERT_TRUE(flow.Server().SetRefusing(false));
    Answer(true);
    ASSERT_TRUE(PumpUntilSwitched());
    EXPECT_EQ(SceneManager::ActiveSceneName(), LevelScene);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Init " + level->Name() + " covered covered covered", "OpenStart covered"}));
}

TEST_F(ScreenTransitionTest, ClosingTheErrorPopupWithoutRetryReturnsToTheMainScreen) {
    struct Case {
        const char* what;
        bool refuse;         // else the server answers 500 for the bundle
    };
    for (const Case c : {Case{"no internet", true}, Case{"server error", false}}) {
        SCOPED_TRACE(c.what);
        Journal().clear();
        if (c.refuse) {
            ASSERT_TRUE(flow.Server().SetRefusing(true));
        } else {
            std::string error;
            // The rule joins a status and a path with an at sign, so only this level's bundle is
            // answered with 500 and other requests are served as usual.
            flow.Server().SetFaults({*ContentFaultRule::Parse("500@" + level->ContentRemotePath(), error)});
        }
        OpenLevel();
        if (c.refuse) {
            ASSERT_TRUE(flow.PumpUntilPopup<NoInternetPopup>());
        } else {
            ASSERT_TRUE(flow.PumpUntilPopup<ServerErrorPopup>());
        }
        Answer(false);
        ASSERT_TRUE(PumpUntilSwitched());
        EXPECT_EQ(SceneManager::ActiveSceneName(), MainScene);
        EXPECT_TRUE(Journal().empty()) << "the level scene was never told anything";
        EXPECT_NE(flow.App().Find("Canvas/Categories/Content/Category all"), nullptr)
            << "the main screen prepared itself again";
        EXPECT_EQ(PopupManager::Transform()->Find("LoadingBlocker"), nullptr);
        // Both kinds of failure are undone whichever the row used, so the second row doesn't
        // inherit the refused connections of the first.
        ASSERT_TRUE(flow.Server().SetRefusing(false));
        flow.Server().ClearFaults();
    }
}

TEST_F(ScreenTransitionTest, BrokenContentFailsTheSwitchWithoutAPopup) {
    // The file is replaced on the server, so the download itself succeeds and only reading the
    // content fails. That gives ContentIssue, where a retry popup would be of no use.
    testing::WriteText(flow.ServerRoot() / level->ContentRemotePath(), "not a bundle");
    OpenLevel();
    bool popupShown = false;
    ASSERT_TRUE(flow.Pump([&] {
        // Remembered from frame to frame, because a popup that opened and closed again would not
        // be seen at the end.
        popupShown = popupShown || PopupManager::TopPopup() != nullptr;
        return !UIManager::IsTransition();
    }));
    EXPECT_FALSE(popupShown);
    EXPECT_EQ(transition->Result(), LoadResult::ContentIssue);
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScene);
}

TEST_F(ScreenTransitionTest, TheMainScreenIsPreparedBeforeTheIndicatorFades) {
    OpenLevel();
    ASSERT_TRUE(PumpUntilSwitched());
    auto back = std::make_shared<MainScreenTransition>();
    UIManager::OpenScene(MainScene, back);
    // Until the main screen has filled its list the indicator stays fully opaque.
    bool sawListUnderFullCover = false;
    ASSERT_TRUE(flow.Pump([&] {
        // There is an indicator only during part of the switch, so null is skipped. The other two
        // conditions narrow the sample to frames where the main scene is active and its list is
        // filled.
        if (LoadingBlocker* indicator = back->Blocker();
            indicator && SceneManager::ActiveSceneName() == MainScene &&
            flow.App().Find("Canvas/Categories/Content/Category all")) {
            // One such frame at full opacity is enough. If the fade began before the list was
            // filled, the alpha would already be below 1 in all of them.
            sawListUnderFullCover = sawListUnderFullCover || indicator->Group()->Alpha() == 1.0f;
        }
        return !UIManager::IsTransition();
    }));
    EXPECT_TRUE(sawListUnderFullCover);
    EXPECT_EQ(SceneManager::ActiveSceneName(), MainScene);
}

TEST_F(ScreenTransitionTest, TheDefaultTransitionCoversARestartAndLeavesTheLoadingSceneToItself) {
    ASSERT_NE(std::dynamic_pointer_cast<DefaultTransition>(UIManager::DefaultLoadProcess()), nullptr);
    // No transition is passed, so the default one does the work.
    UIManager::OpenScene(LoadingScene::SceneName);
    // Held here: the loading flow installs a fresh default transition while this one still runs.
    const auto process = std::dynamic_pointer_cast<DefaultTransition>(UIManager::DefaultLoadProcess());
    // Waits until the indicator has been taken. Without this, the null check below would also pass
    // for a transition that had not shown one.
    ASSERT_TRUE(flow.Pump([&] { return process->Blocker() != nullptr; }));
    ASSERT_TRUE(flow.PumpUntilScene(MainScene));
    EXPECT_EQ(process->Blocker(), nullptr) << "handed back";
    EXPECT_EQ(PopupManager::Transform()->Find("LoadingBlocker"), nullptr);
}

}  // namespace
}  // namespace orvia::test
