#include "engine/runtime/Application.h"

#include "engine/audio/Audio.h"
#include "engine/render/Canvas.h"
#include "engine/input/EventSystem.h"
#include "engine/render/FontCache.h"
#include "engine/core/FrameEvents.h"
#include "engine/input/Input.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "engine/render/Renderer.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdlib>

namespace orvia {

namespace {
Application* g_instance = nullptr;
}  // namespace

Application* Application::Instance() { return g_instance; }

Event<const SDL_Event&>& Application::SdlEvent() {
    static Event<const SDL_Event&> event;
    return event;
}

Application::Application(ApplicationOptions options) : _options(std::move(options)) {
    if (g_instance) {
        Log::Error("[Application] Only one application may run at a time");
        return;
    }
    g_instance = this;
    _targetFrameRate = _options.targetFrameRate > 0 ? _options.targetFrameRate : 60;
    if (_options.clock) {
        _clock = _options.clock;
    } else if (_options.fixedDelta.count() > 0) {
        auto stepped = std::make_unique<FakeClock>();
        // Dates the game keeps (countdowns, notifications) must be today's, not a test's fixed day.
        stepped->AdvanceWall(std::chrono::duration_cast<std::chrono::nanoseconds>(_pacingClock.WallNow() -
                                                                                  stepped->WallNow()));
        _ownedClock = std::move(stepped);
        _clock = _ownedClock.get();
        _ownsSteppedClock = true;
    } else {
        _ownedClock = std::make_unique<RealClock>();
        _clock = _ownedClock.get();
    }
    _fakeClock = dynamic_cast<FakeClock*>(_clock);
    _realClock = dynamic_cast<RealClock*>(_clock) != nullptr;
    Time::SetClock(_clock);
    if (!_options.dataDir.empty()) {
        Paths::SetDataDir(_options.dataDir);
    }
    _initialized = Init();
    _running = _initialized;
}

Application::~Application() {
    if (g_instance != this) {
        return;
    }
    SdlEvent().Unsubscribe(_inputSubscription);
    // What this application installed goes with it, so the next one (the next test) starts clean.
    if (_installedEventSystem) {
        EventSystem::Uninstall();
        EventSystem::Reset();
    }
    if (_installedInput) {
        Input::Uninstall();
        Input::Reset();
    }
    // Fonts and textures go while TTF and the renderer still exist; nodes that still hold
    // textures find them invalid afterwards and do not free them twice.
    FontCache::Clear();
    _renderer.reset();
    if (_surface) {
        SDL_FreeSurface(_surface);
        _surface = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    if (_sdlStarted) {
        Audio::Shutdown();
        TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
    Time::SetClock(nullptr);
    g_instance = nullptr;
}

bool Application::Init() {
    if (_options.headless && !std::getenv("SDL_VIDEODRIVER")) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    }
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The mouse is finger 0 on the desktop; Input tells real touches from synthesised ones.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        Log::Error("[Application] SDL could not start: {}", SDL_GetError());
        return false;
    }
    _sdlStarted = true;
    const int imageFlags = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(imageFlags) & imageFlags) != imageFlags) {
        Log::Warning("[Application] Image decoders missing: {}", IMG_GetError());
    }
    if (TTF_Init() != 0) {
        Log::Error("[Application] SDL_ttf could not start: {}", TTF_GetError());
        return false;
    }
    // No audio device is no reason to stop: Audio falls back to silence by itself.
    Audio::Init();
    if (!CreateRenderer()) {
        return false;
    }
    UpdateScreenSize();
    InstallServices();
    Log::Info("[Application] {} renderer, {}x{}{}", _renderer->DriverName(), Screen::Width(), Screen::Height(),
              _options.headless ? " (headless)" : "");
    return true;
}

void Application::InstallServices() {
    // The engine's per-frame services: tweens step on PostUpdate, the event system routes the
    // touches Input collects from the polled events.
    TweenManager::Install();
    if (!Input::IsInstalled()) {
        Input::Install();
        _installedInput = true;
    }
    if (!EventSystem::IsInstalled()) {
        EventSystem::Install();
        _installedEventSystem = true;
    }
    _inputSubscription = SdlEvent().Subscribe([](const SDL_Event& event) { Input::HandleSdlEvent(event); });
}

