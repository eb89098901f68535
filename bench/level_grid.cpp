// What the main screen's level grid costs while the player flings through a category of 10 000
// levels: the whole frame (the grid, the buttons' loads finishing, the layout and the software
// renderer drawing a 540 x 960 or 1080 x 1920 screen of cards), the grid's own share (recycling
// and rebinding, measured around its scroll handler), heap allocations per frame, and how many
// level buttons were made after the first fill (the grid's promise is none). Previews are in the
// cache, as they are once the player has seen a category; the content server is not reachable.
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "content/Level.h"
#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "engine/runtime/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/core/SceneManager.h"
#include "mainscreen/LayoutSettings.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelsScrollView.h"
#include "save/DataStorage.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <SDL.h>
#include <SDL_image.h>
#include "AllocationCounting.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>


namespace {

using namespace orvia;

constexpr int LevelCount = 10'000;

int g_buttonsMade = 0;

// One small JPEG, the same bytes cached as every level's preview.
std::vector<char> PreviewBytes(const std::filesystem::path& scratch) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 160, 100, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 90, 140, 200, 255));
    IMG_SaveJPG(surface, scratch.string().c_str(), 85);
    SDL_FreeSurface(surface);
    std::ifstream in(scratch, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class GridFixture {
public:
    // With `warmUpSpeed`, a list of WarmUpLevels other levels is flung through once at that speed
    // before the measured list is shown: the pools hold what such a fling needs, and the
    // measured levels are still new.
    GridFixture(int width, int height, int levelCount = LevelCount, float warmUpSpeed = 0.0f) {
        _root = std::filesystem::temp_directory_path() / "orvia-level-grid-bench";
        std::filesystem::remove_all(_root);
        std::filesystem::create_directories(_root / "resources" / "UI");
        std::ofstream(_root / "resources" / "UI" / "Pool.json")
            << R"({ "_objects": [ { "Element": "LevelButton", "PrePoolCount": 0 } ] })";
        Paths::SetResourcesDir(_root / "resources");
        DataStorage::SetDataDirectory(_root / "data");
        // Nothing listens there: a preview that is not cached fails at once.
        WebSpacesService::SetHostEndpoint("http://127.0.0.1:9/");

        ApplicationOptions options;
        options.headless = true;
        options.clock = &_clock;
        options.fixedDelta = std::chrono::nanoseconds(16'666'667);
        options.windowWidth = width;
        options.windowHeight = height;
        _app = std::make_unique<Application>(options);
        MainThreadHelper::Init((_root / "data").string());

        Pool::Reset();
        Pool::RegisterTemplate<LevelButton>(LevelButton::TemplateName, [](Node& node) {
            ++g_buttonsMade;
            LevelButton::Build(node);
        });
        Pool::Init();
        LevelButton::SetLevelOpener([](const std::shared_ptr<Level>&) {});

        const std::vector<char> jpeg = PreviewBytes(_root / "preview.jpg");
        const auto makeLevels = [&](const std::string& prefix, int count) {
            std::vector<std::shared_ptr<Level>> levels;
            levels.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                const std::string name = prefix + std::to_string(i);
                auto level = std::make_shared<Level>(
                    LevelConfig{{"all"}, "previews/" + name + ".jpg", "levels/" + name, 1},
                    *GameConfig::ParseDate("2026-01-01"));
                const std::filesystem::path cached = level->PreviewLocalPath();
                std::filesystem::create_directories(cached.parent_path());
                std::ofstream(cached, std::ios::binary).write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
                levels.push_back(std::move(level));
            }
            return levels;
        };
        _levels = makeLevels("level", levelCount);

        Node* scene = SceneManager::SceneRoot();
        scene->CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Theme::Background);
        Node* canvas = scene->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution(Theme::ReferenceResolution);
        scaler->SetMatchWidthOrHeight(Theme::CanvasMatch);
        Node* node = canvas->CreateChild("Levels");
        node->SetSizeDelta({1080.0f, 1500.0f});
        node->SetAnchoredPosition({0.0f, -160.0f});
        _list = LevelsScrollView::Build(*node);
        LayoutSettings settings;
        settings.Padding.Left = settings.Padding.Right = 36.0f;
        settings.Padding.Space = {30.0f, 30.0f};
        settings.Columns = 2;
        settings.CellSize = {489.0f, 380.0f};
        _list->SetLayoutSettings(settings);
        _app->Step();

        if (warmUpSpeed > 0.0f) {
            _warmUp = makeLevels("warm", WarmUpLevels);
            _list->Initialize(_warmUp, 0);
            FlingThrough(WarmUpLevels, warmUpSpeed);
        }

        // The grid's share of a frame: from just before its scroll handler to just after it.
        _list->ValueChanged.Subscribe([this](Vec2) {
            _handlerAllocations = orvia::bench::AllocationCount();
            _handlerStart = _timer.SteadyNow();
        });
        _list->Initialize(_levels, 0);
        _list->ValueChanged.Subscribe([this](Vec2) {
            _gridTime += _timer.SteadyNow() - _handlerStart;
            _gridAllocations += orvia::bench::AllocationCount() - _handlerAllocations;
        });
        _madeAtFill = g_buttonsMade;
        // The first screenful's previews come in.
        for (int i = 0; i < 120; ++i) {
            _app->Step();
        }
    }

    ~GridFixture() {
        _list->Clear();
        LevelButton::SetLevelOpener(nullptr);
        Pool::Reset();
        SceneManager::Reset();
        _app.reset();
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
        Paths::SetResourcesDir({});
        _levels.clear();
        _warmUp.clear();
        std::error_code ignored;
        std::filesystem::remove_all(_root, ignored);
    }

    static constexpr int WarmUpLevels = 400;

    // The list flung to its end and back at `speed`; then the loads of the last screenful finish.
    void FlingThrough(int levelCount, float speed) {
        const LevelsScrollView::Grid* grid = _list->GetGrid();
        for (const float direction : {1.0f, -1.0f}) {
            for (int frame = 0; frame < 100'000; ++frame) {
                if (direction > 0.0f ? grid->CurrentItemCount() >= levelCount : grid->FirstItemIndex() <= 0) {
                    break;
                }
                _list->SetVelocity({0.0f, speed * direction});
                _app->Step();
            }
        }
        for (int i = 0; i < 120; ++i) {
            _app->Step();
        }
    }

    Application& App() { return *_app; }
    LevelsScrollView& List() { return *_list; }
    int MadeAtFill() const { return _madeAtFill; }
    void ResetGridShare() {
        _gridTime = {};
        _gridAllocations = 0;
    }
    double GridMicroseconds() const { return std::chrono::duration<double, std::micro>(_gridTime).count(); }
    long long GridAllocations() const { return _gridAllocations; }

