/*
 * Exercises a banner directly on the fake network, without starting the hub. The constructor
 * creates and colours the banner on the network; Show and Hide then go out as calls, and load
 * results come back as notifications that are delivered on the main thread. The tests therefore
 * run frames before they look at what a subscriber received.
 */
#include "ads/Banner.h"

#include "ads/AdsTestSupport.h"
#include "save/PlayerGlobalSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvia {
namespace {

class BannerTest : public testing::AdsFixture {
protected:
    std::string Id() const { return Units().BannerAdUnitId; }
};

TEST_F(BannerTest, IsSetUpAtTheBottomCentreInTheSettingsColour) {
    Banner banner(Id(), sdk);
    EXPECT_EQ(sdk->Calls(), (std::vector<std::string>{"CreateBanner " + Id() + " BottomCenter",
                                                      "SetBannerBackgroundColor " + Id()}));
    EXPECT_EQ(sdk->BannerColor(), AdsProjectSettings::Instance().BannerColor());
    EXPECT_FALSE(banner.IsLoaded());
}

TEST_F(BannerTest, ShowReachesTheNetworkOnlyWithAdsOnButHideAlways) {
    Banner banner(Id(), sdk);
    // The same banner goes through both states, so Show has to read the setting on each call and
    // not once at construction.
    for (const bool isAdsOff : {true, false}) {
        SCOPED_TRACE(isAdsOff ? "ads off" : "ads on");
        PlayerGlobalSettings::IsAdsOff().SetValue(isAdsOff);
        // Cleared after the setting changes, so that the list holds nothing but the effects of
        // Show and Hide.
        sdk->ClearCalls();
        banner.Show();
        banner.Hide();
        const std::vector<std::string> reached =
            isAdsOff ? std::vector<std::string>{"HideBanner " + Id()}
                     : std::vector<std::string>{"ShowBanner " + Id(), "HideBanner " + Id()};
        EXPECT_EQ(sdk->Calls(), reached);
    }
}

TEST_F(BannerTest, ForwardsItsOwnLoadNotificationsAndStaysLoadedWhenARefreshFails) {
    sdk->raiseOnOtherThread = true;
    Banner banner(Id(), sdk);
    int loaded = 0;
    int failed = 0;
    banner.Loaded.Subscribe([&] { ++loaded; });
    banner.LoadFailed.Subscribe([&] { ++failed; });

    // The foreign notification is raised before the banner's own failure. Once the failure has
    // arrived, a wrongly forwarded load would have been counted too, so the zero in `loaded`
    // carries weight.
    sdk->FinishBannerLoad("another-banner");
    sdk->FinishBannerLoad(Id(), AdErrorCode::NoFill);
    loop->Settle([&] { return failed > 0; });
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(loaded, 0);
    EXPECT_FALSE(banner.IsLoaded());

    sdk->FinishBannerLoad(Id());
    ASSERT_TRUE(loop->Settle([&] { return loaded > 0; }));
    EXPECT_TRUE(banner.IsLoaded());
    sdk->FinishBannerLoad(Id(), AdErrorCode::NetworkError);
    ASSERT_TRUE(loop->Settle([&] { return failed > 1; }));
    // The failed refresh is reported to subscribers but does not undo the earlier load.
    EXPECT_TRUE(banner.IsLoaded());
}

TEST_F(BannerTest, ANotificationThatArrivesAfterTheBannerHasGoneIsDropped) {
    // Held by a pointer so that the test can destroy it between the notification and the frames
    // that deliver it.
    auto banner = std::make_unique<Banner>(Id(), sdk);
    int loaded = 0;
    banner->Loaded.Subscribe([&] { ++loaded; });
    // Raised, queued for the main thread, and the banner goes before the queue is drained.
    sdk->FinishBannerLoad(Id());
    banner.reset();
    loop->Frames(3);
    EXPECT_EQ(loaded, 0);
}

}  // namespace
}  // namespace orvia
