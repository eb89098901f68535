/*
 * Checks the loading and showing rules that interstitial and rewarded ads share, running every
 * test once for each kind. A Unit describes a kind through member pointers into the fake network,
 * and the fixture turns them into plain helpers, so the test bodies rarely ask which kind they
 * drive. A test scripts the fake's answer, starts a load or show, lets the loop run, and then
 * compares the result, the recorded network calls and the counted events. Time limits are checked
 * from both sides: still pending just before, finished just after.
 */
#include "ads/AdDispatcher.h"

#include "ads/AdsTestSupport.h"
#include "ads/InterstitialDispatcher.h"
#include "ads/RewardedDispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::FakeAdsSdk;

// One of the two video units, as the tests drive it through the fake network.
struct Unit {
    const char* name;
    std::function<std::shared_ptr<AdDispatcher>(std::shared_ptr<IAdsSdk>)> make;
    // A function rather than a string, so the settings are read when a test runs and not while the
    // global Unit constants are being initialised.
    std::function<std::string()> id;
    // This and the next members point into FakeAdsSdk without an object; the fixture binds them to
    // the current test's sdk with the .* operator.
    FakeAdsSdk::LoadAnswer FakeAdsSdk::*loadAnswer;
    FakeAdsSdk::ShowAnswer FakeAdsSdk::*showAnswer;
    // An empty error reports a loaded ad; an error code reports a failed load.
    void (FakeAdsSdk::*finishLoad)(const std::string&, std::optional<AdErrorCode>);
    void (FakeAdsSdk::*setReady)(const std::string&, bool);
    void (FakeAdsSdk::*display)(const std::string&);
    void (FakeAdsSdk::*hide)(const std::string&);
    const char* loadCall;
    const char* showCall;
    const char* label;  // as the log lines name the kind
};

const Unit Interstitial{
    "Interstitial",
    [](std::shared_ptr<IAdsSdk> sdk) {
        return std::make_shared<InterstitialDispatcher>(AdsProjectSettings::Instance().PlatformSettings().InterstitialAdUnitId,
                                                        std::move(sdk));
    },
    [] { return AdsProjectSettings::Instance().PlatformSettings().InterstitialAdUnitId; },
    &FakeAdsSdk::interstitialLoad,
    &FakeAdsSdk::interstitialShow,
    &FakeAdsSdk::FinishInterstitialLoad,
    &FakeAdsSdk::SetInterstitialReady,
    &FakeAdsSdk::DisplayInterstitial,
    &FakeAdsSdk::HideInterstitial,
    "LoadInterstitial",
    "ShowInterstitial",
    "Interstitial",
};

const Unit Rewarded{
    "Rewarded",
    [](std::shared_ptr<IAdsSdk> sdk) {
        return std::make_shared<RewardedDispatcher>(AdsProjectSettings::Instance().PlatformSettings().RewardedAdUnitId,
                                                    std::move(sdk));
    },
    [] { return AdsProjectSettings::Instance().PlatformSettings().RewardedAdUnitId; },
    &FakeAdsSdk::rewardedLoad,
    &FakeAdsSdk::rewardedShow,
    &FakeAdsSdk::FinishRewardedLoad,
    &FakeAdsSdk::SetRewardedReady,
    &FakeAdsSdk::DisplayRewarded,
    &FakeAdsSdk::HideRewarded,
    "LoadRewardedAd",
    "ShowRewardedAd",
    "Rewarded",
};

class AdDispatcherTest : public testing::AdsFixture, public ::testing::WithParamInterface<Unit> {
protected:
    // The base runs first because the dispatcher is built on its sdk. The counters are subscribed
    // before a test body starts, so they see the first event as well.
    void SetUp() override {
        AdsFixture::SetUp();
        dispatcher = Kind().make(sdk);
        dispatcher->Loaded.Subscribe([this] { ++loaded; });
        dispatcher->Shown.Subscribe([this] { ++shown; });
        dispatcher->Hidden.Subscribe([this] { ++hidden; });
    }

