#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Event.h"

#include <SDL_events.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace orvia {

class Renderer;

// Insets of the safe area from the screen's edges, in pixels; for testing notched layouts on a
// desktop, whose SDL reports no safe area.
struct SafeAreaInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ApplicationOptions {
    // The window's size in pixels: a phone-shaped portrait window by default.
    int windowWidth = 540;
    int windowHeight = 960;
    bool resizable = true;
    // No window: the software renderer draws into an offscreen surface (tests, smoke runs).
    bool headless = false;
    int targetFrameRate = 60;
    // The persistent data folder; empty for SDL's per-user folder.
    std::string dataDir;
    std::string title = "Orvia Hidden Objects";
    // The frame clock; a RealClock the application owns when null. Tests pass a FakeClock.
    IClock* clock = nullptr;
    // With a FakeClock: every Step moves it by this much before the frame starts. Without a
    // clock, a delta gives the application a stepped clock of its own that starts at today's
    // date: game time then moves by exactly this much per frame however long the frames take
    // (scripted runs, benchmarks of the real game).
    std::chrono::nanoseconds fixedDelta{0};
    // With that clock of its own: the frames wait so that game time never runs more than a frame
    // ahead of real time (downloads measure their time limits in game time; only the frame that
    // builds a scene asked for starts without waiting); false runs them as fast as they go. A
    // slow frame is not made up by racing afterwards.
    bool paceToRealTime = true;
    std::optional<SafeAreaInsets> safeAreaInsets;
    // Quit after this many frames (0: run until asked to quit).
    std::uint64_t frameLimit = 0;
    // Saved as PNG when the application quits: the last frame it drew.
    std::string exitScreenshot;
    // Every frame waits until the renderer has really drawn it: one pixel is read back before
    // the present. A GL present only queues the work, so frame times measured without this
    // leave out most of a GL frame's cost (benchmarks, `--frame-times`).
    bool finishFrames = false;
};

// The frame loop and the window. Creates SDL's video, a window with an SDL renderer (accelerated
// where there is one, else software; no vsync: the loop paces itself to the target frame rate
// when the clock is real, and keeps game time from running ahead of real time with a stepped
// clock of its own; the frame that builds a scene asked for starts at once, without waiting for
// its time), or in headless mode a software renderer into an offscreen surface.
// Each frame it runs, in this order: Time::BeginFrame; SDL events (each one raised on
// SdlEvent(), and window, focus, pause and quit handled); FrameEvents::Input;
// SceneManager::Advance; FrameEvents::EarlyUpdate; the components' Update (persistent root,
// then scene root); FrameEvents::PostUpdate; LateUpdate; FrameEvents::LateFrame; canvases fitted
// and the layout pass; drawing; FrameEvents::OnGui;
// FrameEvents::EndOfGui; present; FrameEvents::EndOfFrame; and
// finally the nodes destroyed during the frame are freed. The application installs the
// engine's frame services (Input, fed with the polled events, the EventSystem and the
// TweenManager) when they are not installed yet, and removes what it installed when it goes.
//
// One application at a time; main() (or a test's TestApplication) owns it. Main thread only.
class Application {
public:
    explicit Application(ApplicationOptions options = {});
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The running application, or nullptr.
    static Application* Instance();
    // Every SDL event the loop polls, before the application itself reacts to it; input
    // handling subscribes here.
    static Event<const SDL_Event&>& SdlEvent();

    // False when SDL, the window or the renderer could not be created (see the log).
    bool IsInitialized() const { return _initialized; }

    // Runs frames until quit; returns the process exit code.
    int Run();
    // Runs one frame; false once the application has quit (then nothing else runs).
    bool Step();
    // Quits at the start of the next frame, with the quit notifications.
    void RequestQuit() { _quitRequested = true; }
    bool IsRunning() const { return _running; }

    bool IsHeadless() const { return _options.headless; }
    bool IsPaused() const { return _paused; }
    bool HasFocus() const { return _focused; }
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps > 0 ? fps : 60; }
    std::uint64_t FrameLimit() const { return _options.frameLimit; }
    void SetFrameLimit(std::uint64_t frames) { _options.frameLimit = frames; }
    const ApplicationOptions& Options() const { return _options; }
    IClock& Clock() const { return *_clock; }

    SDL_Window* Window() const { return _window; }
    SDL_Renderer* SdlRenderer() const;
    Renderer* GetRenderer() const { return _renderer.get(); }
    // The headless frame buffer (nullptr with a window).
    SDL_Surface* OffscreenSurface() const { return _surface; }
    // Frames completed since start.
    std::uint64_t FrameCount() const { return _frames; }
    bool IsFinishingFrames() const { return _options.finishFrames; }
    void SetFinishFrames(bool finish) { _options.finishFrames = finish; }

    // What the loop does while it waits for the next frame: wait up to the span given and do
    // work that comes in meanwhile (the game runs the coroutines that come back to the main
    // thread, so a chain of waits is not held to one step a frame). Without one it sleeps.
    using IdleWait = std::function<void(std::chrono::nanoseconds)>;
    void SetIdleWait(IdleWait wait) { _idleWait = std::move(wait); }

    // Saves what the last drawn frame shows as PNG. With a window the frame is drawn again
    // first (the presented one can't be read back). False with an error in the log on failure.
    bool SaveScreenshot(const std::string& path);

private:
    bool Init();
    bool CreateRenderer();
    void InstallServices();
    void PollEvents();
    void HandleEvent(const SDL_Event& event);
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    void UpdateScreenSize();
    void LayoutPass();
    void DrawFrame();
    void FinishFrame();
    void Quit();
    void Pace();
    void PaceSteppedClock(bool isSceneWaiting);
    void Wait(std::chrono::nanoseconds span);

    ApplicationOptions _options;
    IdleWait _idleWait;
    std::unique_ptr<IClock> _ownedClock;
    IClock* _clock = nullptr;
    FakeClock* _fakeClock = nullptr;
    bool _realClock = false;
    // The stepped clock the application made for itself from fixedDelta, and what paces it.
    bool _ownsSteppedClock = false;
    RealClock _pacingClock;
    IClock::SteadyTime _pacingGameStart{};
    IClock::SteadyTime _pacingRealStart{};
    bool _initialized = false;
    bool _installedInput = false;
    bool _installedEventSystem = false;
    SubscriptionId _inputSubscription = 0;
    bool _sdlStarted = false;
    bool _running = false;
    bool _quitRequested = false;
    bool _paused = false;
    bool _focused = true;
    int _targetFrameRate = 60;
    std::uint64_t _frames = 0;
    IClock::SteadyTime _nextFrame{};

    SDL_Window* _window = nullptr;
    SDL_Surface* _surface = nullptr;
    std::unique_ptr<Renderer> _renderer;
};

}  // namespace orvia
