/*
 * Adds pacing to the base load loop. When the observed unit reports Shown, a delay timer restarts,
 * and PacingAllows reads that timer along with the ad switches and the count of started levels.
 * ShowIfReady applies no pacing of its own: the caller has to pass a check such as
 * IsInterstitialAvailable. The timer and the replaceable rule are static, so they belong to no
 * single strategy object.
 */
#include "ads/InterstitialAdStrategy.h"

#include "ads/Advertisement.h"
#include "ads/IVideoDispatcher.h"
#include "analytics/AnalyticsEvents.h"
#include "app/ConfigManager.h"
#include "content/DataMap.h"
#include "save/PlayerGlobalSettings.h"
#include "tasks/TasksUtils.h"

#include <memory>
#include <utility>

namespace orvia {

namespace {

// An empty function here means that PacingAllows answers.
std::function<bool()>& AvailabilityRule() {
    static std::function<bool()> rule;
    return rule;
}

bool PacingAllows() {
    if (PlayerGlobalSettings::IsAdsOff().Value() || !Advertisement::IsEnabled()) {
        return false;
    }
    // With a configured start level of 5, a first launch is refused until 5 levels have been
    // started; on a later launch one is enough.
    const int required = PlayerGlobalSettings::IsFirstLaunch() ? ConfigManager::InterstitialStartLevel() : 1;
    return InterstitialAdStrategy::InterstitialDelayTimer().IsElapsed() && DataMap::StartedLevelsCount() >= required;
}

}  // namespace

InterstitialAdStrategy::InterstitialAdStrategy(std::shared_ptr<IAdDispatcher> dispatcher)
    : BaseAdStrategy(std::move(dispatcher)) {
    Observe(AdDispatcher().get());
}

// The base class releases the unit only after this body has run, so the unit is still there to
// unsubscribe from.
InterstitialAdStrategy::~InterstitialAdStrategy() { Observe(nullptr); }

void InterstitialAdStrategy::SetAdDispatcher(std::shared_ptr<IAdDispatcher> dispatcher) {
    // While the old unit still lives: the strategy may hold the last reference to it.
    Observe(dispatcher.get());
    BaseAdStrategy::SetAdDispatcher(std::move(dispatcher));
}

// Moves the Shown subscription from the current unit to the given one; null only unsubscribes. The
// stored pointer owns nothing, so this must run before the strategy lets go of the old unit.
void InterstitialAdStrategy::Observe(IAdDispatcher* dispatcher) {
    if (_observed) {
        _observed->Shown.Unsubscribe(std::exchange(_shown, 0));
    }
    _observed = dispatcher;
    if (_observed) {
        _shown = _observed->Shown.Subscribe([] {
            // Read at every show, so a changed setting counts from the next interstitial. A delay
            // of zero or less leaves the timer as it is.
            const int delay = ConfigManager::InterstitialDelay();
            if (delay > 0) {
                InterstitialDelayTimer().StartOrUpdate(std::chrono::seconds(delay));
            }
        });
    }
}

Timer& InterstitialAdStrategy::InterstitialDelayTimer() {
    static Timer timer;
    return timer;
}

void InterstitialAdStrategy::OnStart() {
    const auto sdk = Advertisement::Sdk();
    if (sdk && sdk->IsInitialized() && !PlayerGlobalSettings::IsAdsOff().Value()) {
        RunLoop();
    }
}

void InterstitialAdStrategy::OnComplete() {
    InterstitialDelayTimer().Break();
    StopObservation();
}

bool InterstitialAdStrategy::ShouldStopObservation() const { return PlayerGlobalSettings::IsAdsOff().Value(); }

bool InterstitialAdStrategy::IsInterstitialAvailable() {
    const std::function<bool()>& rule = AvailabilityRule();
    return rule ? rule() : PacingAllows();
}

void InterstitialAdStrategy::SetAvailability(std::function<bool()> rule) { AvailabilityRule() = std::move(rule); }

bool InterstitialAdStrategy::ShowIfReady(std::string_view levelId, bool (*isAllowed)()) {
    const std::shared_ptr<IVideoDispatcher> interstitial = Advertisement::Interstitial();
    // `isAllowed` comes last, so it is asked only when an ad is ready.
    if (!interstitial || !interstitial->IsReady() || (isAllowed && !isAllowed())) {
        return false;
    }
    TasksUtils::AvoidUnobserved(interstitial->ShowAsync());
    // Reported without waiting for the show's result.
    AnalyticsEvents::InterstitialShown(DataMap::StartedLevelsCount(), levelId);
    return true;
}

}  // namespace orvia