    void TearDown() override {
        // Released before the base tears down, in the reverse order of SetUp, so the dispatcher
        // doesn't outlive the fixture it was built on.
        dispatcher.reset();
        AdsFixture::TearDown();
    }

    static const Unit& Kind() { return GetParam(); }
    std::string Id() const { return Kind().id(); }
    // Must match the fake's record exactly: the call name, one space, then the unit id.
    std::string LoadCall() const { return std::string(Kind().loadCall) + " " + Id(); }
    std::string ShowCall() const { return std::string(Kind().showCall) + " " + Id(); }
    // Returns a reference, so a test scripts the next answer by assigning to it.
    FakeAdsSdk::LoadAnswer& LoadAnswer() { return (*sdk).*(Kind().loadAnswer); }
    FakeAdsSdk::ShowAnswer& ShowAnswer() { return (*sdk).*(Kind().showAnswer); }
    void SetReady(bool ready) { ((*sdk).*(Kind().setReady))(Id(), ready); }

    std::shared_ptr<AdDispatcher> dispatcher;
    int loaded = 0;
    int shown = 0;
    int hidden = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the unit's name in failure
// messages, instead of the raw bytes of the struct.
void PrintTo(const Unit& unit, std::ostream* out) { *out << unit.name; }

// The name becomes the suffix of each test, as in Units/AdDispatcherTest.SomeTest/Rewarded, so it
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Units, AdDispatcherTest, ::testing::Values(Interstitial, Rewarded),
                         [](const ::testing::TestParamInfo<Unit>& info) { return std::string(info.param.name); });

// --- Loading ----------------------------------------------------------------------------------

TEST_P(AdDispatcherTest, ALoadAnswersWhatTheNetworkReportsAndOnlyALoadedAdRaisesLoaded) {
    struct Case {
        const char* name;
        FakeAdsSdk::LoadAnswer answer;
        bool result;
    };
    for (const Case& c : {Case{"loaded", FakeAdsSdk::LoadAnswer::Loaded(), true},
                          Case{"no fill", FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill), false},
                          Case{"network error", FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NetworkError), false}}) {
        SCOPED_TRACE(c.name);
        // The first case leaves the unit ready. Without this, the "no fill" case would answer true
        // from that ad and never reach the network.
        SetReady(false);
        loaded = 0;
        sdk->ClearCalls();
        LoadAnswer() = c.answer;
        EXPECT_EQ(Await(dispatcher->LoadAsync()), c.result);
        // Exactly one call, also after a failure: the dispatcher doesn't retry by itself.
        EXPECT_EQ(sdk->Calls(), std::vector<std::string>{LoadCall()});
        EXPECT_EQ(loaded, c.result ? 1 : 0);
        EXPECT_EQ(dispatcher->IsReady(), c.result);
    }
    // A unit that is ready already answers at once, without asking the network again.
    SetReady(true);
    sdk->ClearCalls();
    EXPECT_TRUE(Await(dispatcher->LoadAsync()));
    EXPECT_TRUE(sdk->Calls().empty());
}

TEST_P(AdDispatcherTest, ALoadTheNetworkNeverAnswersFailsAfterTenSecondsAndALateAnswerChangesNothing) {
    Task<bool> load = dispatcher->LoadAsync();
    // The two waits bracket the limit: pending at 9.8 s, finished by 10.1 s.
    RunFor(9800ms);
    EXPECT_FALSE(load.IsCompleted()) << "still within the limit";
    // An ASSERT, so that Result is read only from a completed task.
    ASSERT_TRUE(PassedAfter(300ms, [&] { return load.IsCompleted(); }));
    EXPECT_FALSE(load.Result());
    EXPECT_EQ(loaded, 0);

    ((*sdk).*(Kind().finishLoad))(Id(), std::nullopt);
    // Gives the late answer a few frames to arrive; checking at once could miss a Loaded event
    // that is still on its way.
    loop->Frames(3);
    EXPECT_EQ(loaded, 0) << "nobody listens any more";
    EXPECT_TRUE(dispatcher->IsReady()) << "the network has it all the same, and the next load finds it";
}

