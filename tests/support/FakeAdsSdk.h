#pragma once

#include "platform/IAdsSdk.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::test {

// An ad network a test scripts: it records every operation the game calls, in order, as text
// ("LoadRewardedAd rewarded-unit"), and answers loads and shows the way the test has set it up —
// at once, from inside the call, or not at all until the test raises a notification itself. Each
// ad unit has a ready flag that a successful load sets and a show clears, as a real network's
// does. With `raiseOnOtherThread` every notification comes from a short-lived thread of its own
// (joined before the call returns), as a real network's callbacks do.
//
// Install it with Advertisement::SetSdk(std::make_shared<FakeAdsSdk>()). Main thread, apart from
// the notifications.
class FakeAdsSdk final : public IAdsSdk {
public:
    // How a load of a unit ends: loaded, failed with `error`, or not at all (Silent: the test
    // calls FinishLoad later, or never).
    struct LoadAnswer {
        enum class Kind { Loaded, Failed, Silent } kind = Kind::Silent;
        AdErrorCode error = AdErrorCode::NoFill;

        static LoadAnswer Loaded() { return {Kind::Loaded, AdErrorCode::NoFill}; }
        static LoadAnswer Failed(AdErrorCode error) { return {Kind::Failed, error}; }
        static LoadAnswer Silent() { return {Kind::Silent, AdErrorCode::NoFill}; }
    };

    // How a show goes: shown and closed (a rewarded video watched to its end, with its reward);
    // shown and closed early (no reward); shown and never closed; nothing at all.
    enum class ShowAnswer { WatchedToEnd, ClosedEarly, NeverClosed, Silent };

    // Answers of Initialize: at once (the default), or only when the test calls FinishInitialize.
    bool initializeAtOnce = true;
    LoadAnswer interstitialLoad = LoadAnswer::Silent();
    LoadAnswer rewardedLoad = LoadAnswer::Silent();
    LoadAnswer bannerLoad = LoadAnswer::Silent();
    ShowAnswer interstitialShow = ShowAnswer::Silent;
    ShowAnswer rewardedShow = ShowAnswer::Silent;
    bool raiseOnOtherThread = false;

    void SetSdkKey(std::string_view sdkKey) override;
    void Initialize() override;
    bool IsInitialized() const override { return _isInitialized; }

    void LoadInterstitial(std::string_view adUnitId) override;
    bool IsInterstitialReady(std::string_view adUnitId) const override;
    void ShowInterstitial(std::string_view adUnitId) override;

    void LoadRewardedAd(std::string_view adUnitId) override;
    bool IsRewardedAdReady(std::string_view adUnitId) const override;
    void ShowRewardedAd(std::string_view adUnitId) override;

    void CreateBanner(std::string_view adUnitId, BannerPosition position) override;
    void SetBannerBackgroundColor(std::string_view adUnitId, Color color) override;
    void ShowBanner(std::string_view adUnitId) override;
    void HideBanner(std::string_view adUnitId) override;

    void SetHasUserConsent(bool hasUserConsent) override;
    void ShowMediationDebugger() override;

    // Scripting by hand: what the network would report on its own.
    void FinishInitialize();
    void FinishInterstitialLoad(const std::string& adUnitId, std::optional<AdErrorCode> error = std::nullopt);
    void FinishRewardedLoad(const std::string& adUnitId, std::optional<AdErrorCode> error = std::nullopt);
    void FinishBannerLoad(const std::string& adUnitId, std::optional<AdErrorCode> error = std::nullopt);
    void DisplayInterstitial(const std::string& adUnitId);
    void HideInterstitial(const std::string& adUnitId);
    void DisplayRewarded(const std::string& adUnitId);
    void GrantReward(const std::string& adUnitId);
    void HideRewarded(const std::string& adUnitId);
    // Marks a unit ready (or not) without a notification, as if the network had loaded it unseen.
    void SetInterstitialReady(const std::string& adUnitId, bool isReady) { _interstitialReady[adUnitId] = isReady; }
    void SetRewardedReady(const std::string& adUnitId, bool isReady) { _rewardedReady[adUnitId] = isReady; }

    // Every operation called so far, oldest first.
    const std::vector<std::string>& Calls() const { return _calls; }
    // How many of the recorded calls are exactly `call`.
    int CountOf(std::string_view call) const;
    void ClearCalls() { _calls.clear(); }

    bool HasUserConsent() const { return _hasUserConsent; }
    const std::string& SdkKey() const { return _sdkKey; }
    std::optional<Color> BannerColor() const { return _bannerColor; }
    bool IsBannerShown() const { return _isBannerShown; }

private:
    template <typename Raise>
    void Notify(Raise&& raise);
    void Record(std::string call) { _calls.push_back(std::move(call)); }

    std::vector<std::string> _calls;
    std::map<std::string, bool, std::less<>> _interstitialReady;
    std::map<std::string, bool, std::less<>> _rewardedReady;
    std::string _sdkKey;
    bool _isInitialized = false;
    bool _hasUserConsent = false;
    bool _isBannerShown = false;
    std::optional<Color> _bannerColor;
};

}  // namespace orvia::test
