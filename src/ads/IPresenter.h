#pragma once

#include "ads/AdDisplayResult.h"
#include "tasks/Task.h"

namespace orvia {

// One show of one ad unit, made by a dispatcher for a single ShowAsync. It listens to the ad
// network's notifications for as long as it lives; destroying it removes the listeners. Main thread.
class IPresenter {
public:
    virtual ~IPresenter() = default;
    // Finishes when the ad has been closed.
    virtual Task<AdDisplayResult> Execute() = 0;
};

}  // namespace orvia
