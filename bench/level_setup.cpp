// What opening a level with many items costs on the main thread: the playing field takes an item
// object for each of N items from the pool and places it, and the item strip takes an icon for
// each unfound one, in the steps Gameplay::Create takes (Gameplay::ItemsPerFrame a frame, each
// step followed by its frame's update, layout and drawing), for 500, 2000 and 5000 items.
// Reported: the time of the whole set-up (the benchmark's time), the longest of its frames
// (longest_frame_ms, and longest_frame_cpu_ms in the main thread's processor time, which other
// programs on a busy machine do not inflate), how many frames it took, and for comparison what
// a frame of the level costs once it is set up (set_up_level_frame_cpu_ms). A set-up that grows faster than its item
// count, or one frame that holds much of it, freezes the game when such a level opens.
#include "content/HiddenItem.h"
#include "content/LevelData.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Paths.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Application.h"
#include "engine/widgets/Image.h"
#include "engine/widgets/ScrollView.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "level/GameView.h"
#include "level/Gameplay.h"
#include "level/HiddenListItem.h"
#include "level/HiddenListView.h"
#include "save/ILevelProgress.h"
#include "tasks/MainThreadHelper.h"
#include "ui/Pool.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace orvia;

constexpr int PictureWidth = 4096;
constexpr int PictureHeight = 4096;

// Nothing found yet, as on a first opening.
class FreshProgress final : public ILevelProgress {
public:
    explicit FreshProgress(int count) : _count(count) {}
    Event<>& Inited() override { return _event; }
    Event<>& Changed() override { return _event; }
    Event<>& Resetted() override { return _event; }
    bool IsInited() const override { return true; }
    bool IsComplete() const override { return false; }
    std::int32_t FoundedCount() const override { return 0; }
    std::int32_t TotalCount() const override { return _count; }
    IClock::WallTime DateStarted() const override { return {}; }
    bool Item(std::string_view) const override { return false; }
    void SetItem(std::string_view, bool) override {}
    std::string GetFirstNotFoundedItem() const override { return {}; }

private:
    int _count;
    Event<> _event;
};

// The main thread's own processor time: on a busy machine the wall time of one frame also counts
// the time other programs had the processor.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::shared_ptr<Texture> MakeTexture(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 90, 120, 150, 255));
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    return texture;
}

std::unique_ptr<LevelData> MakeLevel(int count) {
    auto atlas = MakeTexture(256, 256);
    std::vector<HiddenItem> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto sprite = std::make_shared<Sprite>(atlas, Rect{static_cast<float>(i % 4) * 64.0f, 0.0f, 60.0f, 60.0f});
        const Vec2 centre(40.0f + static_cast<float>(i % 64) * 63.0f, 40.0f + static_cast<float>(i / 64) * 50.0f);
        const Vec2 coords(centre.x - GameView::Offset.x, GameView::Offset.y - centre.y);
        items.emplace_back("item" + std::to_string(i), sprite, sprite, coords);
    }
    return std::make_unique<LevelData>("bench", Sprite::Create(MakeTexture(64, 64)), std::move(items));
}

void LevelSetUp(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::filesystem::path resources = std::filesystem::temp_directory_path() / "orvia-level-setup-bench";
    std::filesystem::create_directories(resources / "UI");
    std::ofstream(resources / "UI/Pool.json") << R"({ "_objects": [
        { "Element": "HiddenLevelItem", "PrePoolCount": 10 },
        { "Element": "HiddenListItem", "PrePoolCount": 10 },
        { "Element": "ErrorObject", "PrePoolCount": 2 } ] })";
    Paths::SetResourcesDir(resources);

    FakeClock clock;
    ApplicationOptions options;
    options.headless = true;
    options.clock = &clock;
    options.fixedDelta = std::chrono::nanoseconds(16'666'667);
    options.paceToRealTime = false;
    auto app = std::make_unique<Application>(options);
    MainThreadHelper::Init(Paths::DataDir().string());
    Pool::Reset();
    GameView::RegisterPoolTemplates();
    Pool::RegisterTemplate<HiddenListItem>(HiddenListItem::TemplateName, &HiddenListItem::Build);
    Pool::Init();

    Node* root = SceneManager::SceneRoot();
    root->CreateChild("Main Camera")->AddComponent<Camera>();
    Node* canvas = root->CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
    Node* field = canvas->CreateChild("GameView");
    field->SetSizeDelta({1080.0f, 1500.0f});
    GameView* view = GameView::BuildLayout(*field);
    Node* strip = canvas->CreateChild("ItemsList");
    strip->SetSizeDelta({900.0f, 200.0f});
    HiddenListView* list = HiddenListView::Build(*strip);
    const auto level = MakeLevel(count);
    FreshProgress progress(count);
    app->Step();

    double longest = 0.0;
    double longestCpu = 0.0;
    double idleCpu = 0.0;
    int frames = 0;
    for (auto _ : state) {
        double total = 0.0;
        frames = 0;
        // One frame: a step of the set-up, then the frame itself.
        const auto frame = [&](const auto& work) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ThreadSeconds();
            work();
            app->Step();
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            longest = std::max(longest, seconds);
            longestCpu = std::max(longestCpu, ThreadSeconds() - cpuStart);
            ++frames;
        };
        std::vector<HiddenListView::Entry> entries;
        entries.reserve(level->Items().size());
        for (const HiddenItem& item : level->Items()) {
            entries.push_back({item.Id(), item.UiSprite()});
        }
        const std::size_t step = Gameplay::ItemsPerFrame;
        bool isPlaced = false;
        frame([&] {
            view->BeginInit(*level, progress);
            isPlaced = view->PlaceItems(step);
        });
        while (!isPlaced) {
            frame([&] { isPlaced = view->PlaceItems(step); });
        }
        for (std::size_t at = 0; at < entries.size(); at += step) {
            frame([&] { list->AddItems(std::span(entries).subspan(at, std::min(step, entries.size() - at))); });
        }
        state.SetIterationTime(total);
        state.PauseTiming();
        // A frame of the level once it is set up, for comparison: what every frame costs anyway.
        const double idleStart = ThreadSeconds();
        app->Step();
        idleCpu = std::max(idleCpu, ThreadSeconds() - idleStart);
        view->Clear();
        list->Clear();
        app->Step();
        state.ResumeTiming();
    }
    view->Clear();
    list->Clear();
    Pool::Reset();
    // The scene goes before the application and the statics its components unsubscribe from.
    SceneManager::Reset();
    state.counters["items"] = count;
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest * 1000.0;
    state.counters["longest_frame_cpu_ms"] = longestCpu * 1000.0;
    state.counters["set_up_level_frame_cpu_ms"] = idleCpu * 1000.0;
}

BENCHMARK(LevelSetUp)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
