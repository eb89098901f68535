#pragma once

#include "content/IScheduled.h"
#include "content/Scheduled.h"
#include "content/ScheduledTask.h"
#include "tasks/Task.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvia {

// Where a new operation enters the LoadingPool's queue: Low at the end, Hight at the front.
enum class ExecutePriority : std::int32_t {
    Low = 0,
    Hight = 1,
};

// The process-wide queue that runs asynchronous operations strictly one after another: level
// bundle downloads go through it, so however many levels ask for content only one transfer is in
// flight, and the most recent high-priority request goes next. A high-priority entry goes before
// every entry already queued (among them, the last scheduled runs first); the running entry is
// never disturbed. A waiter awaits its handle's result, or aborts the entry while it still waits.
//
// The executor is a main-loop coroutine started when the pool is first used: while idle it costs
// one emptiness check per frame. When MainThreadHelper::DisposeToken is cancelled (the loading
// scene restarts the game, or the application closes) every queued entry is aborted, so its
// waiter gets the default result at once; the running one finishes on its own. An operation that
// fails with an exception passes it to its waiter and the pool goes on with the next entry.
//
// Static; main thread only (the operations may do their work elsewhere; the executor only awaits
// them).
class LoadingPool {
public:
    // Queues `task` (a callable returning a Task) and returns the waiter's handle.
    template <typename F>
    static auto Schedule(F&& task, ExecutePriority priority) {
        using TaskType = std::invoke_result_t<F&>;
        using T = typename TaskType::ValueType;
        auto entry = std::make_shared<ScheduledTask<T>>(std::function<Task<T>()>(std::forward<F>(task)));
        Scheduled* identity = entry.get();
        entry->Aborted().Subscribe([identity] { Remove(identity); });
        Enqueue(entry, priority);
        return std::shared_ptr<IScheduled<T>>(entry);
    }

    // Entries queued or running, front first (the first is the one running or about to run).
    static const std::vector<std::shared_ptr<Scheduled>>& Tasks();
    static bool IsEmpty() { return Tasks().empty(); }

private:
    static void Enqueue(std::shared_ptr<Scheduled> entry, ExecutePriority priority);
    // Takes the entry out of the queue (by identity) and disposes it.
    static void Remove(Scheduled* entry);
    static void EnsureExecutor();
    static void WatchShutdown();
    static void AbortAll();
    static Task<> RunExecutor(std::uint64_t generation);
};

}  // namespace orvia
