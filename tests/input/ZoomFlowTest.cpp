#include "input/ZoomFlow.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "input/IFlow.h"
#include "input/TutorialData.h"
#include "input/TutorialManager.h"
#include "input/ZoomHandView.h"
#include "level/GameView.h"
#include "level/GameplayTestSupport.h"
#include "level/LevelEndPopup.h"
#include "level/LevelScreenView.h"
#include "level/NoAdsPopup.h"
#include "mainscreen/MainScreen.h"
#include "support/TempFolder.h"
#include "support/TouchSimulator.h"
#include "ui/LevelLoadTransition.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvia {
namespace {

constexpr int FramesPerSecond = 60;

// The level screen opened through the real scene switches, with the tutorial manager following
// them and a pool that holds the hand.
class ZoomFlowTest : public test::OpenedLevelFixture {
protected:
    ZoomFlowTest() : touches([this] { app->StepFrames(1); }, TouchSimulator::Device::Touch) {
        testing::WriteText(resources / "UI/Pool.json", R"({ "_objects": [
            { "Element": "HiddenListItem", "PrePoolCount": 0 },
            { "Element": "HiddenLevelItem", "PrePoolCount": 0 },
            { "Element": "ErrorObject", "PrePoolCount": 0 },
            { "Element": "Blocker", "PrePoolCount": 0 },
            { "Element": "LoadingBlocker", "PrePoolCount": 0 },
            { "Element": "ZoomHandView", "PrePoolCount": 0 }
        ] })");
        Pool::Reset();
        LevelScreenView::RegisterPoolTemplates();
        Pool::Init();
        UIManager::ResetState();
        app->SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        PopupManager::Create({NoAdsPopup::Template(), LevelEndPopup::Template()});
        app->StepFrames(1);
        LevelScreenView::Register();
        SceneManager::Register(MainScreen::SceneName, &MainScreen::Build);
        TutorialManager::Reset();
        TutorialManager::Init();
        TutorialManager::Started().Subscribe([this](IFlow* flow) { events.push_back(Name("started", flow)); });
        TutorialManager::Completed().Subscribe([this](IFlow* flow) { events.push_back(Name("completed", flow)); });
    }

    ~ZoomFlowTest() override {
        TutorialManager::Reset();
        TutorialManager::Started().Clear();
        TutorialManager::Completed().Clear();
        UIManager::ResetState();
    }

    static std::string Name(const char* what, IFlow* flow) {
        return std::string(what) + (dynamic_cast<ZoomFlow*>(flow) ? " zoom" : flow ? " other" : " none");
    }

    void Open() {
        if (!level) {
            LoadLevel();
        }
        UIManager::OpenScene(LevelScreenView::SceneName, std::make_shared<LevelLoadTransition>(level));
        ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
        screen = dynamic_cast<LevelScreenView*>(UIManager::OpenedScene());
        ASSERT_NE(screen, nullptr);
    }
    void Leave() {
        screen->BackPressed();
        ASSERT_TRUE(Pump([] { return !UIManager::IsTransition(); }));
        ASSERT_EQ(SceneManager::ActiveSceneName(), MainScreen::SceneName);
        screen = nullptr;
    }
    void Seconds(float seconds) { app->StepFrames(static_cast<int>(seconds * FramesPerSecond + 0.5f)); }
    ZoomFlow* Flow() const { return dynamic_cast<ZoomFlow*>(TutorialManager::Flow()); }
    ZoomHandView* Hand() const { return Flow() ? Flow()->Hand() : nullptr; }
    // Two fingers spreading over the middle of the picture.
    void Zoom() { touches.Pinch(ScreenCenter(screen->GameContainer()), 120.0f, 300.0f, 12); }

    TouchSimulator touches;
    LevelScreenView* screen = nullptr;
    std::vector<std::string> events;
};

TEST_F(ZoomFlowTest, TheHandShowsAfterTenSecondsAndAZoomHidesItAndCountsOnce) {
    Open();
    EXPECT_EQ(events, (std::vector<std::string>{"completed none", "started zoom"}));
    Seconds(9.0f);
    EXPECT_EQ(Hand(), nullptr) << "not before ten seconds";
    Seconds(2.0f);
    ZoomHandView* hand = Hand();
    ASSERT_NE(hand, nullptr);
    Node* node = hand->Transform();
    EXPECT_EQ(node->Parent(), screen->GameContainer());
    const Vec2 field = screen->GameContainer()->Size();
    EXPECT_EQ(node->AnchoredPosition(), Vec2(field.x * 0.25f, field.y * 0.25f - 1.0f));
    EXPECT_TRUE(hand->IsPlaying());

    Zoom();
    Seconds(ZoomHandView::HideSeconds + 0.1f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u) << "the hand went back to the pool";
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1);
    EXPECT_FALSE(TutorialData::IsZoomTutorialComplete());
    EXPECT_EQ(TutorialManager::Flow(), nullptr);
    EXPECT_EQ(events.back(), "completed zoom");

    Zoom();
    Seconds(12.0f);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1) << "later zooms of the visit count nothing";
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u) << "and show no hand";
}

