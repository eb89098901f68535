#include "ads/RewardedDispatcher.h"

#include "content/Verbose.h"
#include "tasks/TasksUtils.h"

#include <fmt/format.h>

#include <utility>

namespace orvia {

// --- Loader ---------------------------------------------------------------------------------

RewardedDispatcher::Loader::Loader(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _id(std::move(id)), _sdk(std::move(sdk)) {
    const auto complete = [source = _taskSource, id = _id](bool isLoaded) {
        Verbose::Ads().Log(fmt::format("[{0}] Rewarded Load complete {1}", id, isLoaded ? "True" : "False"));
        source.TrySetResult(isLoaded);
    };
    _loaded = AdNotifications::OnMainThread(_sdk->RewardedAdLoaded, _id, [complete] { complete(true); });
    _loadFailed = AdNotifications::OnMainThread(_sdk->RewardedAdLoadFailed, _id,
                                                [complete, id = _id](AdErrorCode error) {
                                                    Verbose::Ads().LogWarning(fmt::format(
                                                        "[{0}] Rewarded Load error {1}", id, AdErrorCodeName(error)));
                                                    complete(false);
                                                });
}

RewardedDispatcher::Loader::~Loader() = default;

Task<bool> RewardedDispatcher::Loader::Execute() {
    TasksUtils::CancelAfter(_taskSource, LoadLimit);
    Verbose::Ads().Log("[" + _id + " Rewarded Load start");
    _sdk->LoadRewardedAd(_id);
    return _taskSource.Task();
}

// --- Presenter ------------------------------------------------------------------------------

RewardedDispatcher::Presenter::Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk)
    : _showingTask(std::make_shared<AdNotifications::ShowState>()), _id(std::move(id)), _sdk(std::move(sdk)) {
    _showingTask->result = AdDisplayResult::Canceled;
    _displayed = AdNotifications::OnMainThread(_sdk->RewardedAdDisplayed, _id, [state = _showingTask, id = _id] {
        if (state->IsOver()) {
            return;
        }
        Verbose::Ads().Log("[" + id + "] Rewarded Show start");
        state->Arm(ShowLimit, fmt::format("[Advertisement] [{}] The rewarded video was not closed within {} minutes; "
                                          "the show ends as Failed",
                                          id, ShowLimit.count()));
    });
    _rewardReceived = AdNotifications::OnMainThread(_sdk->RewardReceived, _id, [state = _showingTask](const AdReward&) {
        if (!state->IsOver()) {
            state->result = AdDisplayResult::Success;
        }
    });
    _hidden = AdNotifications::OnMainThread(_sdk->RewardedAdHidden, _id, [state = _showingTask, id = _id] {
        state->Disarm();
        if (state->source.TrySetResult(state->result)) {
            Verbose::Ads().Log(fmt::format("[{0}] Rewarded Show complete {1}", id, AdDisplayResultName(state->result)));
        }
    });
}

RewardedDispatcher::Presenter::~Presenter() { _showingTask->Disarm(); }

Task<AdDisplayResult> RewardedDispatcher::Presenter::Execute() {
    _showingTask->Arm(DisplayLimit, fmt::format("[Advertisement] [{}] The rewarded video did not appear within {} s; "
                                                "the show ends as Failed",
                                                _id, DisplayLimit.count()));
    _sdk->ShowRewardedAd(_id);
    return _showingTask->source.Task();
}

// --- Dispatcher -----------------------------------------------------------------------------

bool RewardedDispatcher::IsLoaded() const { return Sdk().IsRewardedAdReady(ID()); }

std::unique_ptr<ILoader> RewardedDispatcher::GetLoader() { return std::make_unique<Loader>(ID(), SdkHandle()); }

std::unique_ptr<IPresenter> RewardedDispatcher::GetPresenter() { return std::make_unique<Presenter>(ID(), SdkHandle()); }

}  // namespace orvia