private:

    std::filesystem::path _root;
    FakeClock _clock;
    RealClock _timer;
    std::unique_ptr<Application> _app;
    std::vector<std::shared_ptr<Level>> _levels;
    std::vector<std::shared_ptr<Level>> _warmUp;
    LevelsScrollView* _list = nullptr;
    int _madeAtFill = 0;
    IClock::SteadyTime _handlerStart{};
    long long _handlerAllocations = 0;
    IClock::SteadyTime::duration _gridTime{};
    long long _gridAllocations = 0;
};

enum class WarmUp {
    None,         // the first fling of the process
    SameLevels,   // the measured list flung to its end and back first: every level was shown
    OtherLevels,  // another list flung through first: the pools are warm, the levels new
};

// Frames of a fling held at `speed` canvas units per second (the reference screen is 1920 tall),
// turning round at either end of the list.
void RunFling(benchmark::State& state, int levelCount, WarmUp warmUp) {
    const float speed = static_cast<float>(state.range(0));
    GridFixture fixture(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)), levelCount,
                        warmUp == WarmUp::OtherLevels ? speed : 0.0f);
    LevelsScrollView& list = fixture.List();
    const LevelsScrollView::Grid* grid = list.GetGrid();
    if (warmUp == WarmUp::SameLevels) {
        fixture.FlingThrough(levelCount, speed);
    }
    float direction = 1.0f;
    long long frames = 0;
    long long allocations = 0;
    long long quietFrames = 0;
    long long quietAllocations = 0;
    long long rebinds = 0;
    fixture.ResetGridShare();
    for (auto _ : state) {
        if (grid->CurrentItemCount() >= levelCount) {
            direction = -1.0f;
        } else if (grid->FirstItemIndex() <= 0) {
            direction = 1.0f;
        }
        list.SetVelocity({0.0f, speed * direction});
        const int firstBefore = grid->FirstItemIndex();
        const long long before = orvia::bench::AllocationCount();
        {
            const orvia::bench::AllocationTrace trace;
            fixture.App().Step();
        }
        const long long made = orvia::bench::AllocationCount() - before;
        const int moved = std::abs(grid->FirstItemIndex() - firstBefore);
        allocations += made;
        rebinds += moved;
        ++frames;
        if (moved == 0) {
            ++quietFrames;
            quietAllocations += made;
        }
    }
    const auto perFrame = [&](double value) { return benchmark::Counter(frames ? value / frames : 0.0); };
    state.counters["pool_size"] = benchmark::Counter(grid->PoolSize());
    state.counters["buttons_made_after_fill"] = benchmark::Counter(g_buttonsMade - fixture.MadeAtFill());
    state.counters["rebinds_per_frame"] = perFrame(static_cast<double>(rebinds));
    state.counters["allocations_per_frame"] = perFrame(static_cast<double>(allocations));
    state.counters["allocations_per_rebind"] =
        benchmark::Counter(rebinds ? static_cast<double>(fixture.GridAllocations()) / rebinds : 0.0);
    // Frames in which no cell was rebound (the loads started earlier may finish in them); at high
    // speeds there are none.
    state.counters["frames_without_rebind"] = benchmark::Counter(static_cast<double>(quietFrames));
    state.counters["allocations_per_frame_without_rebind"] =
        benchmark::Counter(quietFrames ? static_cast<double>(quietAllocations) / quietFrames : 0.0);
    state.counters["grid_us_per_frame"] = perFrame(fixture.GridMicroseconds());
}

