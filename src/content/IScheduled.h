#pragma once

#include "tasks/Task.h"

namespace orvia {

// The waiter's handle of an operation queued in the LoadingPool: await its result, or abort it
// while it is still waiting for its turn (a running operation is never interrupted). The form
// with a result (IScheduled<T>) hands back what the operation produced, or T's default value when
// it was aborted; IScheduled<> only says when it is over. Handles are shared between the pool
// and the waiter; main thread only.
template <typename T = void>
class IScheduled {
public:
    virtual ~IScheduled() = default;

    virtual void Abort() = 0;
    virtual Task<T> WaitForResult() = 0;
};

template <>
class IScheduled<void> {
public:
    virtual ~IScheduled() = default;

    virtual void Abort() = 0;
    virtual Task<> WaitForComplete() = 0;
};

}  // namespace orvia
