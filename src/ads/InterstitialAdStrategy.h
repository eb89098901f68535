#pragma once

#include <functional>
#include <string_view>

namespace orvia {

// Keeps the interstitial loaded and decides whether one may be shown now.
//
// FIXME: only the availability rule's entry point exists so far; the loading loop and the delay
// timer arrive with the ad network. Until then the interstitial slot holds a DummyDispatcher and
// IsInterstitialAvailable answers false, so no screen tries to show one.
class InterstitialAdStrategy {
public:
    // Whether the rules allow an interstitial now (ads on, enough levels started, the delay since
    // the last one over). Main thread.
    static bool IsInterstitialAvailable();
    // Replaces the rule IsInterstitialAvailable answers with; null puts this build's own back.
    // For tests and tools that stand in for the ad network. Main thread.
    static void SetAvailability(std::function<bool()> rule);

    // Shows the interstitial when the slot has one ready and `isAllowed` (when given) agrees, and
    // reports it for the level `levelId`; the show is not awaited (the next screen opens under
    // the ad). Whether one was shown. Main thread.
    static bool ShowIfReady(std::string_view levelId, bool (*isAllowed)() = nullptr);
};

}  // namespace orvia
