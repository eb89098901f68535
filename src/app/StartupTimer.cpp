#include "app/StartupTimer.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "ui/UIManager.h"

#include <utility>

namespace orvia {

namespace {

constexpr const char* MainSceneName = "Main";

struct State {
    // Measures real time on purpose: this is what the player waits, whatever the game clock does.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    SubscriptionId sceneLoaded = 0;
    SubscriptionId update = 0;
    SubscriptionId switched = 0;
    bool isMainLoaded = false;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void StartupTimer::Start() { Current().start = std::chrono::steady_clock::now(); }

double StartupTimer::ElapsedMilliseconds() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Current().start).count();
}

void StartupTimer::Watch() {
    State& state = Current();
    // Each watch ends itself once its line is written, so nothing runs per frame afterwards.
    state.sceneLoaded = SceneManager::SceneLoaded().Subscribe([](const std::string& name) {
        State& current = Current();
        if (name != MainSceneName) {
            return;
        }
        current.isMainLoaded = true;
        SceneManager::SceneLoaded().Unsubscribe(std::exchange(current.sceneLoaded, 0));
        // The end of the frame in which the scene was built comes right after that frame was
        // presented (a scene built between frames is in the next one), not a frame's wait later.
        current.update = FrameEvents::EndOfFrame().Subscribe([] {
            State& drawn = Current();
            Log::Info("{} {:.0f} ms", MainDrawnLine, ElapsedMilliseconds());
            FrameEvents::EndOfFrame().Unsubscribe(std::exchange(drawn.update, 0));
        });
    });
    state.switched = UIManager::SceneSwitched().Subscribe([] {
        State& current = Current();
        if (current.isMainLoaded && SceneManager::ActiveSceneName() == MainSceneName) {
            Log::Info("{} {:.0f} ms", MainUncoveredLine, ElapsedMilliseconds());
            UIManager::SceneSwitched().Unsubscribe(std::exchange(current.switched, 0));
        }
    });
}

void StartupTimer::Stop() {
    State& state = Current();
    SceneManager::SceneLoaded().Unsubscribe(std::exchange(state.sceneLoaded, 0));
    FrameEvents::EndOfFrame().Unsubscribe(std::exchange(state.update, 0));
    UIManager::SceneSwitched().Unsubscribe(std::exchange(state.switched, 0));
}

}  // namespace orvia