TEST_F(ZoomFlowTest, TheHandGrowsInAndPulsesUntilHidden) {
    Open();
    Seconds(9.5f);
    // The countdown ticks once a second: find the frame the hand appears in.
    ASSERT_TRUE(app->RunUntil([this] { return Hand() != nullptr; }, 2 * FramesPerSecond));
    Node* node = Hand()->Transform();
    EXPECT_LT(node->LocalScale().x, 0.1f) << "it starts from nothing";
    Seconds(ZoomHandView::AppearSeconds);
    EXPECT_NEAR(node->LocalScale().x, 1.0f, 0.05f);
    Seconds(ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, ZoomHandView::PulseScale, 0.05f);
    Seconds(ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, 1.0f, 0.05f);
    Seconds(3 * ZoomHandView::PulseHalfSeconds);
    EXPECT_NEAR(node->LocalScale().x, ZoomHandView::PulseScale, 0.05f) << "it keeps pulsing";
}

TEST_F(ZoomFlowTest, ZoomingBeforeTenSecondsShowsNoHandAndCounts) {
    Open();
    Seconds(3.0f);
    Zoom();
    Seconds(12.0f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 0u) << "no hand was ever taken";
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 1);
}

TEST_F(ZoomFlowTest, LeavingWithoutZoomingPutsTheHandBackAndCountsNothing) {
    Open();
    Seconds(11.0f);
    ASSERT_NE(Hand(), nullptr);
    events.clear();
    Leave();
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 0);
    EXPECT_EQ(events.front(), "completed zoom") << "observers hear the stopped flow";
    EXPECT_EQ(TutorialManager::Flow(), nullptr);

    Open();
    EXPECT_EQ(events.back(), "started zoom") << "the tutorial runs again in the next level";
}

TEST_F(ZoomFlowTest, LeavingWhileTheHandHidesReleasesItOnce) {
    Open();
    Seconds(11.0f);
    ASSERT_NE(Hand(), nullptr);
    Zoom();
    Leave();
    Seconds(1.0f);
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 1u);
}

TEST_F(ZoomFlowTest, TheSecondCountedVisitCompletesTheTutorialForGood) {
    TutorialData::SetTotalCompletedZoomTutorial(1);
    Open();
    Zoom();
    Seconds(0.5f);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 2);
    EXPECT_TRUE(TutorialData::IsZoomTutorialComplete());
    EXPECT_EQ(PreferenceStore::GetInt(TutorialData::IsZoomTutorialCompleteKey), 1);
    Leave();
    events.clear();
    Open();
    Seconds(12.0f);
    EXPECT_EQ(TutorialManager::Flow(), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"completed none"})) << "no flow starts any more";
    EXPECT_EQ(Pool::IdleCount<ZoomHandView>(), 0u);
}

struct StoredCase {
    const char* name;
    std::optional<int> stored;
    bool complete;
};

class TutorialDataTest : public ::testing::TestWithParam<StoredCase> {
protected:
    void SetUp() override {
        PreferenceStore::Unload();
        Paths::SetDataDir(data.Path());
    }
    void TearDown() override {
        PreferenceStore::Unload();
        Paths::SetDataDir({});
    }

    testing::TempFolder data;
};

TEST_P(TutorialDataTest, IsCompleteExactlyWhenTheStoredValueIsOne) {
    if (GetParam().stored) {
        PreferenceStore::SetInt(TutorialData::IsZoomTutorialCompleteKey, *GetParam().stored);
    }
    EXPECT_EQ(TutorialData::IsZoomTutorialComplete(), GetParam().complete);
    EXPECT_EQ(TutorialData::TotalCompletedZoomTutorial(), 0) << "a missing total reads as 0";
}

INSTANTIATE_TEST_SUITE_P(ZoomTutorial, TutorialDataTest,
                         ::testing::Values(StoredCase{"Missing", std::nullopt, false}, StoredCase{"One", 1, true},
                                           StoredCase{"Two", 2, false}, StoredCase{"Zero", 0, false}),
                         [](const ::testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orvia
