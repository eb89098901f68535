/*
 * Checks when the rate prompt is requested and how its outcome is recorded, using a scripted store
 * review and frames stepped by hand. A completed level raises a static event of Gameplay, the
 * manager counts it, and from the third one on the request follows once the main screen has stayed
 * for two seconds. The manager, the scene registry and the preference store are static, so the
 * fixture resets them around each test. A starting count or stored flag is set before Init.
 */
#include "services/RateUsManager.h"

#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "level/Gameplay.h"
#include "mainscreen/MainScreen.h"
#include "platform/IStoreReview.h"
#include "services/NativeUIManager.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "tasks/TaskCompletionSource.h"
#include "ui/UIManager.h"
#include "ui/ViewScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvia {
namespace {

// A store review that records its requests and answers with the codes it is given.
class ScriptedReview final : public IStoreReview {
public:
    Task<ReviewRequest> RequestReviewFlow() override {
        ++requests;
        // The running count also becomes the content of the review info, so the first flow carries
        // 1.
        co_return ReviewRequest{requestError, {requests}};
    }
    Task<ReviewErrorCode> LaunchReviewFlow(ReviewInfo) override {
        ++launches;
        co_return launchError;
    }

    int requests = 0;
    int launches = 0;
    ReviewErrorCode requestError = ReviewErrorCode::NoError;
    ReviewErrorCode launchError = ReviewErrorCode::NoError;
};

// Any scene that is not the main screen: the level screen, say.
class OtherScene final : public ViewScene {
public:
    void BackPressed() override {}
};

ApplicationOptions InFolder(const testing::TempFolder& folder) {
    ApplicationOptions options;
    options.dataDir = folder.Path();
    return options;
}

constexpr int FramesPerSecond = 60;

class RateUsManagerTest : public ::testing::Test {
protected:
    RateUsManagerTest() : app(InFolder(folder)) {
        PreferenceStore::Unload();
        UIManager::ResetState();
        RateUsManager::Reset();
        NativeUIManager::SetStoreReview(review);
        mainScreen = app.SceneRoot()->CreateChild("Main")->AddComponent<MainScreen>();
        other = app.SceneRoot()->CreateChild("Other")->AddComponent<OtherScene>();
        app.StepFrames(1);
    }

    ~RateUsManagerTest() override {
        RateUsManager::Reset();
        NativeUIManager::Reset();
        UIManager::ResetState();
        PreferenceStore::Unload();
        Paths::SetDataDir({});
    }

    void Show(ViewScene* scene) { UIManager::RegisterScene(scene); }

    // A level completed while away from the main screen.
    void CompleteLevel() {
        // The scene changes before the event is raised, so the completion arrives while the main
        // screen is away and the two-second wait cannot begin until a test shows it again.
        Show(other);
        Gameplay::CompletedLevel().Invoke();
        app.StepFrames(1);
    }

    // The product is cut down to whole frames: 1.9 s is 114 frames and 0.2 s is 12 more, which
    // together pass the 120 frames of two seconds.
    void StaySeconds(double seconds) { app.StepFrames(static_cast<int>(seconds * FramesPerSecond)); }

