#pragma once

#include "ads/BaseAdStrategy.h"

namespace orvia {

// Keeps the rewarded video loaded: its loop runs whenever the ad network has started, whatever
// IsAdsOff says (rewarded videos stay available with ads off). Main thread (see BaseAdStrategy).
class RewardedAdStrategy final : public BaseAdStrategy {
public:
    using BaseAdStrategy::BaseAdStrategy;

protected:
    void OnStart() override;
    void OnComplete() override;
};

}  // namespace orvia
