// What a frame of the level screen's playing field costs while the player pans and zooms: a
// 2560 x 1600 picture with 30 items (half of them found, so drawn) in the 1080 x 1500 field of a
// headless screen (540 x 960, and the full 1080 x 1920 of the reference canvas), driven by synthetic fingers: one finger dragging to and fro, then
// two fingers pinching in and out, over and over. Two measurements: the whole frame as the
// application runs it (with the software renderer drawing), and the frame's own logic without
// the drawing (input, event routing, gestures, zoom, scroll, tweens, layout). Both report the
// median and the 95th percentile of the frame time and the heap allocations per frame, which the
// game's rule wants at zero. BarePictureBlit is the floor the drawn frame compares with: the
// software renderer doing nothing but clearing the screen and copying the picture, as scaled as
// the field shows it, onto it.
#include "content/HiddenItem.h"
#include "content/LevelData.h"
#include "engine/runtime/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameEvents.h"
#include "engine/input/Input.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/core/Time.h"
#include "input/RectScaler.h"
#include "level/GameView.h"
#include "save/ILevelProgress.h"
#include "tasks/MainThreadHelper.h"
#include "ui/Pool.h"

#include "AllocationCounting.h"

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>
#include <vector>


namespace {

using namespace orvia;

constexpr int PictureWidth = 2560;
constexpr int PictureHeight = 1600;
constexpr int ItemCount = 30;
constexpr int CycleFrames = 120;

// Half the items found, by the progress the field is built from.
class BenchProgress final : public ILevelProgress {
public:
    Event<>& Inited() override { return _event; }
    Event<>& Changed() override { return _event; }
    Event<>& Resetted() override { return _event; }
    bool IsInited() const override { return true; }
    bool IsComplete() const override { return false; }
    std::int32_t FoundedCount() const override { return ItemCount / 2; }
    std::int32_t TotalCount() const override { return ItemCount; }
    IClock::WallTime DateStarted() const override { return {}; }
    bool Item(std::string_view key) const override { return !key.empty() && (key.back() - '0') % 2 == 0; }
    void SetItem(std::string_view, bool) override {}
    std::string GetFirstNotFoundedItem() const override { return {}; }

private:
    Event<> _event;
};

std::shared_ptr<Texture> MakeTexture(int width, int height, Uint8 tint) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Uint8 r = static_cast<Uint8>(x * 255 / width);
            const Uint8 g = static_cast<Uint8>(y * 255 / height);
            pixels[y * (surface->pitch / 4) + x] = SDL_MapRGBA(surface->format, r, g, tint, 255);
        }
    }
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    return texture;
}

std::unique_ptr<LevelData> MakeLevel() {
    auto picture = MakeTexture(PictureWidth, PictureHeight, 120);
    auto atlas = MakeTexture(512, 512, 220);
    std::vector<HiddenItem> items;
    for (int i = 0; i < ItemCount; ++i) {
        const Rect cell{static_cast<float>((i % 6) * 84), static_cast<float>((i / 6) * 84), 80.0f, 80.0f};
        auto sprite = std::make_shared<Sprite>(atlas, cell);
        const Vec2 centre(200.0f + (i % 6) * 420.0f, 180.0f + (i / 6) * 300.0f);
        const Vec2 coords(centre.x - GameView::Offset.x, GameView::Offset.y - centre.y);
        items.emplace_back("item" + std::to_string(i), sprite, sprite, coords);
    }
    return std::make_unique<LevelData>("bench", Sprite::Create(picture), std::move(items));
}

SDL_Event Finger(Uint32 type, int finger, Vec2 point) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 7;
    event.tfinger.fingerId = 1000 + finger;
    event.tfinger.x = point.x / static_cast<float>(Screen::Width());
    event.tfinger.y = point.y / static_cast<float>(Screen::Height());
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    return event;
}

// The fingers of frame `frame` of the cycle: a drag to and fro, then a pinch in and out.
void FeedInput(int frame) {
    // The gestures are laid out on a 540 x 960 screen and scaled to the one in use.
    const float scale = static_cast<float>(Screen::Width()) / 540.0f;
    const Vec2 middle(270.0f * scale, 480.0f * scale);
    const int phase = frame % CycleFrames;
    const float wave = std::sin(static_cast<float>(phase % 60) / 60.0f * 6.2831853f);
    if (phase < 60) {
        const Vec2 point = middle + Vec2(160.0f * wave, 40.0f * wave) * scale;
        Input::HandleSdlEvent(Finger(phase == 0 ? SDL_FINGERDOWN : phase == 59 ? SDL_FINGERUP : SDL_FINGERMOTION, 0,
                                     point));
        return;
    }
    const float half = (110.0f + 70.0f * wave) * scale;
    const Uint32 type = phase == 60 ? SDL_FINGERDOWN : phase == 119 ? SDL_FINGERUP : SDL_FINGERMOTION;
    Input::HandleSdlEvent(Finger(type, 0, middle - Vec2(half, 0.0f)));
    Input::HandleSdlEvent(Finger(type, 1, middle + Vec2(half, 0.0f)));
}

