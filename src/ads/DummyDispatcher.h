#pragma once

#include "ads/IVideoDispatcher.h"

namespace orvia {

// The do-nothing stand-in for a video ad unit: what the interstitial and rewarded slots of
// Advertisement hold before the ad network has started, and the interstitial slot while ads are
// off. Never ready; a load answers false and a show NotLoaded, both at once; its events are never
// raised. Stateless, so any thread may use it.
class DummyDispatcher final : public IVideoDispatcher {
public:
    bool IsReady() const override;
    Task<bool> LoadAsync() override;
    Task<AdDisplayResult> ShowAsync() override;
};

}  // namespace orvia
