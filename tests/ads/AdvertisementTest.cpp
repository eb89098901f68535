/*
 * Checks the static Advertisement slots for banner, interstitial and rewarded video without an ad
 * network. The tests put fakes into the slots, change the IsAdsOff setting or call Reset, then
 * look at which object a slot holds and what the fake recorded. Since the slots and flags outlive
 * a single test, the fixture resets them on both sides of each one.
 */
#include "ads/Advertisement.h"

#include "ads/DummyBanner.h"
#include "ads/DummyDispatcher.h"
#include "ads/InterstitialAdStrategy.h"
#include "save/PlayerGlobalSettings.h"
#include "save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace orvia {
namespace {

// Counts calls, so a test can tell one hide from none or from a repeated one.
class FakeBanner final : public IBannerDispatcher {
public:
    void Show() override { ++shows; }
    void Hide() override { ++hides; }
    int shows = 0;
    int hides = 0;
};

// A unit that always has an ad: it stands for a real dispatcher that the network's start-up put
// into a slot.
class ReadyVideo final : public IVideoDispatcher {
public:
    bool IsReady() const override { return true; }
    Task<bool> LoadAsync() override { return Task<bool>::FromResult(true); }
    Task<AdDisplayResult> ShowAsync() override { return Task<AdDisplayResult>::FromResult(AdDisplayResult::Success); }
};

class AdvertisementTest : public testing::SaveFixture {
protected:
    void SetUp() override {
        // The settings fixture comes up first and goes down last, so both Resets run while it is
        // in place.
        SaveFixture::SetUp();
        Advertisement::Reset();
    }

    void TearDown() override {
        // Before the settings go: Reset removes its handler from IsAdsOff.
        Advertisement::Reset();
        SaveFixture::TearDown();
    }

    template <typename T, typename Slot>
    static bool Holds(const std::shared_ptr<Slot>& slot) {
        // An empty slot gives false as well, because dynamic_cast of a null pointer yields null.
        return dynamic_cast<T*>(slot.get()) != nullptr;
    }
};

TEST_F(AdvertisementTest, WithoutAnAdNetworkNothingIsReadyAndEveryShowEndsAtOnce) {
    // The same expectations run on both sides of Init: the substitutes must be there before it and
    // unchanged by it.
    for (const bool isInitialized : {false, true}) {
        SCOPED_TRACE(isInitialized ? "after Init" : "before Init");
        if (isInitialized) {
            Advertisement::Init();
        }
        for (const auto& dispatcher : {Advertisement::Interstitial(), Advertisement::Rewarded()}) {
            ASSERT_TRUE(dispatcher);
            // One counter serves all three events, so zero at the end means that none of them was
            // raised.
            int raised = 0;
            const SubscriptionId shown = dispatcher->Shown.Subscribe([&] { ++raised; });
            const SubscriptionId hidden = dispatcher->Hidden.Subscribe([&] { ++raised; });
            const SubscriptionId loaded = dispatcher->Loaded.Subscribe([&] { ++raised; });

            EXPECT_FALSE(dispatcher->IsReady());
            const Task<AdDisplayResult> show = dispatcher->ShowAsync();
            // Asserted before Result is read, so a pending task ends the test here.
            ASSERT_TRUE(show.IsCompleted()) << "no frame passes for an ad that is not there";
            EXPECT_EQ(show.Result(), AdDisplayResult::NotLoaded);
            const Task<bool> load = dispatcher->LoadAsync();
            ASSERT_TRUE(load.IsCompleted());
            EXPECT_FALSE(load.Result());
            EXPECT_EQ(raised, 0);

            // The handlers capture `raised` by reference and it dies with this iteration, while
            // the dispatcher may live on into the next pass.
            dispatcher->Shown.Unsubscribe(shown);
            dispatcher->Hidden.Unsubscribe(hidden);
            dispatcher->Loaded.Unsubscribe(loaded);
        }
        EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));
        Advertisement::Banner()->Show();
        Advertisement::Banner()->Hide();
        EXPECT_FALSE(InterstitialAdStrategy::IsInterstitialAvailable());
        EXPECT_FALSE(Advertisement::IsInited()) << "there is no network start-up to report";
    }
    EXPECT_TRUE(Advertisement::IsEnabled());
}

