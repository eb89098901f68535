/*
 * Connects the shared load and show code to the SDK's rewarded operations, and lets a received
 * reward change the result of a show.
 */
#include "ads/RewardedDispatcher.h"

#include <utility>

namespace orvia {

const AdUnitKind RewardedDispatcher::Kind{
    "Rewarded",
    &IAdsSdk::LoadRewardedAd,
    &IAdsSdk::ShowRewardedAd,
    &IAdsSdk::RewardedAdLoaded,
    &IAdsSdk::RewardedAdLoadFailed,
    &IAdsSdk::RewardedAdDisplayed,
    &IAdsSdk::RewardedAdHidden,
};

RewardedDispatcher::Presenter::Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : AdUnitPresenter(Kind, std::move(id), std::move(sdk), AdDisplayResult::Canceled) {
    // The handler captures the showing state and not the presenter, so it does not depend on the
    // presenter's lifetime. A reward that arrives after the show is over is ignored, which leaves
    // the final result unchanged.
    _rewardReceived = AdNotifications::OnMainThread(Sdk().RewardReceived, Id(), [state = ShowingTask()](const AdReward&) {
        if (!state->IsOver()) {
            state->result = AdDisplayResult::Success;
        }
    });
}

bool RewardedDispatcher::IsLoaded() const { return Sdk().IsRewardedAdReady(ID()); }

std::unique_ptr<ILoader> RewardedDispatcher::GetLoader() { return std::make_unique<Loader>(ID(), SdkHandle()); }

std::unique_ptr<IPresenter> RewardedDispatcher::GetPresenter() { return std::make_unique<Presenter>(ID(), SdkHandle()); }

}  // namespace orvia
