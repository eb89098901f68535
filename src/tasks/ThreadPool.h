#pragma once

#include <coroutine>
#include <cstddef>
#include <functional>

namespace orvia {

// The few worker threads that run everything that must stay off the main thread: file reads
// and writes, network probes, decoding. Work runs in the order it was posted, on whichever
// worker is free; an exception that escapes a work item is written to the log. The workers start
// with the first post. Coroutines reach the pool with `co_await SwitchToThreadPool()`.
//
// Shutdown joins the workers and drops what is still queued (a dropped coroutine is destroyed,
// so whoever awaits it sees its work abandoned); the next post starts the pool again. The
// application calls it at exit, before its clock goes; tests call it between cases.
// Callable from any thread (Shutdown from any thread but a worker).
class ThreadPool {
public:
    // Work that lives with its owner (a queued file operation) rather than in the queue: run
    // on a worker, or dropped unrun when the pool shuts down with it still queued. Posting it
    // allocates nothing once the queue has grown to the busiest moment's length.
    class Work {
    public:
        virtual void Run() = 0;
        virtual void Drop() noexcept = 0;

    protected:
        ~Work() = default;
    };

    static void Post(std::function<void()> work);
    // `work` must stay alive until it has run or been dropped.
    static void Post(Work& work);
    static bool IsWorkerThread();
    static std::size_t WorkerCount();
    static void Shutdown();

private:
    friend class TaskScheduler;
    static void PostResume(std::coroutine_handle<> coroutine);
};

}  // namespace orvia
