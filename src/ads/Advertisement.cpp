/*
 * Keeps the process-wide ad state behind the static Advertisement calls: mutex-guarded slots, two
 * atomic flags and the subscriptions that tie them to the network and the settings. Init puts
 * substitutes in and starts the network, whose report leads to OnSdkInitialized and the real
 * dispatchers; OnAdsChanged and SetEnabled then change what is available, and Reset goes back to
 * substitutes. Slot pointers are copied or swapped under the mutex and used after its release,
 * except where the start-up step subscribes its handlers.
 */
#include "ads/Advertisement.h"

#include "ads/AdViewInitializer.h"
#include "ads/AdsProjectSettings.h"
#include "ads/Banner.h"
#include "ads/DummyBanner.h"
#include "ads/DummyDispatcher.h"
#include "ads/InterstitialAdStrategy.h"
#include "ads/InterstitialDispatcher.h"
#include "ads/RewardedAdStrategy.h"
#include "ads/RewardedDispatcher.h"
#include "analytics/AnalyticsEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SoundManager.h"
#include "tasks/MainThreadHelper.h"

#include <atomic>
#include <mutex>
#include <utility>

namespace orvia {

namespace {

// The dispatcher pointers are never null: they start as substitutes and Replace swaps null for a
// new one, so callers need no check. Only `sdk` may be null.
struct Slots {
    std::mutex mutex;
    std::shared_ptr<IAdsSdk> sdk;
    std::shared_ptr<IBannerDispatcher> banner = std::make_shared<DummyBanner>();
    std::shared_ptr<IVideoDispatcher> interstitial = std::make_shared<DummyDispatcher>();
    std::shared_ptr<IVideoDispatcher> rewarded = std::make_shared<DummyDispatcher>();
    // What the video slots read as while the debug switch is off.
    const std::shared_ptr<IVideoDispatcher> disabled = std::make_shared<DummyDispatcher>();
};

// A function-local static is built on first use, so the order in which source files initialize
// their globals does not matter. The accessors below rely on the same.
Slots& TheSlots() {
    static Slots slots;
    return slots;
}

Event<>& TheInitialized() {
    static Event<> event;
    return event;
}

Event<>& TheBannerChanged() {
    static Event<> event;
    return event;
}

std::vector<std::shared_ptr<BaseAdStrategy>>& TheStrategies() {
    static std::vector<std::shared_ptr<BaseAdStrategy>> strategies;
    return strategies;
}

std::atomic<bool> TheIsInited{false};
// Atomic because the video getters may read it on any thread, while SetEnabled writes it without
// the slot mutex.
std::atomic<bool> TheIsEnabled{true};
// The IsAdsOff handler; zero while none is registered.
SubscriptionId TheAdsOffSubscription = 0;
// The network's Initialized handler, with the network it is registered on.
SubscriptionId TheSdkSubscription = 0;
// Kept apart from the slot's network, which SetSdk can change: the handler must be removed from
// the network it was registered on.
std::shared_ptr<IAdsSdk> TheSubscribedSdk;
// The loaded notification of the banner in the slot, forwarded as BannerChanged.
SubscriptionId TheBannerLoadedSubscription = 0;
// This reference keeps a replaced banner alive until ObserveBanner has removed its handler.
std::shared_ptr<IBannerDispatcher> TheObservedBanner;

// The slot takes `next`, or a fresh substitute for null. The old occupant is released outside the
// lock: a real dispatcher's destructor may talk to the ad network.
template <typename Interface, typename Substitute>
void Replace(std::shared_ptr<Interface>& slot, std::shared_ptr<Interface> next) {
    if (!next) {
        next = std::make_shared<Substitute>();
    }
    // Must outlive the lock below: std::mutex is not recursive, so a destructor that read a slot
    // under it would deadlock.
    std::shared_ptr<Interface> previous;
    {
        std::lock_guard lock(TheSlots().mutex);
        previous = std::exchange(slot, std::move(next));
    }
}

// The old handler goes first, so that only the current banner raises BannerChanged. Null just
// stops observing.
void ObserveBanner(std::shared_ptr<IBannerDispatcher> banner) {
    if (TheObservedBanner) {
        TheObservedBanner->Loaded.Unsubscribe(std::exchange(TheBannerLoadedSubscription, 0));
    }
    TheObservedBanner = std::move(banner);
    if (TheObservedBanner) {
        TheBannerLoadedSubscription = TheObservedBanner->Loaded.Subscribe([] { TheBannerChanged().Invoke(); });
    }
}

// The start-up step's handlers: the music pauses while an ad of either unit is on screen, and
// the interstitial's close and both units' loads are reported.
void TieToMusicAndAnalytics(IVideoDispatcher& interstitial) {
    // No subscription ids are kept, so tie each dispatcher once; a second call would report every
    // event twice.
    interstitial.Shown.Subscribe([] { SoundManager::SetMusicPause(true); });
    interstitial.Hidden.Subscribe([] {
        AnalyticsEvents::AdsInterstitialClosed();
        SoundManager::SetMusicPause(false);
    });
    interstitial.Loaded.Subscribe([] { AnalyticsEvents::AdsInterstitialLoadingLoaded(); });
}

// Separate from the interstitial's handlers because the rewarded unit is tied once at start-up,
// while the interstitial is tied anew whenever ads come back.
void TieRewardedToMusicAndAnalytics(IVideoDispatcher& rewarded) {
    rewarded.Shown.Subscribe([] { SoundManager::SetMusicPause(true); });
    rewarded.Hidden.Subscribe([] { SoundManager::SetMusicPause(false); });
    rewarded.Loaded.Subscribe([] { AnalyticsEvents::AdsRewardedLoadingStarted(); });
}

// Searches by type, not position; null while the start-up step has not yet added the strategies.
std::shared_ptr<InterstitialAdStrategy> TheInterstitialStrategy() {
    for (const auto& strategy : TheStrategies()) {
        if (auto interstitial = std::dynamic_pointer_cast<InterstitialAdStrategy>(strategy)) {
            return interstitial;
        }
    }
    return nullptr;
}

// Fresh real units for the interstitial and the banner, on the configured ids.
void InstallInterstitialAndBanner(const std::shared_ptr<IAdsSdk>& sdk) {
    const AdsPlatformSettings& ids = AdsProjectSettings::Instance().PlatformSettings();
    // The interstitial goes in first: SetBanner raises BannerChanged, and its listeners then find
    // both new units in place.
    auto interstitial = std::make_shared<InterstitialDispatcher>(ids.InterstitialAdUnitId, sdk);
    Advertisement::SetInterstitial(interstitial);
    Advertisement::SetBanner(std::make_shared<Banner>(ids.BannerAdUnitId, sdk));
}

}  // namespace

// Swaps the pointer only. A network handed over after Init is not started until Reset and another
// Init.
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

Event<>& Advertisement::BannerChanged() { return TheBannerChanged(); }

std::shared_ptr<IBannerDispatcher> Advertisement::Banner() {
    std::lock_guard lock(TheSlots().mutex);
    return TheSlots().banner;
}

std::shared_ptr<IVideoDispatcher> Advertisement::Interstitial() {
    std::lock_guard lock(TheSlots().mutex);
    return TheIsEnabled.load() ? TheSlots().interstitial : TheSlots().disabled;
}

std::shared_ptr<IVideoDispatcher> Advertisement::Rewarded() {
    std::lock_guard lock(TheSlots().mutex);
    return TheIsEnabled.load() ? TheSlots().rewarded : TheSlots().disabled;
}

void Advertisement::SetBanner(std::shared_ptr<IBannerDispatcher> banner) {
    Replace<IBannerDispatcher, DummyBanner>(TheSlots().banner, std::move(banner));
    // Reads the slot back because `banner` has been moved from, and may have been null; the
    // substitute is observed too.
    ObserveBanner(Banner());
    TheBannerChanged().Invoke();
}

void Advertisement::SetInterstitial(std::shared_ptr<IVideoDispatcher> interstitial) {
    Replace<IVideoDispatcher, DummyDispatcher>(TheSlots().interstitial, std::move(interstitial));
}

void Advertisement::SetRewarded(std::shared_ptr<IVideoDispatcher> rewarded) {
    Replace<IVideoDispatcher, DummyDispatcher>(TheSlots().rewarded, std::move(rewarded));
}

bool Advertisement::IsBannerLoaded() {
    // The switch is checked here because Banner(), unlike the video getters, ignores it.
    return IsEnabled() && !PlayerGlobalSettings::IsAdsOff().Value() && Banner()->IsLoaded();
}

bool Advertisement::IsInited() { return TheIsInited.load(); }
void Advertisement::SetIsInited(bool value) { TheIsInited.store(value); }

const std::vector<std::shared_ptr<BaseAdStrategy>>& Advertisement::Strategies() { return TheStrategies(); }

bool Advertisement::IsEnabled() { return TheIsEnabled.load(); }

void Advertisement::SetEnabled(bool value) {
    // exchange returns the old value, so setting the same value again neither restarts strategies
    // nor raises BannerChanged.
    if (TheIsEnabled.exchange(value) == value) {
        return;
    }
    if (!value) {
        Banner()->Hide();
    }
    EnableAds(value);
    TheBannerChanged().Invoke();
}

void Advertisement::Init() {
    // The subscription id doubles as the mark that Init has run, even if it found no network;
    // Reset zeroes it.
    if (TheAdsOffSubscription != 0) {
        Log::Warning("[Advertisement] Init called twice; ignored");
        return;
    }
    SetBanner(nullptr);
    SetInterstitial(nullptr);
    SetRewarded(nullptr);
    TheAdsOffSubscription =
        PlayerGlobalSettings::IsAdsOff().Changed().Subscribe([](bool isAdsOff) { OnAdsChanged(isAdsOff); });
    Node* root = SceneManager::SceneRoot();
    Node* persistent = SceneManager::PersistentRoot();
    // Reset leaves this node alone, so a later Init may find it under the persistent root and must
    // not create a second.
    if (root && !(persistent && persistent->Find(AdViewInitializer::NodeName))) {
        root->CreateChild(AdViewInitializer::NodeName)->AddComponent<AdViewInitializer>();
    }
    const std::shared_ptr<IAdsSdk> sdk = Sdk();
    if (!sdk) {
        Log::Warning("[Advertisement] No ad network was handed over: no ad will be ready");
        return;
    }
    TheSubscribedSdk = sdk;
    // The network may report from any thread; the step runs on the main thread.
    TheSdkSubscription = sdk->Initialized.Subscribe(
        [](const AdsSdkConfiguration&) { MainThreadHelper::Run([] { OnSdkInitialized(); }); });
    // The handler is registered before this point, so a report raised during Initialize is not
    // lost.
    sdk->SetSdkKey(AdsProjectSettings::Instance().SdkKey());
    sdk->Initialize();
}

void Advertisement::OnSdkInitialized() {
    const std::shared_ptr<IAdsSdk> sdk = Sdk();
    if (IsInited() || !sdk || sdk != TheSubscribedSdk) {
        return;  // a second report of the same start, or a network that has been replaced
    }
    const AdsPlatformSettings& ids = AdsProjectSettings::Instance().PlatformSettings();
    auto rewarded = std::make_shared<RewardedDispatcher>(ids.RewardedAdUnitId, sdk);
    SetRewarded(rewarded);
    // With ads off both slots keep their substitutes, and OnAdsChanged installs the real units
    // later.
    if (!PlayerGlobalSettings::IsAdsOff().Value()) {
        InstallInterstitialAndBanner(sdk);
    }
    {
        // Reads the slots directly: with the debug switch off, Interstitial() and Rewarded()
        // return the disabled substitute, and the handlers would land on that.
        std::lock_guard lock(TheSlots().mutex);
        TieToMusicAndAnalytics(*TheSlots().interstitial);
        TieRewardedToMusicAndAnalytics(*TheSlots().rewarded);
    }
    TheInitialized().Invoke();
    sdk->LoadInterstitial(ids.InterstitialAdUnitId);
    sdk->LoadRewardedAd(ids.RewardedAdUnitId);
    std::shared_ptr<IVideoDispatcher> interstitial;
    {
        std::lock_guard lock(TheSlots().mutex);
        interstitial = TheSlots().interstitial;
    }
    TheStrategies().push_back(std::make_shared<RewardedAdStrategy>(rewarded));
    TheStrategies().push_back(std::make_shared<InterstitialAdStrategy>(interstitial));
    // With the switch off the strategies are still listed, so that SetEnabled(true) can start
    // them.
    if (IsEnabled()) {
        for (const auto& strategy : TheStrategies()) {
            strategy->Start();
        }
    }
    // Set last, so that OnAdsChanged installs units only once there is a strategy to take the
    // interstitial.
    SetIsInited(true);
    Log::Info("[Advertisement] The ad network has started");
}

void Advertisement::OnAdsChanged(bool isAdsOff) {
    if (isAdsOff) {
        // Must come before SetBanner(nullptr), after which Banner() returns the substitute and the
        // real banner is out of reach.
        Banner()->Hide();
        SetInterstitial(nullptr);
        SetBanner(nullptr);
        Log::Info("[Advertisement] Ads turned off: banner and interstitials removed");
        return;
    }
    const std::shared_ptr<IAdsSdk> sdk = Sdk();
    if (!IsInited() || !sdk) {
        return;  // the network's start-up step will install them
    }
    InstallInterstitialAndBanner(sdk);
    std::shared_ptr<IVideoDispatcher> interstitial;
    {
        std::lock_guard lock(TheSlots().mutex);
        interstitial = TheSlots().interstitial;
    }
    // This dispatcher is new and has no handlers yet; the rewarded one was not swapped and keeps
    // its own.
    TieToMusicAndAnalytics(*interstitial);
    if (const auto strategy = TheInterstitialStrategy()) {
        // The existing strategy is pointed at the new dispatcher before it starts, so the list
        // keeps its two entries.
        strategy->SetAdDispatcher(interstitial);
        if (IsEnabled()) {
            strategy->Start();
        }
    }
    Log::Info("[Advertisement] Ads turned on: banner and interstitials back");
}

void Advertisement::EnableAds(bool isEnable) {
    for (const auto& strategy : TheStrategies()) {
        if (isEnable) {
            strategy->Start();
        } else {
            strategy->Complete();
        }
    }
}

void Advertisement::Reset() {
    // Completed before clear(), which drops only the hub's references and would not stop a loop
    // holding its own.
    for (const auto& strategy : TheStrategies()) {
        strategy->Complete();
    }
    TheStrategies().clear();
    InterstitialAdStrategy::InterstitialDelayTimer().Break();
    if (TheAdsOffSubscription != 0) {
        PlayerGlobalSettings::IsAdsOff().Changed().Unsubscribe(std::exchange(TheAdsOffSubscription, 0));
    }
    if (TheSubscribedSdk) {
        TheSubscribedSdk->Initialized.Unsubscribe(std::exchange(TheSdkSubscription, 0));
        TheSubscribedSdk.reset();
    }
    // Precedes SetBanner so that listeners of the BannerChanged it raises already see the switch
    // on.
    TheIsEnabled.store(true);
    SetBanner(nullptr);
    // SetBanner has just begun observing the new substitute; this removes that handler and
    // reference as well.
    ObserveBanner(nullptr);
    SetInterstitial(nullptr);
    SetRewarded(nullptr);
    SetSdk(nullptr);
    TheIsInited.store(false);
    TheInitialized().Clear();
}

}  // namespace orvia