bool Application::CreateRenderer() {
    const int width = std::max(1, _options.windowWidth);
    const int height = std::max(1, _options.windowHeight);
    SDL_Renderer* renderer = nullptr;
    if (_options.headless) {
        _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!_surface) {
            Log::Error("[Application] Can't create the offscreen surface: {}", SDL_GetError());
            return false;
        }
        renderer = SDL_CreateSoftwareRenderer(_surface);
    } else {
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (_options.resizable) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        _window = SDL_CreateWindow(_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
        if (!_window) {
            Log::Error("[Application] Can't open a window: {}", SDL_GetError());
            return false;
        }
        renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_ACCELERATED);
        if (!renderer) {
            Log::Warning("[Application] No accelerated renderer ({}); drawing in software", SDL_GetError());
            renderer = SDL_CreateRenderer(_window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!renderer) {
        Log::Error("[Application] Can't create a renderer: {}", SDL_GetError());
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    _renderer = std::make_unique<Renderer>(renderer);
    return true;
}

SDL_Renderer* Application::SdlRenderer() const { return _renderer ? _renderer->SdlRenderer() : nullptr; }

void Application::UpdateScreenSize() {
    int width = _options.windowWidth;
    int height = _options.windowHeight;
    if (_surface) {
        width = _surface->w;
        height = _surface->h;
    } else if (_renderer) {
        SDL_GetRendererOutputSize(_renderer->SdlRenderer(), &width, &height);
    }
    Screen::SetSize(width, height);
    // Desktop SDL knows no safe area: the whole window is safe unless a test asks otherwise.
    Rect safe{0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height)};
    if (const auto& insets = _options.safeAreaInsets) {
        safe = Rect{static_cast<float>(insets->left), static_cast<float>(insets->bottom),
                    static_cast<float>(std::max(0, width - insets->left - insets->right)),
                    static_cast<float>(std::max(0, height - insets->top - insets->bottom))};
    }
    Screen::SetSafeArea(safe);
    if (_window) {
        float dpi = 0.0f;
        const int display = SDL_GetWindowDisplayIndex(_window);
        if (display >= 0 && SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0.0f) {
            Screen::SetDpi(dpi);
        }
    }
}

int Application::Run() {
    if (!_initialized) {
        return 1;
    }
    while (Step()) {
    }
    return 0;
}

bool Application::Step() {
    if (!_running) {
        return false;
    }
    if (_fakeClock && _options.fixedDelta.count() > 0) {
        _fakeClock->Advance(_options.fixedDelta);
    }
    Time::BeginFrame();
    PollEvents();
    if (_quitRequested) {
        Quit();
        return false;
    }
    FrameEvents::Input().Invoke();
    SceneManager::RunFrameUpdates();
    LayoutPass();
    DrawFrame();
    FrameEvents::OnGui().Invoke();
    FrameEvents::EndOfGui().Invoke();
    if (_options.finishFrames) {
        FinishFrame();
    }
    _renderer->Present();
    FrameEvents::EndOfFrame().Invoke();
    Node::FlushDestroyed();
    ++_frames;
    if (_options.frameLimit > 0 && _frames >= _options.frameLimit) {
        RequestQuit();
    }
    Pace();
    return true;
}

void Application::PollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SdlEvent().Invoke(event);
        HandleEvent(event);
    }
}

void Application::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            _quitRequested = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            SetPaused(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            SetPaused(false);
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: SetFocused(true); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: SetFocused(false); break;
                case SDL_WINDOWEVENT_MINIMIZED: SetPaused(true); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: SetPaused(false); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: UpdateScreenSize(); break;
                default: break;
            }
            break;
        default:
            break;
    }
}

void Application::SetFocused(bool focused) {
    if (_focused == focused) {
        return;
    }
    _focused = focused;
    SceneManager::PersistentRoot()->BroadcastFocus(focused);
    SceneManager::SceneRoot()->BroadcastFocus(focused);
}

