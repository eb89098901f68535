/*
 * Connects the shared load and show code to the SDK's interstitial operations through Kind, a
 * table of member pointers. Each request gets a new Loader or Presenter, which shares ownership of
 * the SDK.
 */
#include "ads/InterstitialDispatcher.h"

namespace orvia {

const AdUnitKind InterstitialDispatcher::Kind{
    "Interstitial",
    &IAdsSdk::LoadInterstitial,
    &IAdsSdk::ShowInterstitial,
    &IAdsSdk::InterstitialLoaded,
    &IAdsSdk::InterstitialLoadFailed,
    &IAdsSdk::InterstitialDisplayed,
    &IAdsSdk::InterstitialHidden,
};

bool InterstitialDispatcher::IsLoaded() const { return Sdk().IsInterstitialReady(ID()); }

std::unique_ptr<ILoader> InterstitialDispatcher::GetLoader() { return std::make_unique<Loader>(ID(), SdkHandle()); }

std::unique_ptr<IPresenter> InterstitialDispatcher::GetPresenter() {
    return std::make_unique<Presenter>(ID(), SdkHandle());
}

}  // namespace orvia
