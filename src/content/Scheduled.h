#pragma once

#include "tasks/Task.h"

namespace orvia {

// One entry of the LoadingPool's queue as the pool's executor sees it: something to run when
// its turn comes, to abort while it waits, and to let go of once it is over. ScheduledTask is
// the one kind of entry; the pool owns entries while they are queued or running, waiters hold
// them through their IScheduled handle. Main thread only.
class Scheduled {
public:
    virtual ~Scheduled() = default;

    // Runs the operation and finishes the waiter's result; never fails (a failure of the
    // operation goes to the waiter instead).
    virtual Task<> Execute() = 0;
    virtual void Abort() = 0;
    // Drops every Aborted subscriber; the pool calls it when the entry leaves its queue.
    virtual void Dispose() = 0;
};

}  // namespace orvia
