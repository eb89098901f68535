#include "platform/NoFillAdsSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

TEST(NoFillAdsSdkTest, StartsAtOnceAndAnswersEveryLoadWithNoFillForItsOwnUnit) {
    NoFillAdsSdk sdk;
    int initialized = 0;
    std::vector<std::string> failures;
    // Subscribed before Initialize(), which raises the event during the call; a later subscriber
    // would miss it.
    sdk.Initialized.Subscribe([&](const AdsSdkConfiguration&) { ++initialized; });
    sdk.InterstitialLoadFailed.Subscribe(
        [&](const std::string& id, AdErrorCode code) { failures.push_back("interstitial " + id + " " + std::string(AdErrorCodeName(code))); });
    sdk.RewardedAdLoadFailed.Subscribe(
        [&](const std::string& id, AdErrorCode code) { failures.push_back("rewarded " + id + " " + std::string(AdErrorCodeName(code))); });
    sdk.BannerLoadFailed.Subscribe(
        [&](const std::string& id, AdErrorCode code) { failures.push_back("banner " + id + " " + std::string(AdErrorCodeName(code))); });

    sdk.SetSdkKey("key");
    sdk.Initialize();
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(sdk.IsInitialized());

    sdk.LoadInterstitial("i");
    sdk.LoadRewardedAd("r");
    sdk.CreateBanner("b", BannerPosition::BottomCenter);
    // Nothing is pumped between the loads and this check, so each failure must be raised inside
    // its own load call, in call order and with the id passed in.
    EXPECT_EQ(failures, (std::vector<std::string>{"interstitial i NoFill", "rewarded r NoFill", "banner b NoFill"}));
    EXPECT_FALSE(sdk.IsInterstitialReady("i"));
    EXPECT_FALSE(sdk.IsRewardedAdReady("r"));

    // Nothing loaded, so a show has nothing to report.
    int shown = 0;
    sdk.InterstitialDisplayed.Subscribe([&](const std::string&) { ++shown; });
    sdk.RewardedAdDisplayed.Subscribe([&](const std::string&) { ++shown; });
    sdk.ShowInterstitial("i");
    sdk.ShowRewardedAd("r");
    EXPECT_EQ(shown, 0);

    sdk.SetHasUserConsent(true);
    EXPECT_TRUE(sdk.HasUserConsent());
}

}  // namespace
}  // namespace orvia
