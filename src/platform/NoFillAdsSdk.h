#pragma once

#include "platform/IAdsSdk.h"

#include <atomic>
#include <string>

namespace orvia {

// An ad network with no inventory: it starts at once, and every load, of any unit, fails with
// NoFill straight away; nothing is ever ready, so nothing is ever shown. The game runs on it when
// no real network is wired (tools, and builds made without one), and every screen behaves as it
// does when a real network has nothing to offer. It keeps the consent flag like any network.
// Operations on the main thread; the notifications are raised from inside the calls.
class NoFillAdsSdk final : public IAdsSdk {
public:
    void SetSdkKey(std::string_view sdkKey) override;
    void Initialize() override;
    bool IsInitialized() const override { return _isInitialized.load(); }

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

    bool HasUserConsent() const { return _hasUserConsent.load(); }

private:
    std::atomic<bool> _isInitialized{false};
    std::atomic<bool> _hasUserConsent{false};
};

}  // namespace orvia
