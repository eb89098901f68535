/*
 * Keeps deadlines in order of due time and hands each one on when the clock reaches it. Schedule
 * queues a coroutine's waiter, which the caller owns; After queues a callback in a waiter the
 * queue owns. A background thread sleeps until the earliest deadline and then calls ProcessDue,
 * which other threads may call as well. Coroutines go on to TaskScheduler and callbacks to
 * ThreadPool, so neither runs inside the queue. A change to the queue wakes the thread, which then
 * works out its next deadline again.
 */
#include "tasks/TimerQueue.h"

#include "engine/core/Time.h"
#include "tasks/ThreadPool.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvia {

namespace {

// Stands for an empty queue in _earliest.
constexpr auto NoDeadline = TimerQueue::TimePoint::max();

// _mutex guards the deadlines, the owned waiters, the thread and the stop flag. _fireMutex lets
// one ProcessDue run at a time and is taken before _mutex. _clockMutex guards only _waitingOn and
// is not held together with _mutex.
class Queue {
public:
    ~Queue() { Shutdown(); }

    bool Schedule(TimerQueue::Waiter& waiter) {
        {
            std::lock_guard lock(_mutex);
            // A cancellation can arrive before the waiter is queued. Cancel leaves this mark, and
            // the false result says that the queue will not resume the coroutine.
            if (waiter.canceled) {
                return false;
            }
            // The stored position lets Cancel erase this very entry, even when others share its
            // due time.
            waiter.position = _byDue.emplace(waiter.due, &waiter);
            waiter.queued = true;
            UpdateEarliestLocked();
            EnsureThreadLocked();
        }
        WakeThread();
        return true;
    }

    // True means the waiter was taken out and the queue will not resume it. False means it was not
    // queued: not yet scheduled, or already handed on. `queued` changes under _mutex, so Cancel
    // and ProcessDue cannot both claim one waiter.
    bool Cancel(TimerQueue::Waiter& waiter) {
        {
            std::lock_guard lock(_mutex);
            if (!waiter.queued) {
                waiter.canceled = true;
                return false;
            }
            _byDue.erase(waiter.position);
            waiter.queued = false;
            UpdateEarliestLocked();
        }
        WakeThread();
        return true;
    }

    TimerQueue::TimerId After(std::chrono::nanoseconds delay, std::function<void()> callback) {
        auto waiter = std::make_unique<TimerQueue::Waiter>();
        waiter->due = Time::Clock().SteadyNow() + delay;
        waiter->callback = std::move(callback);
        TimerQueue::TimerId id;
        {
            std::lock_guard lock(_mutex);
            // Ids start at 1. An id of 0 marks a coroutine's waiter, which has no entry in _owned.
            id = ++_lastId;
            waiter->id = id;
            waiter->position = _byDue.emplace(waiter->due, waiter.get());
            waiter->queued = true;
            _owned.emplace(id, std::move(waiter));
            UpdateEarliestLocked();
            EnsureThreadLocked();
        }
        WakeThread();
        return id;
    }

    bool Cancel(TimerQueue::TimerId id) {
        // Declared outside the lock, so the callback and its captures are destroyed after the lock
        // is released; their destructors may call the queue again.
        std::unique_ptr<TimerQueue::Waiter> owned;
        {
            std::lock_guard lock(_mutex);
            auto it = _owned.find(id);
            // Already fired, already cancelled or never issued. A callback that cancels its own
            // timer ends up here.
            if (it == _owned.end()) {
                return false;
            }
            owned = std::move(it->second);
            _owned.erase(it);
            if (owned->queued) {
                _byDue.erase(owned->position);
                owned->queued = false;
            }
            UpdateEarliestLocked();
        }
        WakeThread();
        return true;
    }

    void ProcessDue() {
        // One firing at a time, and a caller returns only when everything due has been handed
        // on: a frame that checks after the clock moved sees its deadlines fired even if the
        // timer thread had taken one of them a moment before. A waiter taken out of the queue no
        // longer counts in the earliest deadline, so nothing due is not enough to return at once:
        // while another thread is handing deadlines on, this one waits for it at the fire lock.
        const auto earliest = _earliest.load();
        // The sentinel is tested first, so an empty queue does not read the clock.
        const bool isDue = earliest != NoDeadline.time_since_epoch().count() &&
                           Time::Clock().SteadyNow().time_since_epoch().count() >= earliest;
        // _earliest must be read before _isFiring. A firing thread raises the flag before it moves
        // the earliest deadline, so whoever sees the moved deadline also sees the flag, unless
        // that firing is already over.
        if (!isDue && !_isFiring.load()) {
            return;
        }
        const TimerQueue::TimePoint now = Time::Clock().SteadyNow();
        std::lock_guard fireLock(_fireMutex);
        // Set before anything is taken out of the queue, cleared once all of it is handed on.
        _isFiring.store(true);
        // Clears the flag on every way out. Declared after fireLock, it is destroyed first, so the
        // flag drops while the lock is still held and cannot wipe out the next caller's.
        struct Done {
            std::atomic<bool>& flag;
            ~Done() { flag.store(false); }
        } done{_isFiring};
        for (;;) {
            TimerQueue::Waiter* waiter = nullptr;
            std::unique_ptr<TimerQueue::Waiter> owned;
            {
                std::lock_guard lock(_mutex);
                // `now` is fixed for the whole pass: at 100, deadlines 90 and 100 fire while 101
                // stays for a later call.
                if (_byDue.empty() || _byDue.begin()->first > now) {
                    UpdateEarliestLocked();
                    return;
                }
                waiter = _byDue.begin()->second;
                _byDue.erase(_byDue.begin());
                waiter->queued = false;
                if (waiter->id != 0) {
                    auto it = _owned.find(waiter->id);
                    owned = std::move(it->second);
                    _owned.erase(it);
                }
                UpdateEarliestLocked();
            }
            if (owned) {
                ThreadPool::Post(std::move(owned->callback));
            } else {
                // The waiter is not touched after this, because the resumed coroutine may let it
                // go.
                TaskScheduler::Post(waiter->context, waiter->coroutine);
            }
        }
    }

