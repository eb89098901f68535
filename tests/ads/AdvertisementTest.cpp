/*
 * Runs the advertising hub against a scripted network and watches the slots, the strategies'
 * loops, the music and the analytics. Init starts the network; once it has started, the slots
 * change from substitutes to real units and two strategies begin to ask for ads. The tests script
 * the fake's answers, let frames or clock time pass, then count the calls the fake recorded.
 * Answers and the ads-off setting are mostly prepared before StartAds, because the first loads are
 * requested during start-up. Clearing the recorded calls separates one phase of a test from the
 * next.
 */
#include "ads/Advertisement.h"

#include "ads/AdsTestSupport.h"
#include "ads/Banner.h"
#include "ads/DummyBanner.h"
#include "ads/DummyDispatcher.h"
#include "ads/InterstitialAdStrategy.h"
#include "ads/InterstitialDispatcher.h"
#include "ads/RewardedAdStrategy.h"
#include "ads/RewardedDispatcher.h"
#include "save/PlayerGlobalSettings.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::FakeAdsSdk;

class AdvertisementTest : public testing::AdsFixture {
protected:
    // The cast gives null for a slot holding another type and for an empty slot alike, so a false
    // result does not tell the two apart.
    template <typename T, typename Slot>
    static bool Holds(const std::shared_ptr<Slot>& slot) {
        return dynamic_cast<T*>(slot.get()) != nullptr;
    }

    // Builds a line in the form the fake records its calls, the call's name, a space and the unit
    // id, so that CountOf and the expected lists can match it.
    std::string Load(const char* call, const std::string& id) const { return std::string(call) + " " + id; }
    int InterstitialLoads() const { return sdk->CountOf(Load("LoadInterstitial", Units().InterstitialAdUnitId)); }
    int RewardedLoads() const { return sdk->CountOf(Load("LoadRewardedAd", Units().RewardedAdUnitId)); }
};

// --- Start-up -----------------------------------------------------------------------------------

TEST_F(AdvertisementTest, UntilTheNetworkHasStartedEverySlotHoldsItsDoNothingSubstitute) {
    // The network's answer is held back, so Init gets no further than handing over the key and
    // asking for the start. The five frames below show that passing time alone does not fill the
    // slots.
    sdk->initializeAtOnce = false;
    Advertisement::Init();
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"SetSdkKey orvia-house-ads", "Initialize"}));
    loop->Frames(5);
    EXPECT_FALSE(Advertisement::IsInited());
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Rewarded()));
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));
    EXPECT_FALSE(Advertisement::Rewarded()->IsReady());
    // A substitute still completes its show, with NotLoaded, so a caller that awaits it is not
    // left hanging.
    EXPECT_EQ(Await(Advertisement::Rewarded()->ShowAsync()), AdDisplayResult::NotLoaded);
    EXPECT_TRUE(Advertisement::Strategies().empty());
}

TEST_F(AdvertisementTest, WithoutANetworkInitKeepsTheSubstitutesAndSaysSo) {
    // Replaces the fake that the fixture's SetUp handed over; this has to come before Init, which
    // is the call that looks for a network.
    Advertisement::SetSdk(nullptr);
    Advertisement::Init();
    loop->Frames(3);
    EXPECT_FALSE(Advertisement::IsInited());
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Rewarded()));
    EXPECT_TRUE(log->Contains("[Advertisement] No ad network was handed over"));
}

