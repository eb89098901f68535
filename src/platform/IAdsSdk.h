#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace orvia {

// Why an ad network could not load an ad. The numbers are the ones the network's own log and
// debugger show.
enum class AdErrorCode : std::int32_t {
    Unspecified = -1,
    NoFill = 204,             // the network has no ad for the unit right now
    NetworkError = -1000,     // the server answered with an error, or the connection broke
    NetworkTimeout = -1001,   // the server stopped answering
    NoNetwork = -1009,        // the server could not be reached at all
    BadCreative = -5001,      // what arrived is not a creative the network can show
    NotInitialized = -5002,   // a load was asked for before the network had started
};

// The code's name as log lines show it ("NoFill").
constexpr std::string_view AdErrorCodeName(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::Unspecified: return "Unspecified";
        case AdErrorCode::NoFill: return "NoFill";
        case AdErrorCode::NetworkError: return "NetworkError";
        case AdErrorCode::NetworkTimeout: return "NetworkTimeout";
        case AdErrorCode::NoNetwork: return "NoNetwork";
        case AdErrorCode::BadCreative: return "BadCreative";
        case AdErrorCode::NotInitialized: return "NotInitialized";
    }
    return "Unknown";
}

// Where the banner sits on the screen. The game only ever asks for the bottom centre.
enum class BannerPosition {
    BottomCenter,
};

// What the network says about itself once it has started. The game does not read it; the
// network's debugger and log may.
struct AdsSdkConfiguration {
    std::string networkName;
};

// The reward a rewarded video grants, as the network's inventory names it. The game does not
// read it (a watched video always pays the hint the player asked for).
struct AdReward {
    std::string label;
    int amount = 0;
};

// The ad-mediation SDK as the game uses it: a key, a start, per-ad-unit load / ready / show of
// interstitials and rewarded videos, one bottom banner, the player's consent and a debugger
// screen; and the notifications it sends back, each carrying the ad unit id it concerns (a
// listener ignores the ids that are not its own).
//
// Advertisement owns the instance the game uses: the composition root hands it over with
// Advertisement::SetSdk before the first scene loads, and Advertisement::Init (the splash) sets
// the key and starts it. Other parts reach it through Advertisement::Sdk() (the consent popup sets
// the consent flag there).
//
// Threads: the game calls the operations on the main thread, and they return at once: loading,
// downloading and decoding happen elsewhere, and the outcome comes back as a notification. The
// ready queries are cheap and may also be asked from other threads. Notifications may be raised on
// any thread, and even from inside the operation that caused them (a unit with nothing to load may
// answer "load failed" before LoadInterstitial returns); the game's handlers do nothing but queue
// the notification for the main thread (MainThreadHelper::Run), so raising one never reenters the
// network. An implementation raises the notifications of one ad unit in the order they happen
// (displayed, then reward received, then hidden) and from one thread at a time, so they reach the
// game in that order.
//
// A show of a unit with no ad ready raises nothing (the network logs it): the game bounds how
// long it waits for "displayed" and "hidden" itself.
class IAdsSdk {
public:
    virtual ~IAdsSdk() = default;

    // The key that identifies the publisher to the network; before Initialize.
    virtual void SetSdkKey(std::string_view sdkKey) = 0;
    // Starts the network; Initialized is raised once it is up (also when it is up with no
    // inventory: the loads then fail one by one).
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;

    virtual void LoadInterstitial(std::string_view adUnitId) = 0;
    virtual bool IsInterstitialReady(std::string_view adUnitId) const = 0;
    // Puts the loaded interstitial on screen above everything; InterstitialDisplayed when it is
    // up, InterstitialHidden when the player has closed it.
    virtual void ShowInterstitial(std::string_view adUnitId) = 0;

    virtual void LoadRewardedAd(std::string_view adUnitId) = 0;
    virtual bool IsRewardedAdReady(std::string_view adUnitId) const = 0;
    // Plays the loaded rewarded video above everything: RewardedAdDisplayed when it is up,
    // RewardReceived when it has been watched to its end, RewardedAdHidden when it has been closed
    // (without RewardReceived when the player closed it early).
    virtual void ShowRewardedAd(std::string_view adUnitId) = 0;

    // Sets up the banner of the unit (hidden) and starts loading it: BannerLoaded or
    // BannerLoadFailed follows, and the network keeps it filled from then on.
    virtual void CreateBanner(std::string_view adUnitId, BannerPosition position) = 0;
    // The colour of the band behind the banner's creative.
    virtual void SetBannerBackgroundColor(std::string_view adUnitId, Color color) = 0;
    // Draws the banner in the band at the bottom of the screen (BannerHeight screen pixels above
    // the bottom safe-area inset, the full width) while it has a creative; hiding it stops that.
    virtual void ShowBanner(std::string_view adUnitId) = 0;
    virtual void HideBanner(std::string_view adUnitId) = 0;

    // Whether the player agreed to personalised ads; kept and sent with every ad request.
    virtual void SetHasUserConsent(bool hasUserConsent) = 0;

    // Opens the network's debugger screen (every ad unit, its state, its last error).
    virtual void ShowMediationDebugger() = 0;

    // The height of the banner band, in screen pixels. The level screen keeps a band of this
    // height free at the bottom while a banner is loaded.
    static constexpr float BannerHeight = 168.0f;

    Event<const AdsSdkConfiguration&> Initialized;

    Event<const std::string&> InterstitialLoaded;
    Event<const std::string&, AdErrorCode> InterstitialLoadFailed;
    Event<const std::string&> InterstitialDisplayed;
    Event<const std::string&> InterstitialHidden;

    Event<const std::string&> RewardedAdLoaded;
    Event<const std::string&, AdErrorCode> RewardedAdLoadFailed;
    Event<const std::string&> RewardedAdDisplayed;
    Event<const std::string&, const AdReward&> RewardReceived;
    Event<const std::string&> RewardedAdHidden;

    Event<const std::string&> BannerLoaded;
    Event<const std::string&, AdErrorCode> BannerLoadFailed;

protected:
    IAdsSdk() = default;
    IAdsSdk(const IAdsSdk&) = delete;
    IAdsSdk& operator=(const IAdsSdk&) = delete;
};

}  // namespace orvia
