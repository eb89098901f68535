#include "content/LoadingPool.h"

#include "engine/core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <stop_token>

namespace orvia {

namespace {

struct PoolState {
    std::vector<std::shared_ptr<Scheduled>> tasks;
    Task<> executor;
    // Bumped when the application closes: an executor left waiting on an operation of the old
    // session leaves the queue of the next one alone.
    std::uint64_t generation = 0;
    std::stop_token watchedToken;
    std::optional<std::stop_callback<std::function<void()>>> shutdownWatch;
};

PoolState& State() {
    static PoolState state;
    return state;
}

}  // namespace

const std::vector<std::shared_ptr<Scheduled>>& LoadingPool::Tasks() { return State().tasks; }

void LoadingPool::Enqueue(std::shared_ptr<Scheduled> entry, ExecutePriority priority) {
    // The executor starts before the entry is queued, so it first waits for the next frame:
    // everything scheduled in this frame is ordered before the first entry is taken.
    EnsureExecutor();
    WatchShutdown();
    auto& tasks = State().tasks;
    if (priority == ExecutePriority::Hight) {
        tasks.insert(tasks.begin(), entry);
    } else {
        tasks.push_back(entry);
    }
    // Scheduled while the application is closing: nothing will ever run it.
    if (MainThreadHelper::DisposeToken().stop_requested()) {
        entry->Abort();
    }
}

void LoadingPool::Remove(Scheduled* entry) {
    auto& tasks = State().tasks;
    const auto found = std::find_if(tasks.begin(), tasks.end(),
                                    [entry](const std::shared_ptr<Scheduled>& queued) { return queued.get() == entry; });
    if (found == tasks.end()) {
        return;
    }
    // Kept alive until it has been disposed: the list may hold the last reference.
    const std::shared_ptr<Scheduled> removed = *found;
    tasks.erase(found);
    removed->Dispose();
}

void LoadingPool::EnsureExecutor() {
    PoolState& state = State();
    // An executor whose frame wait was dropped (the main-thread helper went away) has ended as
    // cancelled; the next use starts another.
    if (state.executor.IsValid() && !state.executor.IsCompleted()) {
        return;
    }
    state.executor = RunExecutor(state.generation);
}

void LoadingPool::WatchShutdown() {
    PoolState& state = State();
    std::stop_token token = MainThreadHelper::DisposeToken();
    if (state.shutdownWatch && state.watchedToken == token) {
        return;
    }
    // A fresh token after a reset of the application: watch that one from now on.
    state.shutdownWatch.reset();
    state.watchedToken = token;
    state.shutdownWatch.emplace(token, std::function<void()>([] {
        // The token is cancelled on the main thread (reset, quit, the helper's end); should
        // anything else cancel it, the queue is still only touched there.
        if (MainThreadHelper::IsMainThread()) {
            AbortAll();
        } else {
            MainThreadHelper::Run([] { AbortAll(); });
        }
    }));
}

void LoadingPool::AbortAll() {
    PoolState& state = State();
    // A copy: aborting resumes waiters at once, and they may schedule again.
    const std::vector<std::shared_ptr<Scheduled>> queued = std::move(state.tasks);
    state.tasks.clear();
    for (const auto& entry : queued) {
        try {
            entry->Abort();
            entry->Dispose();
        } catch (...) {
            Log::Exception(std::current_exception());
        }
    }
    if (MainThreadHelper::IsApplicationClosing()) {
        ++state.generation;
        state.executor = {};
    }
}

Task<> LoadingPool::RunExecutor(std::uint64_t generation) {
    PoolState& state = State();
    for (;;) {
        if (state.tasks.empty()) {
            co_await NextFrame();
            if (generation != state.generation) {
                co_return;
            }
            continue;
        }
        const std::shared_ptr<Scheduled> entry = state.tasks.front();
        Task<> running = entry->Execute();
        co_await running;
        if (generation != state.generation) {
            co_return;
        }
        entry->Dispose();
        const auto found = std::find(state.tasks.begin(), state.tasks.end(), entry);
        if (found != state.tasks.end()) {
            state.tasks.erase(found);
        }
    }
}

}  // namespace orvia