// The frame as Application::Step runs it, without polling, drawing and presenting.
void LogicFrame(FakeClock& clock) {
    clock.Advance(std::chrono::nanoseconds(16'666'667));
    Time::BeginFrame();
    FrameEvents::Input().Invoke();
    SceneManager::RunFrameUpdates();
    Canvas::RefreshAll();
    LayoutRebuilder::RunLayoutPass();
    FrameEvents::EndOfFrame().Invoke();
    Node::FlushDestroyed();
}

void PanAndZoom(benchmark::State& state, bool draw) {
    const std::filesystem::path resources = std::filesystem::temp_directory_path() / "orvia-level-pan-bench";
    std::filesystem::create_directories(resources / "UI");
    std::ofstream(resources / "UI/Pool.json") << R"({ "_objects": [
        { "Element": "HiddenLevelItem", "PrePoolCount": 30 },
        { "Element": "ErrorObject", "PrePoolCount": 2 } ] })";
    Paths::SetResourcesDir(resources);

    FakeClock clock;
    ApplicationOptions options;
    options.headless = true;
    options.clock = &clock;
    options.fixedDelta = std::chrono::nanoseconds(16'666'667);
    options.paceToRealTime = false;
    options.windowWidth = static_cast<int>(state.range(0));
    options.windowHeight = static_cast<int>(state.range(1));
    auto app = std::make_unique<Application>(options);
    // As the game has it: delayed calls (the miss marker's) run on the main-thread helper.
    MainThreadHelper::Init(Paths::DataDir().string());
    Pool::Reset();
    GameView::RegisterPoolTemplates();
    Pool::Init();

    Node* root = SceneManager::SceneRoot();
    root->CreateChild("Main Camera")->AddComponent<Camera>();
    Node* canvas = root->CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
    canvas->GetComponent<Canvas>()->Refresh();
    Node* field = canvas->CreateChild("GameView");
    field->SetSizeDelta({1080.0f, 1500.0f});
    GameView* view = GameView::BuildLayout(*field);
    auto level = MakeLevel();
    BenchProgress progress;
    view->Init(*level, progress);

    int frame = 0;
    auto step = [&] {
        FeedInput(frame++);
        if (draw) {
            app->Step();
        } else {
            LogicFrame(clock);
        }
    };
    // Warm up: two whole cycles, so every scratch buffer has its size and every pooled pointer
    // record exists.
    for (int i = 0; i < 2 * CycleFrames; ++i) {
        step();
    }
    std::vector<double> times;
    times.reserve(1 << 16);
    long long allocations = 0;
    float largestScale = 1.0f;
    for (auto _ : state) {
        const long long before = orvia::bench::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto end = std::chrono::steady_clock::now();
        allocations += orvia::bench::AllocationCount() - before;
        if (times.size() < times.capacity()) {
            times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        }
        largestScale = std::max(largestScale, view->RectScaler()->Scale());
    }
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times.empty() ? 0.0 : times[static_cast<std::size_t>(q * (times.size() - 1))]; };
    state.counters["median_us"] = benchmark::Counter(at(0.5));
    state.counters["p95_us"] = benchmark::Counter(at(0.95));
    state.counters["allocations_per_frame"] =
        benchmark::Counter(times.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(times.size()));
    state.counters["largest_scale"] = benchmark::Counter(largestScale);

    view->Clear();
    level.reset();
    Pool::Reset();
    SceneManager::Reset();
    app.reset();
    Paths::SetResourcesDir({});
    std::filesystem::remove_all(resources);
}

void PanZoomFrameLogic(benchmark::State& state) { PanAndZoom(state, false); }
void PanZoomFrameDrawn(benchmark::State& state) { PanAndZoom(state, true); }

// The field's picture as a bare software renderer copies it: scaled from the part of the picture
// a 1080 x 1500 field shows at the start onto the screen's field area, after a clear.
void BarePictureBlit(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, PictureWidth, PictureHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(picture, nullptr, SDL_MapRGBA(picture->format, 90, 120, 160, 255));
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    // A photograph has no transparency: copied, not blended.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    const float fieldHeight = static_cast<float>(height) * 1500.0f / 1920.0f;
    const SDL_Rect source{0, 0, PictureHeight * width / static_cast<int>(fieldHeight), PictureHeight};
    const SDL_FRect target{0.0f, 0.0f, static_cast<float>(width), fieldHeight};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopyF(renderer, texture, &source, &target);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(screen);
}

BENCHMARK(PanZoomFrameLogic)->Args({540, 960})->Unit(benchmark::kMicrosecond)->Iterations(1200);
BENCHMARK(PanZoomFrameDrawn)->Args({540, 960})->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->Iterations(600);
BENCHMARK(BarePictureBlit)->Args({1080, 1920})->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
