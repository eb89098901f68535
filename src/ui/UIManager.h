#pragma once

#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <memory>
#include <string>
#include <vector>

namespace orvia {

class ICustomLoadProcess;
class IViewManager;
class ViewScene;

// The switchboard between scenes. OpenScene starts a switch and returns at once; the switch
// empties every view manager's stack, lets the old scene know, loads the new scene and tells it
// that it is open. With a load process (ICustomLoadProcess, the screen transitions) the process
// covers the switch and loads data at the same time as the scene; when either fails, the scene
// that was left is loaded again. Scenes register themselves here as they load (ViewScene), view
// managers once they are ready (ViewManager::Init).
//
// IsTransition is true from OpenScene until the switch has finished; it is the only guard (the
// back action checks it), so a second OpenScene during a switch is not refused. A switch that
// throws ends with IsTransition cleared and without SceneSwitched. Static; main thread only.
class UIManager {
public:
    // Starts switching to the scene `name`, with `loadProcess` or else the default process (when
    // one is set), else the plain flow. The flow continues asynchronously.
    static void OpenScene(std::string name, std::shared_ptr<ICustomLoadProcess> loadProcess = nullptr);
    static void SetDefaultLoadProcess(std::shared_ptr<ICustomLoadProcess> process);
    static const std::shared_ptr<ICustomLoadProcess>& DefaultLoadProcess();

    // The registered scene; null before the first one or after it was destroyed.
    static ViewScene* OpenedScene();
    static bool IsTransition();

    static Event<>& SceneSwitchStarted();
    static Event<>& SceneSwitched();

    // The registered view managers that still exist, in registration order.
    static std::vector<IViewManager*> ViewManagers();

    // --- For the framework ---------------------------------------------------------------
    // Makes `scene` the opened scene: the previous one (when it still exists) hears
    // OnCloseStart, and every view manager gets the scene's camera.
    static void RegisterScene(ViewScene* scene);
    // Managers are never unregistered; one that is destroyed is skipped from then on.
    static void RegisterViewManager(IViewManager* manager);
    // Awaits Reset of every view manager, one after the other, in registration order.
    static Task<> ResetUi();
    // Loads an engine scene over frames; false, logged, when the load failed.
    static Task<bool> LoadSceneAsync(std::string name);

    // Forgets the scene, the managers, the default process and the switch state (tests).
    static void ResetState();

private:
    static Task<> RunDefaultFlow(std::string name);
    static Task<> RunCustomFlow(std::string name, std::shared_ptr<ICustomLoadProcess> loadProcess);
};

}  // namespace orvia
