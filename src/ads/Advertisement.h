#pragma once

#include "ads/IBannerDispatcher.h"
#include "ads/IVideoDispatcher.h"
#include "engine/core/Event.h"
#include "platform/IAdsSdk.h"

#include <memory>

namespace orvia {

// The advertising hub: the one place the rest of the game talks to about ads. It holds three
// slots — the banner, the interstitial and the rewarded video — that callers read each time they
// need them (`Advertisement::Rewarded()->IsReady()`), never caching one, because the hub swaps
// what they hold: the do-nothing substitutes (DummyBanner, DummyDispatcher) until the ad network
// has started, its real dispatchers afterwards, and the substitutes again for the banner and the
// interstitial when the player turns ads off (IsAdsOff). Rewarded videos stay available whatever
// IsAdsOff says.
//
// FIXME: this build has no ad network yet. Init installs the substitutes and watches IsAdsOff, but
// nothing ever replaces them, so every IsReady is false, every show ends NotLoaded at once, banner
// calls do nothing, Initialized is never raised and IsInited stays false. The network's start-up
// step will fill the slots through the setters below.
//
// Static; process-wide. The slots may be read from any thread (a strategy loop holds its own
// reference); Init, OnAdsChanged and the setters run on the main thread.
class Advertisement {
public:
    // The ad network the game talks to. The composition root hands it over before the first scene
    // loads; Init sets its key and starts it. Null until then (Init then keeps the substitutes).
    static void SetSdk(std::shared_ptr<IAdsSdk> sdk);
    static std::shared_ptr<IAdsSdk> Sdk();

    // Raised once the ad network has started and the real dispatchers are in the slots.
    static Event<>& Initialized();

    static std::shared_ptr<IBannerDispatcher> Banner();
    static std::shared_ptr<IVideoDispatcher> Interstitial();
    static std::shared_ptr<IVideoDispatcher> Rewarded();

    // For the ad network's start-up step (and tests); null puts the substitute back.
    static void SetBanner(std::shared_ptr<IBannerDispatcher> banner);
    static void SetInterstitial(std::shared_ptr<IVideoDispatcher> interstitial);
    static void SetRewarded(std::shared_ptr<IVideoDispatcher> rewarded);

    // True once the ad network's start-up step has run.
    static bool IsInited();
    static void SetIsInited(bool value);

    // The switch of the "OnOffAd" debug command; true at start. Nothing reads it yet.
    static bool IsEnabled();
    static void SetEnabled(bool value);

    // Start-up, after the element pool and the texts are ready: installs the substitutes in every
    // slot and follows changes of PlayerGlobalSettings::IsAdsOff. Again after Reset only.
    static void Init();

    // IsAdsOff changed to `isAdsOff`. Turning ads off hides the banner and puts the substitutes in
    // the banner and interstitial slots.
    // FIXME: turning them back on should install a new interstitial dispatcher and banner on the
    // configured ad units; with no ad network the substitutes stay.
    static void OnAdsChanged(bool isAdsOff);

    // Substitutes in every slot, flags back to their start values, the IsAdsOff handler and the
    // Initialized handlers removed. For tests; call before PlayerGlobalSettings::Unload.
    static void Reset();
};

}  // namespace orvia