    std::size_t PendingCount() {
        std::lock_guard lock(_mutex);
        return _byDue.size();
    }

    void Shutdown() {
        std::thread thread;
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
            // Taken out so the join needs no _mutex, which the thread must lock to see the stop
            // flag. Until the flag is cleared, EnsureThreadLocked starts no other thread.
            thread.swap(_thread);
        }
        if (thread.joinable()) {
            WakeThread();
            thread.join();
        }
        std::vector<std::coroutine_handle<>> dropped;
        {
            std::lock_guard lock(_mutex);
            for (auto& [due, waiter] : _byDue) {
                // Cleared before the coroutines are destroyed, so a destructor that cancels its
                // waiter does not erase a position that is gone.
                waiter->queued = false;
                if (waiter->id == 0) {
                    dropped.push_back(waiter->coroutine);
                }
            }
            _byDue.clear();
            _owned.clear();
            UpdateEarliestLocked();
            _stopping = false;
        }
        // Done without _mutex, since destroying a coroutine runs its locals' destructors, which
        // may call the queue.
        for (auto coroutine : dropped) {
            coroutine.destroy();
        }
    }

private:
    // The caller holds _mutex. Needed after each change to _byDue, because ProcessDue decides from
    // _earliest alone whether to take a lock.
    void UpdateEarliestLocked() {
        const auto earliest = _byDue.empty() ? NoDeadline : _byDue.begin()->first;
        _earliest.store(earliest.time_since_epoch().count(), std::memory_order_release);
    }

    void EnsureThreadLocked() {
        if (!_thread.joinable() && !_stopping) {
            _thread = std::thread([this] { Run(); });
        }
    }

    void WakeThread() {
        // Raised before the clock is looked up: a thread that has chosen its deadline but not yet
        // published its clock still meets the raised flag in WaitUntil.
        _wake.store(true);
        {
            std::lock_guard lock(_clockMutex);
            // Holding _clockMutex through WakeAll keeps Run from leaving its wait and giving up
            // the clock meanwhile.
            if (_waitingOn) {
                _waitingOn->WakeAll();
            }
        }
        _idle.notify_all();
    }

    // With nothing queued the thread sleeps on its own condition and touches no clock, so a
    // clock that goes away (a test's FakeClock) is only a hazard while a deadline is pending on it.
    void Run() {
        for (;;) {
            const IClock* clock = nullptr;
            TimerQueue::TimePoint until;
            {
                std::unique_lock lock(_mutex);
                _idle.wait(lock, [this] { return _stopping || !_byDue.empty(); });
                if (_stopping) {
                    return;
                }
                clock = &Time::Clock();
                until = _byDue.begin()->first;
            }
            {
                std::lock_guard lock(_clockMutex);
                _waitingOn = clock;
            }
            // Waits with no lock held, so deadlines can be added and cancelled meanwhile.
            clock->WaitUntil(until, _wake);
            {
                std::lock_guard lock(_clockMutex);
                _waitingOn = nullptr;
            }
            // A wake wiped out here is not lost: its change was made under _mutex beforehand, and
            // the next turn reads the queue and the stop flag again.
            _wake.store(false);
            ProcessDue();
        }
    }

    std::mutex _mutex;
    std::mutex _fireMutex;
    std::mutex _clockMutex;
    std::condition_variable _idle;
    // Holds borrowed pointers: to waiters in _owned for callbacks, to the caller's own for
    // coroutines.
    std::multimap<TimerQueue::TimePoint, TimerQueue::Waiter*> _byDue;
    std::unordered_map<TimerQueue::TimerId, std::unique_ptr<TimerQueue::Waiter>> _owned;
    std::atomic<TimerQueue::TimePoint::rep> _earliest{NoDeadline.time_since_epoch().count()};
    std::atomic<bool> _wake{false};
    // A ProcessDue is handing deadlines on (under the fire lock).
    std::atomic<bool> _isFiring{false};
    const IClock* _waitingOn = nullptr;
    std::thread _thread;
    TimerQueue::TimerId _lastId = 0;
    bool _stopping = false;
};

Queue& TheQueue() {
    static Queue queue;
    return queue;
}

}  // namespace

// These forward to the one queue, built on first use. Only Schedule and After start its thread.
bool TimerQueue::Schedule(Waiter& waiter) { return TheQueue().Schedule(waiter); }
bool TimerQueue::Cancel(Waiter& waiter) { return TheQueue().Cancel(waiter); }
TimerQueue::TimerId TimerQueue::After(std::chrono::nanoseconds delay, std::function<void()> callback) {
    return TheQueue().After(delay, std::move(callback));
}
bool TimerQueue::Cancel(TimerId id) { return TheQueue().Cancel(id); }
void TimerQueue::ProcessDue() { TheQueue().ProcessDue(); }
std::size_t TimerQueue::PendingCount() { return TheQueue().PendingCount(); }
void TimerQueue::Shutdown() { TheQueue().Shutdown(); }

}  // namespace orvia
