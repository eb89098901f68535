#include "ads/InterstitialAdStrategy.h"

#include "ads/Advertisement.h"
#include "ads/IVideoDispatcher.h"
#include "analytics/AnalyticsEvents.h"
#include "content/DataMap.h"
#include "tasks/TasksUtils.h"

#include <memory>

namespace orvia {

bool InterstitialAdStrategy::IsInterstitialAvailable() {
    // No ad network, so no interstitial could be shown whatever the rules say.
    return false;
}

bool InterstitialAdStrategy::ShowIfReady(std::string_view levelId, bool (*isAllowed)()) {
    const std::shared_ptr<IVideoDispatcher> interstitial = Advertisement::Interstitial();
    if (!interstitial || !interstitial->IsReady() || (isAllowed && !isAllowed())) {
        return false;
    }
    TasksUtils::AvoidUnobserved(interstitial->ShowAsync());
    AnalyticsEvents::InterstitialShown(DataMap::StartedLevelsCount(), levelId);
    return true;
}

}  // namespace orvia
