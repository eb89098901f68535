/*
 * Starts the interstitial held by the Advertisement slot, and answers availability from a
 * replaceable rule kept in a function-local static. ShowIfReady does not consult that rule; its
 * caller passes a condition of its own.
 */
#include "ads/InterstitialAdStrategy.h"

#include "ads/Advertisement.h"
#include "ads/IVideoDispatcher.h"
#include "analytics/AnalyticsEvents.h"
#include "content/DataMap.h"
#include "tasks/TasksUtils.h"

#include <memory>
#include <utility>

namespace orvia {

namespace {

std::function<bool()>& AvailabilityRule() {
    static std::function<bool()> rule;
    return rule;
}

}  // namespace

bool InterstitialAdStrategy::IsInterstitialAvailable() {
    // No ad network, so no interstitial could be shown whatever the rules say.
    const std::function<bool()>& rule = AvailabilityRule();
    return rule ? rule() : false;
}

void InterstitialAdStrategy::SetAvailability(std::function<bool()> rule) { AvailabilityRule() = std::move(rule); }

bool InterstitialAdStrategy::ShowIfReady(std::string_view levelId, bool (*isAllowed)()) {
    const std::shared_ptr<IVideoDispatcher> interstitial = Advertisement::Interstitial();
    // isAllowed comes last, so it is asked only when an ad is ready.
    if (!interstitial || !interstitial->IsReady() || (isAllowed && !isAllowed())) {
        return false;
    }
    // From here the answer is true even if the show later ends as Failed or Canceled.
    TasksUtils::AvoidUnobserved(interstitial->ShowAsync());
    AnalyticsEvents::InterstitialShown(DataMap::StartedLevelsCount(), levelId);
    return true;
}

}  // namespace orvia