TEST_F(AdvertisementTest, TheStartUpStepFillsTheSlotsLoadsOnceAndStartsBothStrategies) {
    sdk->initializeAtOnce = false;
    // The network reports from another thread, so the hub's state changes only as the loop runs;
    // hence the Settle after FinishInitialize and not a direct check.
    sdk->raiseOnOtherThread = true;
    int initialized = 0;
    Advertisement::Initialized().Subscribe([&] {
        ++initialized;
        // Checked inside the handler, because a subscriber may use the slots as soon as it is
        // told; checking after Settle would not show which came first.
        EXPECT_TRUE(Holds<RewardedDispatcher>(Advertisement::Rewarded())) << "the slots are filled before";
    });
    Advertisement::Init();
    // Drops the key and Initialize calls, so that the recorded list begins with what the start-up
    // step does.
    sdk->ClearCalls();
    sdk->FinishInitialize();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::IsInited(); }));

    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(Holds<InterstitialDispatcher>(Advertisement::Interstitial()));
    EXPECT_TRUE(Holds<Banner>(Advertisement::Banner()));
    const std::vector<std::string> expected{
        "CreateBanner " + Units().BannerAdUnitId + " BottomCenter",
        "SetBannerBackgroundColor " + Units().BannerAdUnitId,
        Load("LoadInterstitial", Units().InterstitialAdUnitId),
        Load("LoadRewardedAd", Units().RewardedAdUnitId),
    };
    // The size is asserted first because an iterator four places on would be invalid in a shorter
    // list. More than four calls are allowed: the strategies' loops are running by now and may
    // have asked for ads as well.
    ASSERT_GE(sdk->Calls().size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(sdk->Calls().begin(), sdk->Calls().begin() + 4), expected);
    ASSERT_EQ(Advertisement::Strategies().size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<RewardedAdStrategy>(Advertisement::Strategies()[0]));
    EXPECT_TRUE(std::dynamic_pointer_cast<InterstitialAdStrategy>(Advertisement::Strategies()[1]));
    EXPECT_TRUE(Advertisement::Strategies()[0]->IsRunning());
    EXPECT_TRUE(Advertisement::Strategies()[1]->IsRunning());

    // The network saying it again changes nothing.
    sdk->FinishInitialize();
    loop->Frames(3);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(Advertisement::Strategies().size(), 2u);
}

TEST_F(AdvertisementTest, WithAdsOffTheNetworkStartsWithRewardedVideosOnly) {
    // Set before StartAds so that the start-up step already finds ads off and creates no banner,
    // instead of creating one and hiding it.
    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Loaded();
    StartAds();
    EXPECT_TRUE(Holds<RewardedDispatcher>(Advertisement::Rewarded()));
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));
    EXPECT_EQ(sdk->CountOf("CreateBanner " + Units().BannerAdUnitId + " BottomCenter"), 0);
    EXPECT_TRUE(Advertisement::Strategies()[0]->IsRunning());
    // Both strategies are in the list even with ads off, in the usual order of rewarded then
    // interstitial; the second is just not started.
    EXPECT_FALSE(Advertisement::Strategies()[1]->IsRunning());
    EXPECT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());

    sdk->rewardedShow = FakeAdsSdk::ShowAnswer::WatchedToEnd;
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Rewarded()->IsReady(); }));
    EXPECT_EQ(Await(Advertisement::Rewarded()->ShowAsync()), AdDisplayResult::Success);
}

// --- Music and analytics ------------------------------------------------------------------------

TEST_F(AdvertisementTest, TheMusicPausesWhileAnAdIsOnScreenAndLoadsAndClosesAreReported) {
    // The loads take their time, so the strategies' loaders are there when they end.
    StartAds();
    ASSERT_TRUE(loop->Settle([&] {
        return log->Contains("Interstitial Load start") && log->Contains("Rewarded Load start");
    }));
    sdk->FinishInterstitialLoad(Units().InterstitialAdUnitId);
    sdk->FinishRewardedLoad(Units().RewardedAdUnitId);
    ASSERT_TRUE(loop->Settle([&] { return Reported("ads_interstitial_loading_loaded") > 0; }));
    ASSERT_TRUE(loop->Settle([&] { return Reported("ads_rewarded_loading_started") > 0; }));

    for (const auto& unit : {Advertisement::Interstitial(), Advertisement::Rewarded()}) {
        bool pausedDuringTheAd = false;
        // The handler writes to a local variable of this loop pass, while the unit lives on, so it
        // is unsubscribed below before that variable goes out of scope.
        const SubscriptionId watch = unit->Shown.Subscribe([&] { pausedDuringTheAd = SoundManager::IsMusicPaused(); });
        // Both answers are set on each pass because the loop body does not know which of the two
        // units it is showing.
        sdk->interstitialShow = FakeAdsSdk::ShowAnswer::ClosedEarly;
        sdk->rewardedShow = FakeAdsSdk::ShowAnswer::ClosedEarly;
        Await(unit->ShowAsync());
        unit->Shown.Unsubscribe(watch);
        EXPECT_TRUE(pausedDuringTheAd);
        EXPECT_FALSE(SoundManager::IsMusicPaused());
    }
    // Two ads were shown and closed by now, one of each kind, so a count of 2 would mean that the
    // rewarded close was reported too.
    EXPECT_EQ(Reported("ads_interstitial_closed"), 1) << "only the interstitial's close is reported";
}

