// How much a frame of tweens costs: stepping thousands of running tweens (node shortcuts, free
// values, sequences) and a steady stream of short tweens created and finished, with the heap
// allocations each frame makes (counted by replacing the global operator new below).

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<std::size_t> allocationCount{0};
}  // namespace

void* operator new(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

namespace orvia {
namespace {

constexpr float Frame = 1.0f / 60.0f;

// Runs the timed frames and reports the cost per tween step and the allocations per frame.
void RunFrames(benchmark::State& state, double tweensPerFrame) {
    for (int warmUp = 0; warmUp < 3; ++warmUp) {
        TweenManager::Step(Frame, Frame);
    }
    const std::size_t before = allocationCount.load();
    for (auto _ : state) {
        TweenManager::Step(Frame, Frame);
    }
    const std::size_t allocations = allocationCount.load() - before;
    state.counters["tweens"] = tweensPerFrame;
    state.counters["per_tween_step"] =
        benchmark::Counter(tweensPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void CleanUp() {
    TweenManager::Reset();
    SceneManager::Reset();
}

// Endless yoyo scale tweens on as many nodes: the node shortcut path, including the node's own
// dirty marking.
void BM_StepNodeScaleTweens(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Node* root = SceneManager::SceneRoot();
    for (int i = 0; i < count; ++i) {
        Node* node = root->CreateChild("Item");
        Tweens::Scale(node, 1.5f, 0.5f + 0.001f * static_cast<float>(i % 100))
            .SetEase(Ease::OutBack)
            .SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, count);
    CleanUp();
}
BENCHMARK(BM_StepNodeScaleTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Free-value tweens through a getter and a setter (std::function calls, no allocation).
void BM_StepFreeValueTweens(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    std::vector<float> values(static_cast<std::size_t>(count), 0.0f);
    for (int i = 0; i < count; ++i) {
        float* value = &values[static_cast<std::size_t>(i)];
        Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, 1.0f, 1.0f)
            .SetEase(Ease::InOutSine)
            .SetLoops(-1, LoopType::Yoyo);
    }
    RunFrames(state, count);
    benchmark::DoNotOptimize(values.data());
    CleanUp();
}
BENCHMARK(BM_StepFreeValueTweens)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Sequences of four tweens and a callback each, looping: the timeline walk.
void BM_StepSequences(benchmark::State& state) {
    const auto sequences = static_cast<int>(state.range(0));
    Node* root = SceneManager::SceneRoot();
    int callbacks = 0;
    for (int i = 0; i < sequences; ++i) {
        Node* node = root->CreateChild("Icon");
        Sequence::Create()
            .Append(Tweens::Scale(node, 1.5f, 0.25f).SetEase(Ease::OutSine))
            .Append(Tweens::Scale(node, 1.0f, 0.25f).SetEase(Ease::InSine))
            .Join(Tweens::AnchoredPositionX(node, 10.0f, 0.25f))
            .AppendCallback([&callbacks] { ++callbacks; })
            .Append(Tweens::Rotation(node, 90.0f, 0.5f))
            .SetLoops(-1);
    }
    RunFrames(state, sequences * 4.0);
    benchmark::DoNotOptimize(callbacks);
    CleanUp();
}
BENCHMARK(BM_StepSequences)->Arg(2500)->Unit(benchmark::kMicrosecond);

// A steady stream: every frame starts `count` new 2-frame tweens while earlier ones finish and
// go back to the pool. Once the pool has grown, creating and killing allocates nothing.
void BM_CreateAndFinishShortTweens(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    Node* root = SceneManager::SceneRoot();
    std::vector<Node*> nodes;
    for (int i = 0; i < count; ++i) {
        nodes.push_back(root->CreateChild("Marker"));
    }
    auto frame = [&] {
        for (Node* node : nodes) {
            Tweens::Scale(node, 1.7f, 2.0f * Frame).SetEase(Ease::OutQuad);
        }
        TweenManager::Step(Frame, Frame);
    };
    for (int warmUp = 0; warmUp < 5; ++warmUp) {
        frame();
    }
    const std::size_t before = allocationCount.load();
    for (auto _ : state) {
        frame();
    }
    const std::size_t allocations = allocationCount.load() - before;
    state.counters["created_per_frame"] = count;
    state.counters["per_tween"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    CleanUp();
}
BENCHMARK(BM_CreateAndFinishShortTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvia

BENCHMARK_MAIN();
