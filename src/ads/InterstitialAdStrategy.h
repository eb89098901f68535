#pragma once

#include "ads/BaseAdStrategy.h"
#include "tasks/Timer.h"

#include <functional>
#include <memory>
#include <string_view>

namespace orvia {

// Keeps the interstitial loaded while ads are on, and decides whether one may be shown now.
//
// Its loop runs when the ad network has started and IsAdsOff is false, and ends by itself once
// IsAdsOff turns true. Every interstitial that starts showing (the unit's Shown) starts
// InterstitialDelayTimer again for the remote setting interstitial_delay; it counts device time,
// so it runs on while the game is in the background. Complete ends the timer (it counts as
// elapsed) and the loop.
//
// Made with std::make_shared by Advertisement; main thread (see BaseAdStrategy).
class InterstitialAdStrategy final : public BaseAdStrategy {
public:
    explicit InterstitialAdStrategy(std::shared_ptr<IAdDispatcher> dispatcher);
    ~InterstitialAdStrategy() override;

    void SetAdDispatcher(std::shared_ptr<IAdDispatcher> dispatcher) override;

    // The time since the last interstitial started; elapsed at start.
    static Timer& InterstitialDelayTimer();

    // Whether the rules allow an interstitial now: ads on (IsAdsOff false, and the debug switch
    // Advertisement::IsEnabled on), the delay since the last one over, and enough levels
    // started — interstitial_start_level on the first run after installation, 1 on later runs.
    // Main thread.
    static bool IsInterstitialAvailable();
    // Replaces the rule IsInterstitialAvailable answers with; null puts the game's own back.
    // For tests and tools that stand in for the pacing. Main thread.
    static void SetAvailability(std::function<bool()> rule);

    // Shows the interstitial when the slot has one ready and `isAllowed` (when given) agrees, and
    // reports it for the level `levelId`; the show is not awaited (the next screen opens under
    // the ad). Whether one was shown. Main thread.
    static bool ShowIfReady(std::string_view levelId, bool (*isAllowed)() = nullptr);

protected:
    void OnStart() override;
    void OnComplete() override;
    bool ShouldStopObservation() const override;

private:
    void Observe(IAdDispatcher* dispatcher);

    IAdDispatcher* _observed = nullptr;
    SubscriptionId _shown = 0;
};

}  // namespace orvia
