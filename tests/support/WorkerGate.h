#pragma once

#include "tasks/ThreadPool.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace orvia::testing {

// Occupies every worker of the thread pool until Open (or its end), so that work posted
// meanwhile waits in the queue.
class WorkerGate {
public:
    WorkerGate() {
        const std::size_t workers = ThreadPool::WorkerCount();
        for (std::size_t i = 0; i < workers; ++i) {
            ThreadPool::Post([this] {
                std::unique_lock lock(_mutex);
                ++_held;
                _changed.notify_all();
                _changed.wait(lock, [this] { return _open; });
            });
        }
        std::unique_lock lock(_mutex);
        _changed.wait(lock, [this, workers] { return _held == workers; });
    }
    ~WorkerGate() { Open(); }

    void Open() {
        const std::lock_guard lock(_mutex);
        _open = true;
        _changed.notify_all();
    }

private:
    std::mutex _mutex;
    std::condition_variable _changed;
    std::size_t _held = 0;
    bool _open = false;
};

}  // namespace orvia::testing
