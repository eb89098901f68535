// How many heap allocations an idle frame makes: a small screen (camera, a scaled canvas, a card
// with a shadow, a title with an emoji, a progress ring, a list of rows with texts, a masked
// window and a faded group) stepped headless with nothing changing. The game's rule is that an
// idle frame allocates nothing; the counter below counts every operator new of the process.
#include "engine/runtime/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Clock.h"
#include "engine/widgets/Image.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/core/SceneManager.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "sample/SampleScene.h"

#include "AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>


namespace {

using namespace orvia;

Image* Box(Node* parent, const char* name, Vec2 position, Vec2 size, Color color) {
    Node* node = parent->CreateChild(name);
    node->SetAnchoredPosition(position);
    node->SetSizeDelta(size);
    auto* image = node->AddComponent<Image>();
    image->SetColor(color);
    return image;
}

void BuildScene(Node& root) {
    auto* camera = root.CreateChild("Camera")->AddComponent<Camera>();
    camera->SetBackgroundColor(Color::Rgb(246, 241, 232));
    Node* canvas = root.CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);

    auto* shadow = Box(canvas, "Shadow", {0, 520}, {900, 520}, Color::Black().WithAlpha(0.3f));
    shadow->SetSprite(ShapeTextures::SoftShadow(40, 20));
    shadow->SetType(Image::Type::Sliced);
    auto* card = Box(canvas, "Card", {0, 540}, {860, 480}, Color::White());
    card->SetSprite(ShapeTextures::RoundedRect(40));
    card->SetType(Image::Type::Sliced);
    auto* title = card->GetNode()->CreateChild("Title")->AddComponent<Text>("Find 3 items \xF0\x9F\x8D\x8E");
    title->GetNode()->SetSizeDelta({780, 160});
    title->SetFontSize(72);
    title->SetAlignment(TextAnchor::MiddleCenter);
    auto* ring = Box(card->GetNode(), "Ring", {-250, -120}, {160, 160}, Color::Rgb(90, 180, 120));
    ring->SetSprite(ShapeTextures::Circle(160));
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillAmount(0.6f);

    Node* list = canvas->CreateChild("List");
    list->SetSizeDelta({900, 800});
    list->SetAnchoredPosition({0, -300});
    list->AddComponent<RectMask>();
    for (int i = 0; i < 12; ++i) {
        auto* row = Box(list, "Row", {0, 350.0f - i * 110.0f}, {860, 100}, Color::Rgb(255, 250, 240));
        row->SetSprite(ShapeTextures::RoundedRect(24));
        row->SetType(Image::Type::Sliced);
        auto* label = row->GetNode()->CreateChild("Label")->AddComponent<Text>("Level " + std::to_string(i + 1));
        label->GetNode()->SetSizeDelta({700, 80});
        label->SetFontSize(48);
    }
    Node* faded = canvas->CreateChild("Faded");
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Box(faded, "Badge", {300, 800}, {120, 120}, Color::Rgb(220, 60, 60));
}

void MeasureIdleFrames(benchmark::State& state, const SceneManager::Builder& builder) {
    FakeClock clock;
    ApplicationOptions options;
    options.headless = true;
    options.clock = &clock;
    options.fixedDelta = std::chrono::nanoseconds(16'666'667);
    Application app(options);
    Input::Install();
    SceneManager::Register("Idle", builder);
    SceneManager::LoadScene("Idle");
    // Warm up: textures rendered, caches and scratch buffers at their size. The count of this
    // part shows that the counter sees the engine's allocations at all.
    const long long start = orvia::bench::AllocationCount();
    for (int i = 0; i < 30; ++i) {
        app.Step();
    }
    state.counters["warmup_allocations"] = benchmark::Counter(static_cast<double>(orvia::bench::AllocationCount() - start));
    // Only the frame itself counts, not the benchmark library's own bookkeeping.
    long long frames = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = orvia::bench::AllocationCount();
        app.Step();
        allocations += orvia::bench::AllocationCount() - before;
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(frames ? static_cast<double>(allocations) / frames : 0.0);
    state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations));
    Input::Uninstall();
    SceneManager::Reset();
}

void IdleFrame(benchmark::State& state) { MeasureIdleFrames(state, BuildScene); }

// The engine's sample scene: texts, an emoji, a button and a masked scroll view of 200 rows.
void IdleSampleScene(benchmark::State& state) { MeasureIdleFrames(state, SampleScene::Build); }

BENCHMARK(IdleFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(IdleSampleScene)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