    // Declared before app, whose initialiser reads the folder's path, and therefore destroyed
    // after it.
    testing::TempFolder folder;
    test::TestApplication app;
    std::shared_ptr<ScriptedReview> review = std::make_shared<ScriptedReview>();
    // Not owned here: the components belong to nodes under the application's scene root.
    MainScreen* mainScreen = nullptr;
    OtherScene* other = nullptr;
};

TEST_F(RateUsManagerTest, TheThirdCompletionAsksTwoSecondsAfterTheMainScreenIsBack) {
    RateUsManager::Init();
    CompleteLevel();
    CompleteLevel();
    EXPECT_EQ(RateUsManager::CompletedLevels(), 2);
    Show(mainScreen);
    StaySeconds(3);
    EXPECT_EQ(review->requests, 0) << "two completions are not enough";

    CompleteLevel();
    EXPECT_EQ(RateUsManager::CompletedLevels(), 3);
    StaySeconds(5);
    EXPECT_EQ(review->requests, 0) << "not while the player is elsewhere";
    LogCapture log;
    Show(mainScreen);
    StaySeconds(1.9);
    EXPECT_EQ(review->requests, 0);
    StaySeconds(0.2);
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(review->launches, 1);
    EXPECT_TRUE(RateUsManager::ShowedRateUs());
    // The store is checked as well as the manager, since a later start takes the flag from there.
    EXPECT_EQ(PreferenceStore::GetInt(RateUsManager::ShowedRateUsKey), 1);
    EXPECT_TRUE(log.Contains("RateUs Requested"));
    EXPECT_TRUE(log.Contains("[ShowRateUs] Complete"));

    // Once asked, never again: the next completion drops the subscription without counting.
    CompleteLevel();
    Show(mainScreen);
    StaySeconds(3);
    EXPECT_EQ(review->requests, 1);
    EXPECT_EQ(RateUsManager::CompletedLevels(), 3);
}

TEST_F(RateUsManagerTest, LeavingTheMainScreenWithinTwoSecondsPutsThePromptOffToTheNextCompletion) {
    // Two completions are preset, so the next one is the third.
    RateUsManager::SetCompletedLevels(2);
    RateUsManager::Init();
    CompleteLevel();
    Show(mainScreen);
    StaySeconds(1);
    // One second on the main screen and two elsewhere make three in all, so a timer that ignored
    // the change of scene would have asked by now.
    Show(other);
    StaySeconds(2);
    EXPECT_EQ(review->requests, 0);
    EXPECT_FALSE(RateUsManager::ShowedRateUs());

    CompleteLevel();
    // The count has gone past three and the prompt still comes, so the condition is three or more,
    // not exactly three.
    EXPECT_EQ(RateUsManager::CompletedLevels(), 4);
    Show(mainScreen);
    StaySeconds(2.1);
    EXPECT_EQ(review->requests, 1);
}

TEST_F(RateUsManagerTest, RatingFromTheSettingsFirstStopsTheCounting) {
    RateUsManager::Init();
    CompleteLevel();
    // Execute asks at once, with a single completion counted and no wait on the main screen.
    RateUsManager::Execute();
    app.StepFrames(1);
    EXPECT_EQ(review->requests, 1);
    for (int i = 0; i < 3; ++i) {
        CompleteLevel();
    }
    Show(mainScreen);
    StaySeconds(3);
    // Three further completions would have made four, enough for a prompt. The count stays at 1
    // because the flag set by Execute ends the counting.
    EXPECT_EQ(RateUsManager::CompletedLevels(), 1);
    EXPECT_EQ(review->requests, 1);
}

TEST_F(RateUsManagerTest, WithTheFlagSetAtStartNothingIsCounted) {
    // Written straight to the store before Init, as an earlier run would leave it.
    PreferenceStore::SetInt(RateUsManager::ShowedRateUsKey, 1);
    RateUsManager::Init();
    for (int i = 0; i < 4; ++i) {
        CompleteLevel();
    }
    Show(mainScreen);
    StaySeconds(3);
    EXPECT_EQ(RateUsManager::CompletedLevels(), 0);
    EXPECT_EQ(review->requests, 0);
}

TEST_F(RateUsManagerTest, ReviewErrorsAreLoggedByNameAndTheFlagStays) {
    // launches is 0 when the request itself fails, because the flow stops before the launch, and 1
    // when the launch is what fails.
    struct Case {
        ReviewErrorCode request;
        ReviewErrorCode launch;
        int launches;
        const char* logged;
    };
    for (const Case& c : {Case{ReviewErrorCode::PlayStoreNotFound, ReviewErrorCode::NoError, 0,
                               "[Rate us] PlayStoreNotFound"},
                          Case{ReviewErrorCode::NoError, ReviewErrorCode::ErrorLaunchingFlow, 1,
                               "[Rate us] ErrorLaunchingFlow"}}) {
        SCOPED_TRACE(c.logged);
        // The round before leaves the flag set. Without clearing it, the last check would pass
        // even if Execute had not set it again.
        RateUsManager::SetShowedRateUs(false);
        review->launches = 0;
        review->requestError = c.request;
        review->launchError = c.launch;
        // A new capture for each case keeps the lines of the first from satisfying the checks of
        // the second.
        LogCapture log;
        RateUsManager::Execute();
        app.StepFrames(2);
        EXPECT_TRUE(RateUsManager::LastReview().IsCompleted());
        EXPECT_EQ(review->launches, c.launches);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_FALSE(log.Contains("[ShowRateUs] Complete"));
        EXPECT_TRUE(RateUsManager::ShowedRateUs());
    }
}

TEST_F(RateUsManagerTest, ShowRateUsAnswersWhetherTheLaunchEndedWithoutError) {
    Task<bool> fine = NativeUIManager::ShowRateUs();
    app.StepFrames(2);
    ASSERT_TRUE(fine.IsCompleted());
    EXPECT_TRUE(fine.Result());

    // Only the launch is made to fail while the request still succeeds, so the false answer comes
    // from the second step.
    review->launchError = ReviewErrorCode::ErrorLaunchingFlow;
    Task<bool> failed = NativeUIManager::ShowRateUs();
    app.StepFrames(2);
    ASSERT_TRUE(failed.IsCompleted());
    EXPECT_FALSE(failed.Result());
}

}  // namespace
}  // namespace orvia
