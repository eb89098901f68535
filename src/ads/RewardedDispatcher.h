#pragma once

#include "ads/AdDispatcher.h"
#include "ads/AdNotifications.h"
#include "tasks/TaskCompletionSource.h"

#include <memory>
#include <string>

namespace orvia {

// The rewarded-video ad unit: AdDispatcher on the network's rewarded operations. A show ends
// when the network reports the video closed: with Success when the reward arrived before, with
// Canceled when the player closed the video early. Its load and show lines go to Verbose::Ads().
// Made with std::make_shared; main thread (see AdDispatcher).
class RewardedDispatcher final : public AdDispatcher {
public:
    // One load: asks the network for a rewarded video of `_id` and answers true when it has
    // loaded, false when the network reports a failure; cancelled after LoadLimit.
    class Loader final : public ILoader {
    public:
        Loader(std::string id, std::shared_ptr<IAdsSdk> sdk);
        ~Loader() override;
        Task<bool> Execute() override;

    private:
        TaskCompletionSource<bool> _taskSource;
        std::string _id;
        std::shared_ptr<IAdsSdk> _sdk;
        ScopedSubscription<const std::string&> _loaded;
        ScopedSubscription<const std::string&, AdErrorCode> _loadFailed;
    };

    // One show: plays the rewarded video of `_id`; `_result` (in the shared show state) starts
    // as Canceled and the reward turns it into Success.
    class Presenter final : public IPresenter {
    public:
        Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk);
        ~Presenter() override;
        Task<AdDisplayResult> Execute() override;

    private:
        std::shared_ptr<AdNotifications::ShowState> _showingTask;
        std::string _id;
        std::shared_ptr<IAdsSdk> _sdk;
        ScopedSubscription<const std::string&> _displayed;
        ScopedSubscription<const std::string&, const AdReward&> _rewardReceived;
        ScopedSubscription<const std::string&> _hidden;
    };

    using AdDispatcher::AdDispatcher;

protected:
    bool IsLoaded() const override;
    std::unique_ptr<ILoader> GetLoader() override;
    std::unique_ptr<IPresenter> GetPresenter() override;
};

}  // namespace orvia
