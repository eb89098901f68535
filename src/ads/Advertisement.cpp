#include "ads/Advertisement.h"

#include "ads/DummyBanner.h"
#include "ads/DummyDispatcher.h"
#include "engine/core/Log.h"
#include "save/PlayerGlobalSettings.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace orvia {

namespace {

struct Slots {
    std::mutex mutex;
    std::shared_ptr<IAdsSdk> sdk;
    std::shared_ptr<IBannerDispatcher> banner = std::make_shared<DummyBanner>();
    std::shared_ptr<IVideoDispatcher> interstitial = std::make_shared<DummyDispatcher>();
    std::shared_ptr<IVideoDispatcher> rewarded = std::make_shared<DummyDispatcher>();
};

Slots& TheSlots() {
    static Slots slots;
    return slots;
}

Event<>& TheInitialized() {
    static Event<> event;
    return event;
}

std::atomic<bool> TheIsInited{false};
std::atomic<bool> TheIsEnabled{true};
// The IsAdsOff handler; zero while none is registered.
SubscriptionId TheAdsOffSubscription = 0;

// The slot takes `next`, or a fresh substitute for null. The old occupant is released outside the
// lock: a real dispatcher's destructor talks to the ad network.
template <typename Interface, typename Substitute>
void Replace(std::shared_ptr<Interface>& slot, std::shared_ptr<Interface> next) {
    if (!next) {
        next = std::make_shared<Substitute>();
    }
    std::shared_ptr<Interface> previous;
    {
        std::lock_guard lock(TheSlots().mutex);
        previous = std::exchange(slot, std::move(next));
    }
}

}  // namespace

void Advertisement::SetSdk(std::shared_ptr<IAdsSdk> sdk) {
    std::shared_ptr<IAdsSdk> previous;
    {
        std::lock_guard lock(TheSlots().mutex);
        previous = std::exchange(TheSlots().sdk, std::move(sdk));
    }
}

std::shared_ptr<IAdsSdk> Advertisement::Sdk() {
    std::lock_guard lock(TheSlots().mutex);
    return TheSlots().sdk;
}

Event<>& Advertisement::Initialized() { return TheInitialized(); }

std::shared_ptr<IBannerDispatcher> Advertisement::Banner() {
    std::lock_guard lock(TheSlots().mutex);
    return TheSlots().banner;
}

std::shared_ptr<IVideoDispatcher> Advertisement::Interstitial() {
    std::lock_guard lock(TheSlots().mutex);
    return TheSlots().interstitial;
}

std::shared_ptr<IVideoDispatcher> Advertisement::Rewarded() {
    std::lock_guard lock(TheSlots().mutex);
    return TheSlots().rewarded;
}

void Advertisement::SetBanner(std::shared_ptr<IBannerDispatcher> banner) {
    Replace<IBannerDispatcher, DummyBanner>(TheSlots().banner, std::move(banner));
}

void Advertisement::SetInterstitial(std::shared_ptr<IVideoDispatcher> interstitial) {
    Replace<IVideoDispatcher, DummyDispatcher>(TheSlots().interstitial, std::move(interstitial));
}

void Advertisement::SetRewarded(std::shared_ptr<IVideoDispatcher> rewarded) {
    Replace<IVideoDispatcher, DummyDispatcher>(TheSlots().rewarded, std::move(rewarded));
}

bool Advertisement::IsInited() { return TheIsInited.load(); }
void Advertisement::SetIsInited(bool value) { TheIsInited.store(value); }

bool Advertisement::IsEnabled() { return TheIsEnabled.load(); }
void Advertisement::SetEnabled(bool value) { TheIsEnabled.store(value); }

void Advertisement::Init() {
    if (TheAdsOffSubscription != 0) {
        Log::Warning("[Advertisement] Init called twice; ignored");
        return;
    }
    SetBanner(nullptr);
    SetInterstitial(nullptr);
    SetRewarded(nullptr);
    TheAdsOffSubscription =
        PlayerGlobalSettings::IsAdsOff().Changed().Subscribe([](bool isAdsOff) { OnAdsChanged(isAdsOff); });
    Log::Info("[Advertisement] No ad network in this build: no ad will be ready");
}

void Advertisement::OnAdsChanged(bool isAdsOff) {
    if (!isAdsOff) {
        Log::Info("[Advertisement] Ads turned on; no ad network to load them");
        return;
    }
    Banner()->Hide();
    SetInterstitial(nullptr);
    SetBanner(nullptr);
    Log::Info("[Advertisement] Ads turned off: banner and interstitials removed");
}

void Advertisement::Reset() {
    if (TheAdsOffSubscription != 0) {
        PlayerGlobalSettings::IsAdsOff().Changed().Unsubscribe(std::exchange(TheAdsOffSubscription, 0));
    }
    SetBanner(nullptr);
    SetInterstitial(nullptr);
    SetRewarded(nullptr);
    TheIsInited.store(false);
    TheIsEnabled.store(true);
    TheInitialized().Clear();
}

}  // namespace orvia
