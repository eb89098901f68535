#pragma once

#include "tasks/Task.h"

namespace orvia {

// One load request of one ad unit, made by a dispatcher for a single LoadAsync. It listens to the
// ad network's notifications for as long as it lives; destroying it (the dispatcher does that when
// the load step ends) removes the listeners. Main thread.
class ILoader {
public:
    virtual ~ILoader() = default;
    // True when the ad loaded, false when the network reported a failure.
    virtual Task<bool> Execute() = 0;
};

}  // namespace orvia
