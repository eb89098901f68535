#pragma once

#include "ads/BaseAdStrategy.h"
#include "ads/IBannerDispatcher.h"
#include "ads/IVideoDispatcher.h"
#include "engine/core/Event.h"
#include "platform/IAdsSdk.h"

#include <memory>
#include <vector>

namespace orvia {

// The advertising hub: the one place the rest of the game talks to about ads. It holds three
// slots — the banner, the interstitial and the rewarded video — that callers read each time they
// need them (`Advertisement::Rewarded()->IsReady()`), never caching one, because the hub swaps
// what they hold: the do-nothing substitutes (DummyBanner, DummyDispatcher) until the ad network
// has started, its real dispatchers afterwards, and the substitutes again for the banner and the
// interstitial while the player has ads turned off (IsAdsOff). Rewarded videos stay available
// whatever IsAdsOff says.
//
// Start-up: the composition root hands over the ad network (SetSdk); Init, in the splash, sets its
// key and starts it. When the network reports that it has started, the start-up step fills the
// slots, ties the units to the music (paused while an ad is on screen) and to analytics, raises
// Initialized, asks once for an interstitial and a rewarded video, and starts the strategies that
// keep both loaded. Turning ads off hides the banner and empties the banner and interstitial
// slots; turning them on again puts fresh units in, tied up the same way, and restarts the
// interstitial strategy.
//
// The debug switch IsEnabled ("OnOffAd") turns every ad off for a while: the strategies stop,
// the banner hides, and the video slots read as their substitutes until it is turned on again.
//
// Static; process-wide. The slots may be read from any thread (a strategy loop holds its own
// reference); everything else runs on the main thread.
class Advertisement {
public:
    // The ad network the game talks to. The composition root hands it over before the first scene
    // loads; Init sets its key and starts it. Null until then (Init then keeps the substitutes).
    static void SetSdk(std::shared_ptr<IAdsSdk> sdk);
    static std::shared_ptr<IAdsSdk> Sdk();

    // Raised once the ad network has started and the real dispatchers are in the slots.
    static Event<>& Initialized();
    // Raised on the main thread when the banner slot changes hands or its banner loads, so the
    // level screen can give the banner's band back to the field or take it.
    static Event<>& BannerChanged();

    static std::shared_ptr<IBannerDispatcher> Banner();
    static std::shared_ptr<IVideoDispatcher> Interstitial();
    static std::shared_ptr<IVideoDispatcher> Rewarded();

    // For the start-up step (and tests); null puts the substitute back.
    static void SetBanner(std::shared_ptr<IBannerDispatcher> banner);
    static void SetInterstitial(std::shared_ptr<IVideoDispatcher> interstitial);
    static void SetRewarded(std::shared_ptr<IVideoDispatcher> rewarded);

    // Whether a banner is loaded and may be shown now: the level screen keeps its band only then.
    static bool IsBannerLoaded();

    // True once the ad network's start-up step has run.
    static bool IsInited();
    static void SetIsInited(bool value);

    // The running strategies: the rewarded one first, then the interstitial one.
    static const std::vector<std::shared_ptr<BaseAdStrategy>>& Strategies();

    // The switch of the "OnOffAd" debug command; true at start.
    static bool IsEnabled();
    static void SetEnabled(bool value);

    // Start-up, after the element pool and the texts are ready: follows IsAdsOff, gives the ad
    // network its key and starts it. Again after Reset only.
    static void Init();

    // IsAdsOff changed to `isAdsOff` (see the class comment).
    static void OnAdsChanged(bool isAdsOff);
    // Starts (true) or completes (false) every strategy.
    static void EnableAds(bool isEnable);

    // Strategies completed and dropped, substitutes in every slot, flags back to their start
    // values, the IsAdsOff and network handlers removed, the network forgotten. For tests and the
    // end of the run; call before PlayerGlobalSettings::Unload.
    static void Reset();

private:
    static void OnSdkInitialized();
};

}  // namespace orvia