// --- Keeping ads loaded -------------------------------------------------------------------------

TEST_F(AdvertisementTest, AMissingAdIsAskedForAgainAThirdOfASecondAfterEachFailure) {
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    StartAds();
    // Taken after StartAds, so the requests made during start-up do not count towards the three
    // seconds measured below.
    const int before = RewardedLoads();
    RunFor(3s);
    // One request every 0.3 s, give or take the steps' own frames.
    EXPECT_GE(RewardedLoads() - before, 6);
    // 3 s / 0.3 s gives 10 requests, and 11 leaves room for one at the edge of the span. The lower
    // bound of 6 allows for frames spent between a failure and the next request.
    EXPECT_LE(RewardedLoads() - before, 11);
    // Counted from the very start, without a baseline, so only a lower bound makes sense here.
    EXPECT_GE(InterstitialLoads(), 6);
}

TEST_F(AdvertisementTest, ALoadedAdIsOnlyCheckedAndTheNextIsAskedForSoonAfterAShow) {
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Loaded();
    StartAds();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Rewarded()->IsReady(); }));
    // Lets requests still under way from the start-up end before the baseline is taken; one
    // arriving later would look like a repeated load of a ready ad.
    RunFor(500ms);
    const int loaded = RewardedLoads();
    RunFor(2s);
    EXPECT_EQ(RewardedLoads(), loaded) << "a ready ad is not asked for again";

    sdk->rewardedShow = FakeAdsSdk::ShowAnswer::WatchedToEnd;
    EXPECT_EQ(Await(Advertisement::Rewarded()->ShowAsync()), AdDisplayResult::Success);
    // Long enough for two waits of 0.3 s, so the loop notices the used ad and asks again. The fake
    // still answers Loaded, which makes the slot ready once more.
    RunFor(700ms);
    EXPECT_GT(RewardedLoads(), loaded);
    EXPECT_TRUE(Advertisement::Rewarded()->IsReady());
}

TEST_F(AdvertisementTest, AReloadOfTheGameDoesNotStopTheLoops) {
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    StartAds();
    RunFor(600ms);
    // Taken right before the reset, so the wait below ends on a request made after it and not on
    // an earlier one.
    const int before = RewardedLoads();
    MainThreadHelper::ResetApp();
    // The loops start again through a worker step, as they did at the network's start.
    ASSERT_TRUE(loop->Settle([&] { return RewardedLoads() > before; })) << "the rewarded loop did not come back";
    const int restarted = RewardedLoads();
    RunFor(2s);
    // 2 s / 0.3 s is a little over 6 requests, so 4 leaves slack for the frames in between but
    // still fails if the loop made one request and stopped.
    EXPECT_GE(RewardedLoads() - restarted, 4);
    EXPECT_TRUE(Advertisement::Strategies()[0]->IsRunning());
}

// --- Ads off and on -----------------------------------------------------------------------------

