/*
 * Plays a scripted ad network: each operation of the interface that acts is recorded as text, then
 * the answer fields decide which notifications follow. Loads and shows go through the same Finish,
 * Display, Grant and Hide methods a test can call by hand, and these all raise their events
 * through Notify. The ready flags link the two halves, set by a successful load and cleared by a
 * show that isn't Silent.
 */
#include "support/FakeAdsSdk.h"

#include <algorithm>
#include <thread>

namespace orvia::test {

namespace {

// A unit that was never loaded or shown has no entry and counts as not ready.
bool IsReadyIn(const std::map<std::string, bool, std::less<>>& ready, std::string_view adUnitId) {
    const auto found = ready.find(adUnitId);
    return found != ready.end() && found->second;
}

}  // namespace

template <typename Raise>
void FakeAdsSdk::Notify(Raise&& raise) {
    if (raiseOnOtherThread) {
        // The immediate join keeps the callers' by-reference captures valid and means handlers
        // have finished when Notify returns. A handler that waits for the calling thread would
        // deadlock here.
        std::thread(std::forward<Raise>(raise)).join();
    } else {
        raise();
    }
}

void FakeAdsSdk::SetSdkKey(std::string_view sdkKey) {
    _sdkKey = sdkKey;
    Record("SetSdkKey " + _sdkKey);
}

void FakeAdsSdk::Initialize() {
    Record("Initialize");
    if (initializeAtOnce) {
        FinishInitialize();
    }
}

void FakeAdsSdk::FinishInitialize() {
    // Set before the event, so a handler that asks IsInitialized gets true.
    _isInitialized = true;
    Notify([this] { Initialized.Invoke(AdsSdkConfiguration{"fake"}); });
}

void FakeAdsSdk::LoadInterstitial(std::string_view adUnitId) {
    const std::string id(adUnitId);
    // Recorded before the answer, so operations a handler calls in response come later in the
    // list. A handler that shows on load leaves "LoadInterstitial a", then "ShowInterstitial a".
    Record("LoadInterstitial " + id);
    if (interstitialLoad.kind == LoadAnswer::Kind::Loaded) {
        FinishInterstitialLoad(id);
    } else if (interstitialLoad.kind == LoadAnswer::Kind::Failed) {
        FinishInterstitialLoad(id, interstitialLoad.error);
    }
}

bool FakeAdsSdk::IsInterstitialReady(std::string_view adUnitId) const {
    return IsReadyIn(_interstitialReady, adUnitId);
}

void FakeAdsSdk::ShowInterstitial(std::string_view adUnitId) {
    const std::string id(adUnitId);
    Record("ShowInterstitial " + id);
    // The call is recorded but the ready flag stays as it was. Readiness isn't checked in any
    // case: a unit that was never loaded is still displayed.
    if (interstitialShow == ShowAnswer::Silent) {
        return;
    }
    // Cleared before the events, so a handler that loads the next ad can set it again. With
    // interstitialLoad at Loaded, a reload from InterstitialHidden leaves the unit ready after
    // this call.
    _interstitialReady[id] = false;
    DisplayInterstitial(id);
    // WatchedToEnd and ClosedEarly act alike here, as an interstitial has no reward.
    if (interstitialShow != ShowAnswer::NeverClosed) {
        HideInterstitial(id);
    }
}

void FakeAdsSdk::LoadRewardedAd(std::string_view adUnitId) {
    const std::string id(adUnitId);
    Record("LoadRewardedAd " + id);
    if (rewardedLoad.kind == LoadAnswer::Kind::Loaded) {
        FinishRewardedLoad(id);
    } else if (rewardedLoad.kind == LoadAnswer::Kind::Failed) {
        FinishRewardedLoad(id, rewardedLoad.error);
    }
}

bool FakeAdsSdk::IsRewardedAdReady(std::string_view adUnitId) const { return IsReadyIn(_rewardedReady, adUnitId); }

void FakeAdsSdk::ShowRewardedAd(std::string_view adUnitId) {
    const std::string id(adUnitId);
    Record("ShowRewardedAd " + id);
    if (rewardedShow == ShowAnswer::Silent) {
        return;
    }
    _rewardedReady[id] = false;
    DisplayRewarded(id);
    // The reward arrives between the displayed and hidden events, so a handler of RewardedAdHidden
    // can already know whether it was earned. ClosedEarly skips only this step; NeverClosed skips
    // the hiding too.
    if (rewardedShow == ShowAnswer::WatchedToEnd) {
        GrantReward(id);
    }
    if (rewardedShow != ShowAnswer::NeverClosed) {
        HideRewarded(id);
    }
}

void FakeAdsSdk::CreateBanner(std::string_view adUnitId, BannerPosition position) {
    const std::string id(adUnitId);
    // A position other than BottomCenter is recorded as " ?", so a test comparing the full text
    // notices it.
    Record("CreateBanner " + id + (position == BannerPosition::BottomCenter ? " BottomCenter" : " ?"));
    if (bannerLoad.kind == LoadAnswer::Kind::Loaded) {
        FinishBannerLoad(id);
    } else if (bannerLoad.kind == LoadAnswer::Kind::Failed) {
        FinishBannerLoad(id, bannerLoad.error);
    }
}

void FakeAdsSdk::SetBannerBackgroundColor(std::string_view adUnitId, Color color) {
    _bannerColor = color;
    Record("SetBannerBackgroundColor " + std::string(adUnitId));
}

void FakeAdsSdk::ShowBanner(std::string_view adUnitId) {
    _isBannerShown = true;
    Record("ShowBanner " + std::string(adUnitId));
}

void FakeAdsSdk::HideBanner(std::string_view adUnitId) {
    _isBannerShown = false;
    Record("HideBanner " + std::string(adUnitId));
}

void FakeAdsSdk::SetHasUserConsent(bool hasUserConsent) {
    _hasUserConsent = hasUserConsent;
    Record(hasUserConsent ? "SetHasUserConsent true" : "SetHasUserConsent false");
}

void FakeAdsSdk::ShowMediationDebugger() { Record("ShowMediationDebugger"); }

void FakeAdsSdk::FinishInterstitialLoad(const std::string& adUnitId, std::optional<AdErrorCode> error) {
    // A failure leaves the ready flag alone: a unit loaded earlier still reports ready after a
    // later load fails.
    if (error) {
        Notify([&] { InterstitialLoadFailed.Invoke(adUnitId, *error); });
        return;
    }
    _interstitialReady[adUnitId] = true;
    Notify([&] { InterstitialLoaded.Invoke(adUnitId); });
}

void FakeAdsSdk::FinishRewardedLoad(const std::string& adUnitId, std::optional<AdErrorCode> error) {
    if (error) {
        Notify([&] { RewardedAdLoadFailed.Invoke(adUnitId, *error); });
        return;
    }
    _rewardedReady[adUnitId] = true;
    Notify([&] { RewardedAdLoaded.Invoke(adUnitId); });
}

void FakeAdsSdk::FinishBannerLoad(const std::string& adUnitId, std::optional<AdErrorCode> error) {
    if (error) {
        Notify([&] { BannerLoadFailed.Invoke(adUnitId, *error); });
        return;
    }
    // Banners keep no ready flag, and loading doesn't change IsBannerShown, which follows
    // ShowBanner and HideBanner alone.
    Notify([&] { BannerLoaded.Invoke(adUnitId); });
}

void FakeAdsSdk::DisplayInterstitial(const std::string& adUnitId) {
    Notify([&] { InterstitialDisplayed.Invoke(adUnitId); });
}

void FakeAdsSdk::HideInterstitial(const std::string& adUnitId) {
    Notify([&] { InterstitialHidden.Invoke(adUnitId); });
}

void FakeAdsSdk::DisplayRewarded(const std::string& adUnitId) {
    Notify([&] { RewardedAdDisplayed.Invoke(adUnitId); });
}

void FakeAdsSdk::GrantReward(const std::string& adUnitId) {
    Notify([&] { RewardReceived.Invoke(adUnitId, AdReward{"Hint", 1}); });
}

void FakeAdsSdk::HideRewarded(const std::string& adUnitId) {
    Notify([&] { RewardedAdHidden.Invoke(adUnitId); });
}

int FakeAdsSdk::CountOf(std::string_view call) const {
    // Compares whole entries, unit id included: "ShowBanner" alone doesn't count "ShowBanner
    // unit".
    return static_cast<int>(std::count(_calls.begin(), _calls.end(), call));
}

}  // namespace orvia::test
