#pragma once

#include "ads/AdDisplayResult.h"
#include "ads/IAdDispatcher.h"
#include "tasks/Task.h"

namespace orvia {

// An ad unit that shows a full-screen video (an interstitial or a rewarded video). Every video
// dispatcher is also an IAdDispatcher, so a caller holding the interstitial or rewarded slot of
// Advertisement asks IsReady and calls ShowAsync on the same object. Threads as IAdDispatcher.
class IVideoDispatcher : public IAdDispatcher {
public:
    // Finishes when the ad has gone; NotLoaded at once when none was ready.
    virtual Task<AdDisplayResult> ShowAsync() = 0;
};

}  // namespace orvia