TEST_F(AdvertisementTest, TurningAdsOffHidesTheBannerAndRemovesInterstitialsButNotRewardedVideos) {
    Advertisement::Init();
    auto banner = std::make_shared<FakeBanner>();
    auto rewarded = std::make_shared<ReadyVideo>();
    Advertisement::SetBanner(banner);
    Advertisement::SetInterstitial(std::make_shared<ReadyVideo>());
    Advertisement::SetRewarded(rewarded);
    // Shows that the interstitial was ready beforehand, so the false after the switch can only
    // come from the change of setting.
    ASSERT_TRUE(Advertisement::Interstitial()->IsReady());

    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    // The test keeps its own pointer to the fake, so the count can still be read after the slot
    // has moved on to a DummyBanner.
    EXPECT_EQ(banner->hides, 1);
    EXPECT_EQ(banner->shows, 0);
    EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_FALSE(Advertisement::Interstitial()->IsReady());
    // Compares pointers, not types: the very same object must still be in the slot.
    EXPECT_EQ(Advertisement::Rewarded(), rewarded);

    // Nothing can bring the real units back without a network: the substitutes stay.
    PlayerGlobalSettings::IsAdsOff().SetValue(false);
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_EQ(Advertisement::Rewarded(), rewarded);
}

TEST_F(AdvertisementTest, AnEmptySlotGetsItsSubstituteAndResetForgetsEverything) {
    // A real unit goes in first, so the null has something to replace.
    Advertisement::SetRewarded(std::make_shared<ReadyVideo>());
    Advertisement::SetRewarded(nullptr);
    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Rewarded()));
    Advertisement::SetBanner(nullptr);
    EXPECT_TRUE(Holds<DummyBanner>(Advertisement::Banner()));

    Advertisement::Init();
    Advertisement::SetInterstitial(std::make_shared<ReadyVideo>());
    // Both flags are moved away from the values the first test finds (not inited, enabled),
    // otherwise the checks after Reset would pass without it doing anything.
    Advertisement::SetIsInited(true);
    Advertisement::SetEnabled(false);
    int initialized = 0;
    Advertisement::Initialized().Subscribe([&] { ++initialized; });
    Advertisement::Reset();

    EXPECT_TRUE(Holds<DummyDispatcher>(Advertisement::Interstitial()));
    EXPECT_FALSE(Advertisement::IsInited());
    EXPECT_TRUE(Advertisement::IsEnabled());
    // Raised by hand after Reset: a surviving subscription would make the count 1.
    Advertisement::Initialized().Invoke();
    EXPECT_EQ(initialized, 0);
    // Its IsAdsOff handler went too.
    auto banner = std::make_shared<FakeBanner>();
    // Init is not called again, so only a handler left over from the earlier Init could hide this
    // banner. With the handler in place, the same change of setting gives one hide, as the ads-off
    // test shows.
    Advertisement::SetBanner(banner);
    PlayerGlobalSettings::IsAdsOff().SetValue(true);
    EXPECT_EQ(banner->hides, 0);
}

TEST_F(AdvertisementTest, DisplayResultsKeepTheirNumbers) {
    struct Case {
        AdDisplayResult result;
        int number;
        const char* name;
    };
    // The numbers are written out rather than taken from the enum, so reordering it or inserting a
    // value fails here: a new entry before Canceled would shift Success from 3 to 4.
    const Case cases[] = {{AdDisplayResult::NotLoaded, 0, "NotLoaded"},
                          {AdDisplayResult::Failed, 1, "Failed"},
                          {AdDisplayResult::Canceled, 2, "Canceled"},
                          {AdDisplayResult::Success, 3, "Success"}};
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(c.result), c.number);
        EXPECT_EQ(AdDisplayResultName(c.result), c.name);
    }
}

}  // namespace
}  // namespace orvia
