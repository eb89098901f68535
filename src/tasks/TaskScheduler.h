#pragma once

#include <coroutine>
#include <cstdint>

namespace orvia {

// Where a suspended coroutine wants to continue. Only the main thread is a real context: a
// coroutine that awaited from the main thread comes back to it; anything else continues on
// whichever thread finishes what it waited for (or on the thread pool for timed waits).
enum class ResumeContext : std::uint8_t {
    MainThread,
    AnyThread,
};

// The seam between the awaitables and the two places work can be queued: the main-thread queue
// of MainThreadHelper and the worker pool. Task and the awaitables call it; game code has no
// reason to. Callable from any thread.
class TaskScheduler {
public:
    static bool IsMainThread();
    // The context a coroutine suspending on this thread should come back to.
    static ResumeContext CurrentContext();
    // Resumes at once when the calling thread may run the coroutine (the main thread for a
    // main-thread coroutine, any thread otherwise); posts it to the main-thread queue when not.
    static void Resume(ResumeContext context, std::coroutine_handle<> coroutine);
    // Never resumes on the calling thread: main-thread coroutines go to the main-thread queue,
    // the others to the thread pool. Used where running the coroutine inline could re-enter the
    // caller (a cancellation callback, the timer thread).
    static void Post(ResumeContext context, std::coroutine_handle<> coroutine);
};

}  // namespace orvia
