#include "tasks/ThreadPool.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace orvia {

namespace {

struct WorkItem {
    std::function<void()> work;
    std::coroutine_handle<> coroutine;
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
            _stopping = true;
            workers.swap(_workers);
        }
        _ready.notify_all();
        for (auto& worker : workers) {
            worker.join();
        }
        std::deque<WorkItem> left;
        {
            std::lock_guard lock(_mutex);
            left.swap(_queue);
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
                if (_stopping) {
                    return;
                }
                item = std::move(_queue.front());
                _queue.pop_front();
            }
            if (item.coroutine) {
                item.coroutine.resume();
                continue;
            }
            try {
                item.work();
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
    }

    static void Drop(WorkItem& item) {
        if (item.coroutine) {
            item.coroutine.destroy();
        }
    }

    std::mutex _mutex;
    std::condition_variable _ready;
    std::deque<WorkItem> _queue;
    std::vector<std::thread> _workers;
    bool _stopping = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void ThreadPool::Post(std::function<void()> work) {
    if (work) {
        ThePool().Post(WorkItem{std::move(work), {}});
    }
}

void ThreadPool::PostResume(std::coroutine_handle<> coroutine) {
    ThePool().Post(WorkItem{{}, coroutine});
}

bool ThreadPool::IsWorkerThread() { return t_isWorker; }

std::size_t ThreadPool::WorkerCount() { return ThePool().WorkerCount(); }

void ThreadPool::Shutdown() { ThePool().Shutdown(); }

}  // namespace orvia