void Application::SetPaused(bool paused) {
    if (_paused == paused) {
        return;
    }
    _paused = paused;
    Time::SetPaused(paused);
    SceneManager::PersistentRoot()->BroadcastPause(paused);
    SceneManager::SceneRoot()->BroadcastPause(paused);
    Audio::OnApplicationPause(paused);
    if (paused) {
        // The process may be killed in the background without another word.
        PreferenceStore::OnPause();
    }
}

void Application::LayoutPass() {
    Canvas::RefreshAll();
    LayoutRebuilder::RunLayoutPass();
}

void Application::DrawFrame() { _renderer->Render(); }

void Application::FinishFrame() {
    // Reading a pixel makes the renderer run every command it queued and wait for the result.
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(_renderer->SdlRenderer(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof(pixel));
}

void Application::Quit() {
    _running = false;
    _quitRequested = false;
    if (!_options.exitScreenshot.empty()) {
        SaveScreenshot(_options.exitScreenshot);
    }
    SceneManager::PersistentRoot()->BroadcastQuit();
    SceneManager::SceneRoot()->BroadcastQuit();
    PreferenceStore::OnQuit();
    Log::Info("[Application] Quit after {} frames", _frames);
}

bool Application::SaveScreenshot(const std::string& path) {
    if (!_renderer) {
        return false;
    }
    SDL_Renderer* renderer = _renderer->SdlRenderer();
    if (_surface) {
        SDL_RenderFlush(renderer);
        if (IMG_SavePNG(_surface, path.c_str()) != 0) {
            Log::Error("[Application] Can't save the screenshot {}: {}", path, IMG_GetError());
            return false;
        }
        return true;
    }
    // What a window presented is gone; draw the frame once more and read it before presenting.
    LayoutPass();
    DrawFrame();
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        return false;
    }
    bool saved = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) == 0;
    if (saved) {
        saved = IMG_SavePNG(shot, path.c_str()) == 0;
    }
    if (!saved) {
        Log::Error("[Application] Can't save the screenshot {}: {}", path, SDL_GetError());
    }
    SDL_FreeSurface(shot);
    _renderer->Present();
    return saved;
}

void Application::Pace() {
    // A scene asked for during this frame is built at the start of the next one, behind whatever
    // covers the switch. That frame begins at once instead of at its time: the player would only
    // wait longer under the cover. The rhythm is kept, so the frame after it waits for its time
    // as usual.
    const bool isSceneWaiting = SceneManager::IsLoadPending();
    if (_ownsSteppedClock) {
        PaceSteppedClock(isSceneWaiting);
        return;
    }
    if (!_realClock) {
        return;
    }
    // A minimised game needs no 60 frames a second.
    const int fps = _paused ? std::min(_targetFrameRate, 10) : _targetFrameRate;
    const auto period = std::chrono::duration_cast<IClock::SteadyTime::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = _clock->SteadyNow();
    if (_nextFrame == IClock::SteadyTime{} || now > _nextFrame + period) {
        // First frame, or a long stall: start the rhythm afresh instead of racing to catch up.
        _nextFrame = now + period;
        return;
    }
    if (now < _nextFrame && !isSceneWaiting) {
        Wait(std::chrono::duration_cast<std::chrono::nanoseconds>(_nextFrame - now));
    }
    _nextFrame += period;
}

void Application::Wait(std::chrono::nanoseconds span) {
    if (_idleWait) {
        _idleWait(span);
        return;
    }
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(span);
    if (wait.count() > 0) {
        SDL_Delay(static_cast<Uint32>(wait.count()));
    }
}

void Application::PaceSteppedClock(bool isSceneWaiting) {
    if (!_options.paceToRealTime) {
        return;
    }
    const auto game = _clock->SteadyNow();
    const auto real = _pacingClock.SteadyNow();
    const auto ahead = (game - _pacingGameStart) - (real - _pacingRealStart);
    if (_pacingRealStart == IClock::SteadyTime{} || ahead < -_options.fixedDelta) {
        // The first frame, or frames slower than the step: game time simply falls behind from
        // here instead of racing through a burst of frames to catch up.
        _pacingGameStart = game;
        _pacingRealStart = real;
        return;
    }
    if (ahead.count() > 0 && !isSceneWaiting) {
        Wait(std::chrono::duration_cast<std::chrono::nanoseconds>(ahead));
    }
}

}  // namespace orvia
