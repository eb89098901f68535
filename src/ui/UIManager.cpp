/*
 * Drives a scene switch as a coroutine and holds the state behind it: the opened scene, the view
 * managers, the default load process and the transition flag. OpenScene raises the flag and picks
 * one of two flows. The flow resets the managers, tells the old scene that it is closing, awaits
 * the load and calls Opened on whichever scene RegisterScene has stored by then. Scenes are looked
 * up again after a wait, since the handle reads as null once its scene is destroyed.
 */
#include "ui/UIManager.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/SceneManager.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "ui/ICustomLoadProcess.h"
#include "ui/IViewManager.h"
#include "ui/ViewScene.h"

#include <exception>
#include <utility>

namespace orvia {

namespace {

struct RegisteredManager {
    IViewManager* manager = nullptr;
    // Set when the manager is a component: it is skipped once its node is gone.
    Handle<Component> life;
    bool isComponent = false;

    // Reads as (!isComponent || life) ? manager : nullptr. A manager that is not a component has
    // no life to check and is returned as it is, so it must stay alive for as long as it is
    // registered.
    IViewManager* Get() const { return !isComponent || life ? manager : nullptr; }
};

struct State {
    std::vector<RegisteredManager> viewManagers;
    std::shared_ptr<ICustomLoadProcess> defaultProcess;
    Handle<ViewScene> openedScene;
    bool isTransition = false;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

void UIManager::OpenScene(std::string name, std::shared_ptr<ICustomLoadProcess> loadProcess) {
    State& state = Current();
    if (!loadProcess) {
        loadProcess = state.defaultProcess;
    }
    // Set before the event and the flow, so a SceneSwitchStarted handler already sees IsTransition
    // as true.
    state.isTransition = true;
    SceneSwitchStarted().Invoke();
    if (loadProcess) {
        TasksUtils::AvoidUnobserved(RunCustomFlow(std::move(name), std::move(loadProcess)));
    } else {
        TasksUtils::AvoidUnobserved(RunDefaultFlow(std::move(name)));
    }
}

void UIManager::SetDefaultLoadProcess(std::shared_ptr<ICustomLoadProcess> process) {
    Current().defaultProcess = std::move(process);
}

const std::shared_ptr<ICustomLoadProcess>& UIManager::DefaultLoadProcess() { return Current().defaultProcess; }

ViewScene* UIManager::OpenedScene() { return Current().openedScene.Get(); }

bool UIManager::IsTransition() { return Current().isTransition; }

Event<>& UIManager::SceneSwitchStarted() {
    static Event<> event;
    return event;
}

Event<>& UIManager::SceneSwitched() {
    static Event<> event;
    return event;
}

std::vector<IViewManager*> UIManager::ViewManagers() {
    std::vector<IViewManager*> managers;
    for (const RegisteredManager& entry : Current().viewManagers) {
        if (IViewManager* manager = entry.Get()) {
            managers.push_back(manager);
        }
    }
    return managers;
}

void UIManager::RegisterScene(ViewScene* scene) {
    State& state = Current();
    if (ViewScene* previous = state.openedScene.Get(); previous && previous != scene) {
        previous->CloseStart();
    }
    // Stored before the managers are told, so OpenedScene already returns the new scene inside
    // OnSceneSwitched. A null scene is accepted and gives the managers a null camera.
    state.openedScene = scene;
    orvia::Camera* camera = scene ? scene->Camera() : nullptr;
    // Walks a copy of the list, so a manager that registers another one from OnSceneSwitched does
    // not disturb the loop.
    for (IViewManager* manager : ViewManagers()) {
        manager->OnSceneSwitched(camera);
    }
}

void UIManager::RegisterViewManager(IViewManager* manager) {
    if (!manager) {
        return;
    }
    RegisteredManager entry;
    entry.manager = manager;
    // The cast finds out at run time whether the manager is also a component, whose lifetime a
    // handle can follow.
    if (auto* component = dynamic_cast<Component*>(manager)) {
        entry.life = component;
        entry.isComponent = true;
    }
    Current().viewManagers.push_back(std::move(entry));
}

Task<> UIManager::ResetUi() {
    // A manager registered while an earlier one resets is reset too; the list only grows.
    for (std::size_t i = 0; i < Current().viewManagers.size(); ++i) {
        // The entry is fetched by index from Current() in each round: a registration during the
        // await may reallocate the vector, which would leave an iterator or a reference dangling.
        if (IViewManager* manager = Current().viewManagers[i].Get()) {
            co_await manager->Reset();
        }
    }
}

Task<bool> UIManager::LoadSceneAsync(std::string name) {
    try {
        co_await SwitchToMainThread();
        // The wait's lambda holds its own shared_ptr to this operation, so the object outlives the
        // polling.
        std::shared_ptr<SceneLoadOperation> operation = SceneManager::LoadSceneAsync(name);
        // Made outside the co_await: GCC 12 destroys the temporaries of a co_await expression twice.
        Task<> loaded = WaitUntil([operation] { return operation->IsDone(); });
        co_await loaded;
        if (!operation->Succeeded()) {
            Log::Error("[UIManager] Scene {0} could not be loaded", name);
            co_return false;
        }
        co_return true;
    } catch (const OperationCanceledException&) {
        // Quitting while a scene loads abandons the load; nothing failed.
        Log::Info("[UIManager] Loading scene {0} stopped", name);
    } catch (const std::exception& error) {
        Log::Error("[UIManager] Loading scene {0} failed: {1}", name, error.what());
    }
    co_return false;
}

Task<> UIManager::RunDefaultFlow(std::string name) {
    try {
        co_await SwitchToMainThread();
        co_await ResetUi();
        if (ViewScene* leaving = OpenedScene()) {
            leaving->CloseStart();
        }
        co_await LoadSceneAsync(name);
        if (ViewScene* opened = OpenedScene()) {
            opened->Opened();
        }
        // Cleared before SceneSwitched, so a handler that opens the next scene sets the flag again
        // and it is not overwritten here.
        Current().isTransition = false;
        SceneSwitched().Invoke();
    } catch (const OperationCanceledException&) {
        Current().isTransition = false;
        Log::Info("[UIManager] Switching to scene {0} stopped", name);
    } catch (const std::exception& error) {
        // Cleared so that the back action keeps working after a broken switch.
        Current().isTransition = false;
        Log::Error("[UIManager] Switching to scene {0} failed: {1}", name, error.what());
    }
}

Task<> UIManager::RunCustomFlow(std::string name, std::shared_ptr<ICustomLoadProcess> loadProcess) {
    try {
        co_await SwitchToMainThread();
        co_await ResetUi();
        // Copied before anything loads, because the active scene's name may differ afterwards and
        // the fallback below needs the old one.
        const std::string leftScene = SceneManager::ActiveSceneName();
        if (ViewScene* leaving = OpenedScene()) {
            leaving->CloseStart();
        }
        co_await loadProcess->StartLoad();
        // Looked up a second time because the scene may have been destroyed while StartLoad was
        // awaited.
        if (ViewScene* leaving = OpenedScene()) {
            leaving->CloseComplete();
        }
        // The scene loads while the process does its own loading.
        Task<bool> sceneLoad = LoadSceneAsync(name);
        Task<bool> process = loadProcess->LoadProcess();
        const bool sceneLoaded = co_await sceneLoad;
        // Both results are collected before either is judged, so the fallback load starts only
        // after both tasks have ended. With the scene loaded (true) but the process failed
        // (false), the scene that was left is still loaded again.
        const bool processSucceeded = co_await process;
        if (!sceneLoaded || !processSucceeded) {
            co_await LoadSceneAsync(leftScene);
        }
        co_await EndOfFrame();
        // After a fallback this hands over whichever scene is registered by then; the pointer can
        // be null when there is none.
        co_await loadProcess->LoadComplete(OpenedScene());
        if (ViewScene* opened = OpenedScene()) {
            opened->Opened();
        }
        Current().isTransition = false;
        SceneSwitched().Invoke();
    } catch (...) {
        // The flow ends with its exception (logged by AvoidUnobserved); the flag is cleared so
        // that the back action keeps working.
        Current().isTransition = false;
        throw;
    }
}

// Subscribers of SceneSwitchStarted and SceneSwitched are kept, since those events live outside
// State.
void UIManager::ResetState() {
    State& state = Current();
    state.viewManagers.clear();
    state.defaultProcess.reset();
    state.openedScene.Reset();
    state.isTransition = false;
}

}  // namespace orvia
