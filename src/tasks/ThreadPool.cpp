/*
 * Runs posted work on a few threads that share one first-in first-out queue. A callable, a work
 * object or a coroutine handle is wrapped in a WorkItem and posted to one process-wide pool, which
 * starts its workers when it has none. One mutex guards the queue, the worker list and the stop
 * flag. Items are run and dropped outside that lock, because either may post again. A shutdown
 * joins the workers, then drops what is left, and only then lets the pool start afresh.
 */
#include "tasks/ThreadPool.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace orvia {

namespace {

// The Post functions fill one of the three members and leave the others empty; Work and Drop
// choose by which one is set. `owned` is borrowed, not freed here.
struct WorkItem {
    std::function<void()> work;
    std::coroutine_handle<> coroutine;
    ThreadPool::Work* owned = nullptr;
};

// A first-in first-out queue in one ring buffer that grows when full and never shrinks: unlike a
// deque it takes no memory in steady use.
class WorkQueue {
public:
    bool empty() const { return _count == 0; }

    void push_back(WorkItem item) {
        if (_count == _ring.size()) {
            std::vector<WorkItem> larger(std::max<std::size_t>(16, _ring.size() * 2));
            // Unwraps the ring so the oldest item lands in slot 0: with 16 slots and _head at 10,
            // item 0 comes from slot 10 and item 6 from slot 0.
            for (std::size_t i = 0; i < _count; ++i) {
                larger[i] = std::move(_ring[(_head + i) % _ring.size()]);
            }
            _ring.swap(larger);
            _head = 0;
        }
        _ring[(_head + _count) % _ring.size()] = std::move(item);
        ++_count;
    }

    // The queue must not be empty: the ring may still have no slots, and the modulo would divide
    // by zero.
    WorkItem pop_front() {
        WorkItem item = std::move(_ring[_head]);
        // Clears the slot, so it does not keep a stale handle or pointer until it is reused.
        _ring[_head] = WorkItem{};
        _head = (_head + 1) % _ring.size();
        --_count;
        return item;
    }

private:
    std::vector<WorkItem> _ring;
    std::size_t _head = 0;
    std::size_t _count = 0;
};

thread_local bool t_isWorker = false;

class Pool {
public:
    ~Pool() { Shutdown(); }

    void Post(WorkItem item) {
        {
            std::unique_lock lock(_mutex);
            if (!_stopping) {
                if (_workers.empty()) {
                    Start();
                }
                _queue.push_back(std::move(item));
                lock.unlock();
                _ready.notify_one();
                return;
            }
        }
        // Shutting down: the item is dropped like the ones still queued.
        Drop(item);
    }

    void Shutdown() {
        if (t_isWorker) {
            Log::Error("[Tasks] The thread pool cannot be shut down from one of its workers");
            return;
        }
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(_mutex);
            if (_workers.empty()) {
                return;
            }
            // Set under the lock, so a worker cannot check the flag, miss the change and then
            // sleep through the notification.
            _stopping = true;
            // The threads are joined from a local list without the lock, which each worker needs
            // in order to wake and leave.
            workers.swap(_workers);
        }
        _ready.notify_all();
        for (auto& worker : workers) {
            worker.join();
        }
        std::vector<WorkItem> left;
        {
            std::lock_guard lock(_mutex);
            while (!_queue.empty()) {
                left.push_back(_queue.pop_front());
            }
        }
        // Destroying a dropped coroutine may post again; those posts are dropped too while
        // _stopping is still set.
        for (auto& item : left) {
            Drop(item);
        }
        std::lock_guard lock(_mutex);
        _stopping = false;
    }

    std::size_t WorkerCount() const {
        const unsigned hardware = std::thread::hardware_concurrency();
        // Leave a core to the main thread; two workers at least so that one slow file write
        // does not hold up a network probe.
        return std::clamp<std::size_t>(hardware > 1 ? hardware - 1 : 1, 2, 4);
    }

private:
    void Start() {
        const std::size_t count = WorkerCount();
        for (std::size_t i = 0; i < count; ++i) {
            _workers.emplace_back([this] { Work(); });
        }
    }

    void Work() {
        t_isWorker = true;
        for (;;) {
            WorkItem item;
            {
                std::unique_lock lock(_mutex);
                _ready.wait(lock, [this] { return _stopping || !_queue.empty(); });
                // Checked before taking an item, so a stop leaves the queued work for Shutdown to
                // drop.
                if (_stopping) {
                    return;
                }
                item = _queue.pop_front();
            }
            if (item.coroutine) {
                // The handle is not used after this: the coroutine may have finished, or moved on
                // to another thread.
                item.coroutine.resume();
                continue;
            }
            try {
                if (item.owned) {
                    item.owned->Run();
                } else {
                    item.work();
                }
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
    }

    // Call without holding _mutex. A plain callable needs no step here; it is destroyed unrun with
    // its item.
    static void Drop(WorkItem& item) {
        if (item.coroutine) {
            item.coroutine.destroy();
        }
        if (item.owned) {
            item.owned->Drop();
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready;
    WorkQueue _queue;
    std::vector<std::thread> _workers;
    bool _stopping = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void ThreadPool::Post(std::function<void()> work) {
    // An empty function is ignored here, since calling it on a worker would throw.
    if (work) {
        ThePool().Post(WorkItem{std::move(work), {}});
    }
}

void ThreadPool::Post(Work& work) { ThePool().Post(WorkItem{{}, {}, &work}); }

void ThreadPool::PostResume(std::coroutine_handle<> coroutine) {
    ThePool().Post(WorkItem{{}, coroutine});
}

bool ThreadPool::IsWorkerThread() { return t_isWorker; }

std::size_t ThreadPool::WorkerCount() { return ThePool().WorkerCount(); }

void ThreadPool::Shutdown() { ThePool().Shutdown(); }

}  // namespace orvia