TEST_F(AdvertisementTest, TurningAdsOffHidesTheBannerAndStopsInterstitialsButNotRewardedVideos) {
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    StartAds();
    // Kept to compare the pointer later: turning ads off must leave the same rewarded object in
    // the slot, not put an equal new one there.
    const auto rewarded = Advertisement::Rewarded();
    RunFor(600ms);
    sdk->ClearCalls();

    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    // No frame runs between the change of the setting and these checks, so the hub has to react
    // inside SetValue. Hiding the banner is the first call that reaches the network.
    EXPECT_EQ(sdk->Calls().front(), "HideBanner " + Units().BannerAdUnitId);
    EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_EQ(Advertisement::Rewarded(), rewarded);
    // Gives the interstitial loop time to leave the wait it was in. The calls are cleared after
    // that, so the zero below covers two seconds in which the loop should be gone.
    RunFor(1s);
    sdk->ClearCalls();
    RunFor(2s);
    EXPECT_EQ(InterstitialLoads(), 0) << "the interstitial loop has ended";
    EXPECT_GE(RewardedLoads(), 4);
    EXPECT_FALSE(Advertisement::Strategies()[1]->IsRunning());
}

TEST_F(AdvertisementTest, TurningAdsBackOnBringsUnitsThatAreLoadedAndPauseTheMusicAgain) {
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Failed(AdErrorCode::NoFill);
    StartAds();
    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    // The first interstitial loop ends within this second, so the loads counted later belong to
    // the strategy started by turning ads on.
    RunFor(1s);

    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Loaded();
    // Removes the CreateBanner of the first start, so that the count of 1 below stands for the new
    // banner alone.
    sdk->ClearCalls();
    PlayerGlobalSettings::IsAdsOff().SetValue(false);
    EXPECT_TRUE(Holds<InterstitialDispatcher>(Advertisement::Interstitial()));
    EXPECT_TRUE(Holds<Banner>(Advertisement::Banner()));
    EXPECT_EQ(sdk->CountOf("CreateBanner " + Units().BannerAdUnitId + " BottomCenter"), 1);
    EXPECT_TRUE(Advertisement::Strategies()[1]->IsRunning());
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Interstitial()->IsReady(); }));
    EXPECT_GE(InterstitialLoads(), 1) << "the strategy loads the new unit";

    bool paused = false;
    // Subscribed on the new unit, since the one from before the switch has left the slot. The
    // music and the close report must have been connected to this object again, and once only, or
    // the count below would differ from 1.
    Advertisement::Interstitial()->Shown.Subscribe([&] { paused = SoundManager::IsMusicPaused(); });
    sdk->interstitialShow = FakeAdsSdk::ShowAnswer::ClosedEarly;
    EXPECT_EQ(Await(Advertisement::Interstitial()->ShowAsync()), AdDisplayResult::Success);
    EXPECT_TRUE(paused);
    EXPECT_EQ(Reported("ads_interstitial_closed"), 1);
}

TEST_F(AdvertisementTest, TheDebugSwitchTurnsEveryAdOffUntilItIsTurnedOnAgain) {
    sdk->rewardedLoad = FakeAdsSdk::LoadAnswer::Loaded();
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Loaded();
    StartAds();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Rewarded()->IsReady(); }));
    // The banner calls from the start-up are dropped here, so HideBanner is counted from the
    // switch on.
    sdk->ClearCalls();

    Advertisement::SetEnabled(false);
    EXPECT_EQ(sdk->CountOf("HideBanner " + Units().BannerAdUnitId), 1);
    EXPECT_FALSE(Advertisement::Rewarded()->IsReady());
    EXPECT_FALSE(Advertisement::Interstitial()->IsReady());
    EXPECT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());
    // The banner can still be called while the switch is off; the call just must not reach the
    // network.
    Advertisement::Banner()->Show();
    EXPECT_EQ(sdk->CountOf("ShowBanner " + Units().BannerAdUnitId), 0);
    for (const auto& strategy : Advertisement::Strategies()) {
        EXPECT_FALSE(strategy->IsRunning());
    }

    Advertisement::SetEnabled(true);
    // Ready at once, with no frame run since the switch was turned on: the ad loaded earlier is
    // still there and need not be loaded again.
    EXPECT_TRUE(Advertisement::Rewarded()->IsReady());
    for (const auto& strategy : Advertisement::Strategies()) {
        EXPECT_TRUE(strategy->IsRunning());
    }
}

}  // namespace
}  // namespace orvia
