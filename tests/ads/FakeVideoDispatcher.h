#pragma once

// A video ad slot (interstitial or rewarded) whose readiness and outcome a test sets; a show
// ends at once with `result` and is counted.

#include "ads/AdDisplayResult.h"
#include "ads/IVideoDispatcher.h"
#include "tasks/Task.h"

namespace orvia::testing {

class FakeVideoDispatcher final : public IVideoDispatcher {
public:
    bool IsReady() const override { return ready; }
    Task<bool> LoadAsync() override { return Task<bool>::FromResult(ready); }
    Task<AdDisplayResult> ShowAsync() override {
        ++shows;
        return Task<AdDisplayResult>::FromResult(result);
    }

    bool ready = false;
    AdDisplayResult result = AdDisplayResult::Success;
    int shows = 0;
};

}  // namespace orvia::testing