void Fling(benchmark::State& state) { RunFling(state, LevelCount, WarmUp::None); }

// The same over a category of 400 levels that the player has flung through once.
void FlingSeen(benchmark::State& state) { RunFling(state, 400, WarmUp::SameLevels); }

// The 10 000 levels, never shown, after a fling through another category at the same speed: what
// a level shown for the first time costs once the game has flung a list before (Fling adds what
// the pools take from the heap the first time so many loads run at once).
void FlingFresh(benchmark::State& state) { RunFling(state, LevelCount, WarmUp::OtherLevels); }

// At rest (what drawing the screen costs, and an idle grid allocates nothing), a hard fling
// (about 30 rows a second) and the fastest glide a flick gives (about 150 rows); arguments:
// speed, screen width and height (540 x 960, and the 1080 x 1920 of the reference canvas).
BENCHMARK(Fling)
    ->Args({0, 540, 960})
    ->Args({12'000, 540, 960})
    ->Args({60'000, 540, 960})
    ->Args({0, 1080, 1920})
    ->Args({12'000, 1080, 1920})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

BENCHMARK(FlingSeen)
    ->Args({12'000, 540, 960})
    ->Args({60'000, 540, 960})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

BENCHMARK(FlingFresh)
    ->Args({12'000, 540, 960})
    ->Args({60'000, 540, 960})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

}  // namespace

BENCHMARK_MAIN();
