/*
 * Runs a real application headless on a fake clock and judges its frames by their pixels.
 * Construction clears the global engine state, builds the application and then starts the
 * main-thread helper; destruction takes tweens, scenes and application down in that order and
 * clears the state again. For picture tests, CompareWithReference captures the frame to disk, and
 * ComparePng loads both PNGs back and counts the pixels that differ beyond the tolerance.
 */
#include "support/TestApplication.h"

#include "engine/io/Paths.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace orvia::test {

namespace {

// Overwrites these fields whatever the caller chose. The options keep only a pointer to the clock,
// so it must outlive the application; _clock is declared before _app and is therefore destroyed
// after it.
ApplicationOptions Prepared(ApplicationOptions options, FakeClock& clock) {
    options.headless = true;
    options.clock = &clock;
    options.fixedDelta = TestApplication::FrameDelta;
    options.resizable = false;
    return options;
}

ApplicationOptions Sized(int width, int height) {
    ApplicationOptions options;
    options.windowWidth = width;
    options.windowHeight = height;
    return options;
}

// Converts to RGBA32, whose bytes lie in memory as R, G, B, A on either endianness, so callers can
// index channels as x * 4 + c. The caller frees the result; null means that loading or converting
// failed.
SDL_Surface* LoadRgba(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    return rgba;
}

}  // namespace

TestApplication::TestApplication(int width, int height) : TestApplication(Sized(width, height)) {}

TestApplication::TestApplication(ApplicationOptions options) {
    // Clears what an earlier test left behind before the new application sets up its own state.
    ResetEngineState();
    _app = std::make_unique<Application>(Prepared(std::move(options), _clock));
    // As the game does at start: the main-thread queue, frame waits and DisposeToken work.
    MainThreadHelper::Init(Paths::DataDir().string());
}

TestApplication::~TestApplication() {
    // The scene goes first, while the renderer its textures belong to is still there; tweens
    // before the nodes they animate.
    TweenManager::Reset();
    SceneManager::Reset();
    _app.reset();
    // Runs while _clock is still alive, since the timer thread may be waiting on it until it is
    // shut down.
    ResetEngineState();
}

void TestApplication::ResetEngineState() {
    TweenManager::Reset();
    SceneManager::Reset();
    // The timer thread waits on this application's fake clock; workers may hold frames of the
    // last test's coroutines.
    TimerQueue::Shutdown();
    ThreadPool::Shutdown();
    // Only after the timer queue has stopped, because its thread waits on the clock being detached
    // here.
    Time::SetClock(nullptr);
    Screen::SetSize(540, 960);
    Screen::SetSafeArea({0.0f, 0.0f, 540.0f, 960.0f});
}

Node* TestApplication::SceneRoot() const { return SceneManager::SceneRoot(); }

Node* TestApplication::PersistentRoot() const { return SceneManager::PersistentRoot(); }

void TestApplication::StepFrames(int count) {
    for (int i = 0; i < count; ++i) {
        if (!_app->Step()) {
            return;
        }
    }
}

bool TestApplication::RunUntil(const std::function<bool()>& predicate, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (predicate()) {
            return true;
        }
        if (!_app->Step()) {
            // The application has quit, so no more frames will come; the predicate gets a last
            // look at what the final step did.
            return predicate();
        }
    }
    return predicate();
}

Node* TestApplication::Find(std::string_view path) const {
    // A lookup that yields the root itself does not count as found, and the search moves on. When
    // both roots have the path, the scene's node wins.
    if (Node* node = SceneRoot()->Find(path); node && node != SceneRoot()) {
        return node;
    }
    if (Node* node = PersistentRoot()->Find(path); node && node != PersistentRoot()) {
        return node;
    }
    return nullptr;
}

SDL_Color TestApplication::PixelAt(int x, int y) const {
    SDL_Surface* surface = _app->OffscreenSurface();
    // Without a surface, or outside it, the answer is transparent black instead of a read out of
    // bounds.
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) {
        return {0, 0, 0, 0};
    }
    // SDL batches draw commands; without the flush the surface could lack the latest ones.
    SDL_RenderFlush(_app->SdlRenderer());
    // Rows are pitch bytes apart, which can be more than width times pixel size.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    Uint32 pixel = 0;
    SDL_memcpy(&pixel, row + x * surface->format->BytesPerPixel, sizeof(pixel));
    SDL_Color color{};
    SDL_GetRGBA(pixel, surface->format, &color.r, &color.g, &color.b, &color.a);
    return color;
}

bool TestApplication::CaptureFrame(const std::string& path) {
    std::error_code error;
    const auto folder = std::filesystem::path(path).parent_path();
    // A bare file name has no parent folder to create. The error-code overload keeps a failed
    // creation from throwing, and the return value is the screenshot's alone.
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
    }
    return _app->SaveScreenshot(path);
}

std::string TestApplication::OutputPath(const std::string& name) {
    return (std::filesystem::path(ORVIA_BINARY_DIR) / "test-output" / name).string();
}

std::string TestApplication::ReferencePath(const std::string& name) {
    return (std::filesystem::path(ORVIA_TEST_DATA) / "reference" / name).string();
}

