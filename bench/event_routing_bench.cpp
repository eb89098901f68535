// What one tap costs the event system in a deep user interface: the raycast through the tree and
// the routing of pointer down, up and click, through Input's SDL event path.

#include "engine/render/Camera.h"
#include "engine/core/Clock.h"
#include "engine/input/EventSystem.h"
#include "engine/core/FrameEvents.h"
#include "engine/render/Graphic.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/input/IPointerDownHandler.h"
#include "engine/input/IPointerUpHandler.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <benchmark/benchmark.h>

#include <string>

namespace orvia {
namespace {

class BenchGraphic final : public Graphic {};

class ClickCounter : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    void OnPointerDown(PointerEventData&) override {}
    void OnPointerUp(PointerEventData&) override {}
    void OnPointerClick(PointerEventData&) override { ++clicks; }
    long clicks = 0;
};

constexpr int Depth = 50;
constexpr int LeavesPerLevel = 39;  // 50 levels of one chain node and 39 leaves: 2000 nodes

// A chain of nested panels, each with a row of leaf graphics beside the point of the tap. The
// chain node is the first child, so the raycast (later siblings first) tries every leaf of every
// level before it reaches the target at the bottom: the whole tree is visited.
struct DeepTree {
    FakeClock clock;
    Node* target = nullptr;
    ClickCounter* counter = nullptr;
    Vec2 tapPoint{270, 480};

    DeepTree() {
        Screen::SetSize(540, 960);
        Time::SetClock(&clock);
        EventSystem::Install();
        Node* root = SceneManager::SceneRoot();
        auto* camera = root->CreateChild("Camera")->AddComponent<Camera>();
        camera->SetOrthographicSize(480.0f);
        camera->MakeMain();

        Node* level = root;
        for (int depth = 0; depth < Depth; ++depth) {
            Node* chain = level->CreateChild("Level" + std::to_string(depth));
            chain->SetSizeDelta({400, 400});
            chain->AddComponent<BenchGraphic>();
            for (int i = 0; i < LeavesPerLevel; ++i) {
                Node* leaf = level->CreateChild("Leaf");
                leaf->SetSizeDelta({10, 10});
                leaf->SetAnchoredPosition({-250.0f + 12.0f * static_cast<float>(i % 40), 300.0f});
                leaf->AddComponent<BenchGraphic>();
            }
            if (depth == Depth / 2) {
                counter = chain->AddComponent<ClickCounter>();  // taps bubble up half the tree
            }
            level = chain;
        }
        target = level;
    }

    ~DeepTree() {
        EventSystem::Uninstall();
        Input::Uninstall();
        SceneManager::Reset();
        Time::SetClock(nullptr);
    }
};

SDL_Event FingerEvent(Uint32 type, Vec2 screenPoint) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = 1;
    event.tfinger.x = screenPoint.x / static_cast<float>(Screen::Width());
    event.tfinger.y = screenPoint.y / static_cast<float>(Screen::Height());
    return event;
}

void BM_Raycast(benchmark::State& state) {
    DeepTree tree;
    for (auto _ : state) {
        RaycastResult hit = EventSystem::Raycast(tree.tapPoint);
        benchmark::DoNotOptimize(hit);
    }
    if (EventSystem::Raycast(tree.tapPoint).node.Get() != tree.target) {
        state.SkipWithError("the raycast missed the deepest node");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Raycast);

void BM_RaycastMiss(benchmark::State& state) {
    DeepTree tree;
    const Vec2 nothingThere{5, 5};
    for (auto _ : state) {
        RaycastResult hit = EventSystem::Raycast(nothingThere);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RaycastMiss);

// Down in one frame, up in the next: two input frames, two raycasts, down + up + click routed.
void BM_Tap(benchmark::State& state) {
    DeepTree tree;
    const SDL_Event down = FingerEvent(SDL_FINGERDOWN, tree.tapPoint);
    const SDL_Event up = FingerEvent(SDL_FINGERUP, tree.tapPoint);
    for (auto _ : state) {
        Input::HandleSdlEvent(down);
        FrameEvents::Input().Invoke();
        Input::HandleSdlEvent(up);
        FrameEvents::Input().Invoke();
    }
    if (tree.counter->clicks != static_cast<long>(state.iterations())) {
        state.SkipWithError("not every tap clicked");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Tap);

// A frame with no finger down: what input costs an idle screen.
void BM_IdleFrame(benchmark::State& state) {
    DeepTree tree;
    for (auto _ : state) {
        FrameEvents::Input().Invoke();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleFrame);

}  // namespace
}  // namespace orvia

BENCHMARK_MAIN();
