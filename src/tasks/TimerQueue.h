#pragma once

#include "engine/core/Clock.h"
#include "tasks/TaskScheduler.h"

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>

namespace orvia {

// Deadlines on the injected clock's steady time: wall-clock delays and cancel-after timers.
// A timer thread sleeps on the clock (IClock::WaitUntil, so a FakeClock drives it in tests) until
// the earliest deadline; the main thread also checks at the start of every frame, so that a
// main-thread wait ends in the first frame after its deadline whichever thread notices first.
// Firing never runs game code on the timer thread: a waiting coroutine is posted to its context
// (the main-thread queue or the pool) and a callback runs on the pool.
//
// The awaitables use Schedule/Cancel with a Waiter that lives in the suspended frame; other code
// uses After/Cancel with an id. Shutdown stops the thread and drops every pending deadline (a
// dropped coroutine is destroyed). While a deadline is pending the thread waits on the clock, so
// whoever owns the clock calls Shutdown before destroying it (the application at exit, test
// harnesses with a FakeClock at teardown).
// Callable from any thread.
class TimerQueue {
public:
    using TimePoint = IClock::SteadyTime;
    using TimerId = std::uint64_t;

    struct Waiter {
        std::coroutine_handle<> coroutine;
        ResumeContext context = ResumeContext::AnyThread;
        TimePoint due{};
        // Set while queued; only the queue touches it.
        std::multimap<TimePoint, Waiter*>::iterator position{};
        bool queued = false;
        // Cancel came before Schedule; the waiter will not be queued.
        bool canceled = false;
        // Callback timers (After) own their waiter through the queue.
        std::function<void()> callback;
        TimerId id = 0;
    };

    // Queues a suspended coroutine until waiter.due; false, queueing nothing, when Cancel has
    // already been called for it. Once it returns true the coroutine may resume on another
    // thread at any moment: the caller must not touch the waiter any more.
    static bool Schedule(Waiter& waiter);
    // True when the waiter was still queued (it will not fire); false when it has fired or was
    // not queued yet (it then never will be).
    static bool Cancel(Waiter& waiter);

    // Runs `callback` on the thread pool once `delay` has passed.
    static TimerId After(std::chrono::nanoseconds delay, std::function<void()> callback);
    // True when the timer had not fired yet; does nothing for an unknown or spent id.
    static bool Cancel(TimerId id);

    // Fires every deadline that has passed. Cheap when nothing is due.
    static void ProcessDue();
    static std::size_t PendingCount();
    static void Shutdown();
};

}  // namespace orvia
