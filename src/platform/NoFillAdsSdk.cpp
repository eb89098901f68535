/*
 * Answers every load from inside the call itself: the matching failure notification is raised
 * before the load returns, so listeners must be subscribed beforehand. The show calls only write a
 * log line and raise nothing, which leaves a caller waiting for "displayed" to its own time limit.
 * Loads do not look at the initialized flag.
 */
#include "platform/NoFillAdsSdk.h"

#include "engine/core/Log.h"

namespace orvia {

void NoFillAdsSdk::SetSdkKey(std::string_view) {}

void NoFillAdsSdk::Initialize() {
    Log::Info("[Ads] No ad network in this build: every ad unit answers no fill");
    // Stored before the event is raised, so a handler that asks IsInitialized() from inside
    // Initialized already gets true.
    _isInitialized.store(true);
    Initialized.Invoke(AdsSdkConfiguration{"none"});
}

void NoFillAdsSdk::LoadInterstitial(std::string_view adUnitId) {
    // The string built here lives only until Invoke returns; a handler that queues the id for
    // later must copy it.
    InterstitialLoadFailed.Invoke(std::string(adUnitId), AdErrorCode::NoFill);
}

bool NoFillAdsSdk::IsInterstitialReady(std::string_view) const { return false; }

void NoFillAdsSdk::ShowInterstitial(std::string_view adUnitId) {
    Log::Warning("[Ads] [{}] Nothing to show: no interstitial is loaded", adUnitId);
}

void NoFillAdsSdk::LoadRewardedAd(std::string_view adUnitId) {
    RewardedAdLoadFailed.Invoke(std::string(adUnitId), AdErrorCode::NoFill);
}

bool NoFillAdsSdk::IsRewardedAdReady(std::string_view) const { return false; }

void NoFillAdsSdk::ShowRewardedAd(std::string_view adUnitId) {
    Log::Warning("[Ads] [{}] Nothing to show: no rewarded video is loaded", adUnitId);
}

void NoFillAdsSdk::CreateBanner(std::string_view adUnitId, BannerPosition) {
    BannerLoadFailed.Invoke(std::string(adUnitId), AdErrorCode::NoFill);
}

void NoFillAdsSdk::SetBannerBackgroundColor(std::string_view, Color) {}

void NoFillAdsSdk::ShowBanner(std::string_view) {}

void NoFillAdsSdk::HideBanner(std::string_view) {}

void NoFillAdsSdk::SetHasUserConsent(bool hasUserConsent) { _hasUserConsent.store(hasUserConsent); }

void NoFillAdsSdk::ShowMediationDebugger() {
    Log::Info("[Ads] Mediation debugger: no ad network, so no ad units to list");
}

}  // namespace orvia