PngComparison TestApplication::CompareWithReference(const std::string& name, PngTolerance tolerance) {
    const std::string actual = OutputPath(name);
    const std::string reference = ReferencePath(name);
    PngComparison result;
    if (!CaptureFrame(actual)) {
        result.message = "could not capture the frame to " + actual;
        return result;
    }
    result = ComparePng(actual, reference, tolerance);
    const char* update = std::getenv("ORVIA_UPDATE_REFERENCES");
    // Only the exact value "1" rewrites. A capture within tolerance leaves the reference as it is,
    // so small accepted differences do not churn the committed pictures.
    if (!result.matches && update && std::string(update) == "1") {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path(), error);
        std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing, error);
        // Compares again, so that the outcome reflects the reference now on disk; after a
        // successful copy the two are identical and match.
        result = ComparePng(actual, reference, tolerance);
        result.message = "reference rewritten from " + actual;
    }
    return result;
}

PngComparison TestApplication::ComparePng(const std::string& actualPath, const std::string& referencePath,
                                          PngTolerance tolerance) {
    PngComparison result;
    SDL_Surface* actual = LoadRgba(actualPath);
    SDL_Surface* reference = LoadRgba(referencePath);
    // A missing reference ends here too, with matches still false, which is what lets the caller
    // create it on request. If neither picture loads, the message names the actual one.
    // SDL_FreeSurface accepts null, so both can be freed without a check.
    if (!actual || !reference) {
        result.message = std::string("can't read ") + (!actual ? actualPath : referencePath);
        SDL_FreeSurface(actual);
        SDL_FreeSurface(reference);
        return result;
    }
    result.width = actual->w;
    result.height = actual->h;
    // Must precede the pixel loop, which uses the actual picture's size to index both.
    if (actual->w != reference->w || actual->h != reference->h) {
        result.message = "size " + std::to_string(actual->w) + "x" + std::to_string(actual->h) + " differs from " +
                         std::to_string(reference->w) + "x" + std::to_string(reference->h);
        SDL_FreeSurface(actual);
        SDL_FreeSurface(reference);
        return result;
    }
    // The difference picture (red where pixels differ) helps to see what moved.
    SDL_Surface* diff = SDL_CreateRGBSurfaceWithFormat(0, actual->w, actual->h, 32, SDL_PIXELFORMAT_RGBA32);
    long differing = 0;
    int maxDifference = 0;
    for (int y = 0; y < actual->h; ++y) {
        const auto* a = static_cast<const Uint8*>(actual->pixels) + y * actual->pitch;
        const auto* r = static_cast<const Uint8*>(reference->pixels) + y * reference->pitch;
        // The difference picture is optional: if its surface could not be created, the pixels are
        // still counted.
        auto* d = diff ? static_cast<Uint8*>(diff->pixels) + y * diff->pitch : nullptr;
        for (int x = 0; x < actual->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 4; ++c) {
                // A pixel is judged by its worst channel, alpha included. (200, 100, 50, 255)
                // against (190, 120, 50, 255) gives 20, which differs at the default tolerance of
                // 16; a worst of exactly 16 would not.
                worst = std::max(worst, std::abs(int(a[x * 4 + c]) - int(r[x * 4 + c])));
            }
            // Tracks pixels within tolerance as well, so a matching result still tells how close
            // it came.
            maxDifference = std::max(maxDifference, worst);
            const bool differs = worst > tolerance.channel;
            differing += differs ? 1 : 0;
            if (d) {
                // A quarter of the channels' average, so the unchanged picture stays dim behind
                // the red: white gives 765 / 12 = 63.
                const Uint8 grey = static_cast<Uint8>((a[x * 4] + a[x * 4 + 1] + a[x * 4 + 2]) / 12);
                d[x * 4 + 0] = differs ? 255 : grey;
                d[x * 4 + 1] = differs ? 0 : grey;
                d[x * 4 + 2] = differs ? 0 : grey;
                d[x * 4 + 3] = 255;
            }
        }
    }
    const double total = static_cast<double>(actual->w) * actual->h;
    result.differingFraction = total > 0 ? differing / total : 0.0;
    result.maxDifference = maxDifference;
    // The limit is inclusive. At 540x960 there are 518,400 pixels, so the default fraction of
    // 0.002 allows 1,036 differing ones, and 1,037 fail.
    result.matches = result.differingFraction <= tolerance.fraction;
    if (!result.matches) {
        // Written only on a mismatch, beside the actual picture: popup.png gets
        // popup.png.diff.png.
        const std::string diffPath = actualPath + ".diff.png";
        if (diff) {
            IMG_SavePNG(diff, diffPath.c_str());
        }
        result.message = std::to_string(differing) + " pixels (" + std::to_string(result.differingFraction * 100.0) +
                         "%) differ by more than " + std::to_string(tolerance.channel) + ", worst " +
                         std::to_string(maxDifference) + "; see " + diffPath;
    }
    SDL_FreeSurface(diff);
    SDL_FreeSurface(actual);
    SDL_FreeSurface(reference);
    return result;
}

}  // namespace orvia::test
