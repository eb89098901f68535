// What the main-thread queue and the task runtime cost per operation: queuing and draining
// actions, a round trip from the main thread to a worker and back, and the frame loop's own
// overhead when nothing is queued.

#include "engine/core/FrameEvents.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

using namespace orvia;

// The helper lives for the whole program; every benchmark drains through the frame hook the
// application raises (FrameEvents::EarlyUpdate), so the figures include the per-frame checks.
struct Runtime {
    Runtime() {
        // The queues' own statics first, so that they are still there when this one goes.
        (void)TimerQueue::PendingCount();
        (void)ThreadPool::WorkerCount();
        Time::SetClock(nullptr);  // the real clock
        MainThreadHelper::Init("");
    }
    ~Runtime() {
        SceneManager::Reset();
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
    }
};

void EnsureRuntime() { static Runtime runtime; }

void Drain() { FrameEvents::EarlyUpdate().Invoke(); }

// Run from the main thread, then one drain for the whole batch: the cost per action.
void BM_RunAndDrain(benchmark::State& state) {
    EnsureRuntime();
    const auto batch = state.range(0);
    std::uint64_t counter = 0;
    for (auto _ : state) {
        for (std::int64_t i = 0; i < batch; ++i) {
            MainThreadHelper::Run([&counter] { ++counter; });
        }
        Drain();
    }
    benchmark::DoNotOptimize(counter);
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_RunAndDrain)->Arg(1)->Arg(16)->Arg(256);

// A frame with nothing queued and nothing waiting: what the helper adds to every frame.
void BM_IdleFrameHook(benchmark::State& state) {
    EnsureRuntime();
    for (auto _ : state) {
        Drain();
    }
}
BENCHMARK(BM_IdleFrameHook);

Task<> HopToPoolAndBack() {
    co_await SwitchToThreadPool();
    co_await SwitchToMainThread();
}

// A main-thread coroutine moves to a worker and comes back through the queue; the main thread
// drains until it is back. Includes waking a worker and the worker's post.
void BM_SwitchToThreadPoolAndBack(benchmark::State& state) {
    EnsureRuntime();
    for (auto _ : state) {
        Task<> task = HopToPoolAndBack();
        while (!task.IsCompleted()) {
            Drain();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SwitchToThreadPoolAndBack)->UseRealTime();

Task<int> AwaitValue(Task<int> inner) { co_return co_await inner + 1; }

// Starting a coroutine that awaits a finished task: frame allocation, shared state, no suspension.
void BM_AwaitCompletedTask(benchmark::State& state) {
    EnsureRuntime();
    const Task<int> done = Task<int>::FromResult(1);
    for (auto _ : state) {
        Task<int> task = AwaitValue(done);
        benchmark::DoNotOptimize(task.Result());
    }
}
BENCHMARK(BM_AwaitCompletedTask);

// A main-thread coroutine suspended on a completion source, resumed inline by SetResult.
void BM_CompletionSourceResumesOnMainThread(benchmark::State& state) {
    EnsureRuntime();
    for (auto _ : state) {
        TaskCompletionSource<int> source;
        Task<int> task = AwaitValue(source.Task());
        source.SetResult(1);
        benchmark::DoNotOptimize(task.Result());
    }
}
BENCHMARK(BM_CompletionSourceResumesOnMainThread);

// One NextFrame wait and its resumption per frame, as a per-frame routine costs.
void BM_NextFrameWait(benchmark::State& state) {
    EnsureRuntime();
    bool stop = false;
    std::uint64_t frames = 0;
    auto loop = [&]() -> Task<> {
        while (!stop) {
            co_await NextFrame();
            ++frames;
        }
    };
    Task<> task = loop();
    for (auto _ : state) {
        Time::BeginFrame();
        Drain();
    }
    stop = true;
    Time::BeginFrame();
    Drain();
    benchmark::DoNotOptimize(frames);
}
BENCHMARK(BM_NextFrameWait);

}  // namespace

BENCHMARK_MAIN();
