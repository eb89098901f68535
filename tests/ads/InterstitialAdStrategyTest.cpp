/*
 * Covers when an interstitial may be shown: the ads-off setting, the number of started levels, and
 * the delay that begins when an interstitial starts. Remote settings supply the delay and the
 * start level, DataMap supplies the started levels, and both are put in place before an
 * availability check reads them. The later tests show real dispatcher units on the fake network,
 * so the delay starts by the same path as in the game. Clock time is then moved in known spans to
 * see when the delay ends.
 */
#include "ads/InterstitialAdStrategy.h"

#include "ads/AdsTestSupport.h"
#include "app/ConfigManager.h"
#include "app/FirebaseConfig.h"
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "save/PlayerGlobalSettings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::FakeAdsSdk;

class InterstitialAdStrategyTest : public testing::AdsFixture {
protected:
    // The started levels are static data outside the ads fixture, so they are cleared here or they
    // would reach the next test.
    void TearDown() override {
        DataMap::Reset();
        AdsFixture::TearDown();
    }

    // The delay is in seconds: with 300, the tests below find the ad still held back after 200 s
    // and free after 322 s.
    static void UseRemoteSettings(std::int32_t delay, std::int32_t startLevel) {
        FirebaseConfig::ConfigData settings;
        settings.InterstitialDelay = delay;
        settings.InterstitialStartLevel = startLevel;
        ConfigManager::FirebaseConfig().SetData(settings);
    }

    // Each call replaces the previous list, which the table test relies on when its count goes
    // down from 3 to 1 and then to 0.
    static void StartLevels(int count) {
        DataMap::LevelList levels;
        for (int i = 0; i < count; ++i) {
            levels.push_back(std::make_shared<Level>(
                LevelConfig{{"nature"}, "previews/l" + std::to_string(i) + ".jpg", "levels/l" + std::to_string(i), 1},
                *GameConfig::ParseDate("2026-01-01")));
        }
        DataMap::SetStartedLevels(std::move(levels));
    }
};

TEST_F(InterstitialAdStrategyTest, AvailabilityFollowsAdsOffTheStartLevelOfTheFirstRunAndTheStartedLevels) {
    struct Case {
        const char* name;
        bool isAdsOff;
        bool isFirstLaunch;
        int startLevel;
        int started;
        bool available;
    };
    // On a first run the started levels must reach the start level: with 3, two are too few and
    // three suffice. On a later run a single started level is enough, whatever the start level.
    // Ads off outweighs both, even with five levels started.
    const Case cases[] = {
        {"first run, fewer started than the start level", false, true, 3, 2, false},
        {"first run, the start level reached", false, true, 3, 3, true},
        {"later run: one started level suffices", false, false, 3, 1, true},
        {"later run, nothing started yet", false, false, 3, 0, false},
        {"first run with the default start level", false, true, 1, 1, true},
        {"ads off", true, false, 1, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayerGlobalSettings::IsAdsOff().SetValue(c.isAdsOff);
        PlayerGlobalSettings::SetIsFirstLaunch(c.isFirstLaunch);
        UseRemoteSettings(300, c.startLevel);
        StartLevels(c.started);
        EXPECT_EQ(InterstitialAdStrategy::IsInterstitialAvailable(), c.available);
    }
}

TEST_F(InterstitialAdStrategyTest, AfterAnInterstitialStartsNoOtherIsAvailableForTheDelayEvenInTheBackground) {
    UseRemoteSettings(300, 1);
    PlayerGlobalSettings::SetIsFirstLaunch(false);
    StartLevels(2);
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Loaded();
    sdk->interstitialShow = FakeAdsSdk::ShowAnswer::ClosedEarly;
    StartAds();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Interstitial()->IsReady(); }));
    // Shows that nothing else holds the ad back, so the refusals after the show come from the
    // delay.
    ASSERT_TRUE(InterstitialAdStrategy::IsInterstitialAvailable());

    EXPECT_EQ(Await(Advertisement::Interstitial()->ShowAsync()), AdDisplayResult::Success);
    EXPECT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());
    RunFor(200s);
    EXPECT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());

    // The game goes to the background for two minutes: the device clock runs on, the frames stop.
    loop->SetFocus(false);
    loop->SetPaused(true);
    // Only the device clock moves here. 200 s of frames + 120 s in the background + 2 s after the
    // return make 322 s, past the 300 s delay; counting frames alone would give 202 s and keep the
    // ad unavailable.
    loop->Clock().AdvanceWall(120s);
    loop->SetPaused(false);
    loop->SetFocus(true);
    RunFor(2s);
    EXPECT_TRUE(InterstitialAdStrategy::IsInterstitialAvailable());
}

TEST_F(InterstitialAdStrategyTest, ARestartButtonStillShowsOneDuringTheDelay) {
    // With a start level of 1 and two started levels, the level condition holds on a first run and
    // on a later one, so the launch flag needs no setting here.
    UseRemoteSettings(300, 1);
    StartLevels(2);
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Loaded();
    // The ad stays on screen until HideInterstitial is called, so the test decides when it closes.
    sdk->interstitialShow = FakeAdsSdk::ShowAnswer::NeverClosed;
    StartAds();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Interstitial()->IsReady(); }));
    ASSERT_TRUE(InterstitialAdStrategy::ShowIfReady("l0", &InterstitialAdStrategy::IsInterstitialAvailable));
    sdk->HideInterstitial(Units().InterstitialAdUnitId);
    // The strategy asks for the next one within a third of a second of the close.
    ASSERT_TRUE(PassedAfter(500ms, [] { return Advertisement::Interstitial()->IsReady(); }));

    // An ad is loaded at this point, so the refusal comes from the function passed in. The same
    // call without it succeeds.
    EXPECT_FALSE(InterstitialAdStrategy::ShowIfReady("l0", &InterstitialAdStrategy::IsInterstitialAvailable));
    EXPECT_TRUE(InterstitialAdStrategy::ShowIfReady("l0")) << "availability is not consulted";
    // Two shows were accepted and one refused; the refused one must leave no report.
    EXPECT_EQ(Reported("interstitialshown level=2 levelId=l0"), 2);
}

TEST_F(InterstitialAdStrategyTest, CompletingTheStrategyEndsTheDelay) {
    UseRemoteSettings(300, 1);
    StartLevels(1);
    sdk->interstitialLoad = FakeAdsSdk::LoadAnswer::Loaded();
    sdk->interstitialShow = FakeAdsSdk::ShowAnswer::ClosedEarly;
    StartAds();
    ASSERT_TRUE(loop->Settle([] { return Advertisement::Interstitial()->IsReady(); }));
    Await(Advertisement::Interstitial()->ShowAsync());
    ASSERT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());
    // No span of clock time is run after the show, so the timer counts as elapsed because of this
    // call and not because 300 s went by.
    Advertisement::EnableAds(false);
    EXPECT_TRUE(InterstitialAdStrategy::InterstitialDelayTimer().IsElapsed());
    EXPECT_TRUE(InterstitialAdStrategy::IsInterstitialAvailable());
}

}  // namespace
}  // namespace orvia