TEST_P(AdDispatcherTest, ALoaderIgnoresTheNotificationsOfOtherUnitsAndHearsItsOwnFromAnyThread) {
    sdk->raiseOnOtherThread = true;
    Task<bool> load = dispatcher->LoadAsync();
    ((*sdk).*(Kind().finishLoad))("another-unit", std::nullopt);
    ((*sdk).*(Kind().finishLoad))("another-unit", AdErrorCode::NoFill);
    // One foreign success and one foreign failure were sent, since mistaking either for the unit's
    // own would complete the load. The frames let both arrive before the check.
    loop->Frames(5);
    EXPECT_FALSE(load.IsCompleted());
    ((*sdk).*(Kind().finishLoad))(Id(), std::nullopt);
    EXPECT_TRUE(Await(load));
    EXPECT_EQ(loaded, 1);
}

TEST_P(AdDispatcherTest, LoadLinesGoToTheAdvertisementLoggerOnlyWhileItsSwitchIsOn) {
    LoadAnswer() = FakeAdsSdk::LoadAnswer::Loaded();
    Await(dispatcher->LoadAsync());
    const std::string label = Kind().label;
    EXPECT_TRUE(log->Contains("[Advertisement] [" + Id() + " " + label + " Load start"));
    EXPECT_TRUE(log->Contains("[Advertisement] [" + Id() + "] " + label + " Load complete True"));

    // The unit must need the network again. If it were still ready, the load would return early
    // and the missing log lines would prove little.
    SetReady(false);
    log->Clear();
    Verbose::Ads().SetVerbose(false);
    LoadAnswer() = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    EXPECT_FALSE(Await(dispatcher->LoadAsync()));
    EXPECT_FALSE(log->Contains("Load"));
}

// --- Showing ----------------------------------------------------------------------------------

TEST_P(AdDispatcherTest, AShowEndsWhenTheNetworkClosesTheAdAndOnlyAVideoWatchedToTheEndIsASuccess) {
    // The expected results differ only for an ad closed early: an interstitial has still done its
    // job, while a rewarded video counts as canceled.
    struct Case {
        FakeAdsSdk::ShowAnswer answer;
        AdDisplayResult interstitial;
        AdDisplayResult rewarded;
    };
    for (const Case& c : {Case{FakeAdsSdk::ShowAnswer::WatchedToEnd, AdDisplayResult::Success, AdDisplayResult::Success},
                          Case{FakeAdsSdk::ShowAnswer::ClosedEarly, AdDisplayResult::Success, AdDisplayResult::Canceled}}) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        shown = hidden = 0;
        // Each show uses up the ad, so every pass needs a ready one.
        SetReady(true);
        ShowAnswer() = c.answer;
        sdk->raiseOnOtherThread = true;
        const AdDisplayResult result = Await(dispatcher->ShowAsync());
        // The column is chosen by Unit::name, so renaming "Rewarded" there would select the
        // interstitial results.
        EXPECT_EQ(result, std::string(Kind().name) == "Rewarded" ? c.rewarded : c.interstitial);
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(dispatcher->IsShowing());
        EXPECT_FALSE(dispatcher->IsReady()) << "the shown ad is spent";
    }
    const std::string label = Kind().label;
    EXPECT_TRUE(log->Contains("[Advertisement] [" + Id() + "] " + label + " Show start"));
    EXPECT_TRUE(log->Contains("[Advertisement] [" + Id() + "] " + label + " Show complete"));
}

