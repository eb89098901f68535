#pragma once

#include "ads/AdDispatcher.h"
#include "ads/AdUnitLoader.h"
#include "ads/AdUnitPresenter.h"

#include <memory>
#include <string>

namespace orvia {

// The rewarded-video ad unit: AdDispatcher on the network's rewarded operations. A show ends
// when the network reports the video closed: with Success when the reward arrived before, with
// Canceled when the player closed the video early. Its load and show lines go to Verbose::Ads().
// Made with std::make_shared; main thread (see AdDispatcher).
class RewardedDispatcher final : public AdDispatcher {
public:
    static const AdUnitKind Kind;

    // One load of a rewarded video of `_id` (AdUnitLoader).
    class Loader final : public AdUnitLoader {
    public:
        Loader(std::string id, std::shared_ptr<IAdsSdk> sdk) : AdUnitLoader(Kind, std::move(id), std::move(sdk)) {}
    };

    // One show of the rewarded video of `_id` (AdUnitPresenter): the result (`_result`) starts as
    // Canceled and the reward turns it into Success.
    class Presenter final : public AdUnitPresenter {
    public:
        Presenter(std::string id, std::shared_ptr<IAdsSdk> sdk);

    private:
        ScopedSubscription<const std::string&, const AdReward&> _rewardReceived;
    };

    using AdDispatcher::AdDispatcher;

protected:
    bool IsLoaded() const override;
    std::unique_ptr<ILoader> GetLoader() override;
    std::unique_ptr<IPresenter> GetPresenter() override;
};

}  // namespace orvia