TEST_P(AdDispatcherTest, NothingReadyMeansNotLoadedAtOnceWithoutAskingTheNetwork) {
    const Task<AdDisplayResult> show = dispatcher->ShowAsync();
    // No frame has run since the call, so the answer has to be there when ShowAsync returns.
    ASSERT_TRUE(show.IsCompleted());
    EXPECT_EQ(show.Result(), AdDisplayResult::NotLoaded);
    EXPECT_TRUE(sdk->Calls().empty());
    EXPECT_EQ(shown, 0);
}

TEST_P(AdDispatcherTest, WhileAnAdIsOnScreenASecondShowFailsAtOnceAndALoadAnswersFalse) {
    SetReady(true);
    ShowAnswer() = FakeAdsSdk::ShowAnswer::NeverClosed;
    Task<AdDisplayResult> first = dispatcher->ShowAsync();
    loop->Frames(2);
    ASSERT_TRUE(dispatcher->IsShowing());
    // Ready again on purpose. Otherwise the second show could be refused as NotLoaded, and the
    // load could fail for want of an ad, so neither would test the block caused by the ad on
    // screen.
    SetReady(true);

    const Task<AdDisplayResult> second = dispatcher->ShowAsync();
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_EQ(second.Result(), AdDisplayResult::Failed);
    // Drops what the first show recorded, so the empty list below speaks for the load alone.
    sdk->ClearCalls();
    EXPECT_FALSE(Await(dispatcher->LoadAsync()));
    EXPECT_TRUE(sdk->Calls().empty());
    EXPECT_FALSE(first.IsCompleted()) << "the ad on screen goes on";
    EXPECT_EQ(shown, 1);

    ((*sdk).*(Kind().hide))(Id());
    // Only Failed is ruled out, because a close without a reward may end differently for the two
    // kinds.
    EXPECT_NE(Await(first), AdDisplayResult::Failed);
}

TEST_P(AdDispatcherTest, AShowTheNetworkNeverPutsOnScreenFailsAfterTenSecondsAndFreesTheUnit) {
    SetReady(true);
    ShowAnswer() = FakeAdsSdk::ShowAnswer::Silent;
    Task<AdDisplayResult> show = dispatcher->ShowAsync();
    RunFor(9800ms);
    EXPECT_FALSE(show.IsCompleted());
    // The unit counts as showing from the request on, before anything appears, which is why the
    // timeout has to free it.
    EXPECT_TRUE(dispatcher->IsShowing());
    ASSERT_TRUE(PassedAfter(300ms, [&] { return show.IsCompleted(); }));
    EXPECT_EQ(show.Result(), AdDisplayResult::Failed);
    EXPECT_EQ(hidden, 1) << "whoever paused for the ad hears that it is gone";
    EXPECT_FALSE(dispatcher->IsShowing());

    // The unit shows again; the stray close of the first show is harmless.
    ((*sdk).*(Kind().hide))(Id());
    // Readiness is not set again, so this success also relies on the ad that never appeared still
    // being loaded. Watched to the end, both kinds give Success.
    ShowAnswer() = FakeAdsSdk::ShowAnswer::WatchedToEnd;
    EXPECT_EQ(Await(dispatcher->ShowAsync()), AdDisplayResult::Success);
}

TEST_P(AdDispatcherTest, AnAdLeftOnScreenForTenMinutesEndsTheShowAsFailed) {
    SetReady(true);
    ShowAnswer() = FakeAdsSdk::ShowAnswer::NeverClosed;
    Task<AdDisplayResult> show = dispatcher->ShowAsync();
    // Lets the ad get on screen, which ends the ten-second wait for it to appear.
    loop->Frames(2);
    // The time limit for appearing no longer holds once the ad is up.
    RunFor(9min + 59s);
    EXPECT_FALSE(show.IsCompleted());
    // Pending at 9 min 59 s and finished by 10 min 1 s, which brackets the ten-minute limit.
    ASSERT_TRUE(PassedAfter(2s, [&] { return show.IsCompleted(); }));
    EXPECT_EQ(show.Result(), AdDisplayResult::Failed);
    EXPECT_FALSE(dispatcher->IsShowing());
}

}  // namespace
}  // namespace orvia
