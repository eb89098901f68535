#pragma once

#include "engine/core/Event.h"
#include "engine/core/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orvia {

// Follows one asynchronous scene load. The scene manager advances it over frames; IsDone turns
// true in the frame the new scene's builder has run, and Completed is raised then.
class SceneLoadOperation {
public:
    explicit SceneLoadOperation(std::string sceneName) : _sceneName(std::move(sceneName)) {}

    const std::string& SceneName() const { return _sceneName; }
    bool IsDone() const { return _done; }
    bool Succeeded() const { return _succeeded; }
    float Progress() const { return _progress; }
    Event<bool> Completed;  // true when the scene was built

private:
    friend class SceneManager;
    std::string _sceneName;
    bool _done = false;
    bool _succeeded = false;
    float _progress = 0.0f;
    int _step = 0;
    // The frame (Time::FrameCount) in which the load was asked for.
    std::uint64_t _requestFrame = 0;
};

// Scenes by name. A scene is a builder that fills a fresh root node; loading a scene destroys
// the previous scene's root with everything below it, except the nodes moved to the persistent
// root (DontDestroyOnLoad). One load runs at a time, spread over frames so that the loading
// indicator keeps animating. Static, main thread only.
class SceneManager {
public:
    using Builder = std::function<void(Node& sceneRoot)>;

    static void Register(std::string name, Builder builder);
    static bool HasScene(std::string_view name);

    // Starts loading; a load requested while another runs replaces the pending one.
    static std::shared_ptr<SceneLoadOperation> LoadSceneAsync(std::string name);
    // Destroys the current scene and builds the named one at once (tests, start-up).
    static bool LoadScene(std::string name);
    // A scene was asked for and is built at the start of the next frame.
    static bool IsLoadPending();

    static const std::string& ActiveSceneName();
    static Node* SceneRoot();
    static Node* PersistentRoot();
    // Called once per frame by the application, before the components' updates.
    static void Advance();
    // One frame's updates in the loop's order: Advance, the early-update event, both roots'
    // updates (persistent first), the post-update event, both roots' late updates, and the
    // late-frame event. The application runs it between its input and its layout pass.
    static void RunFrameUpdates();

    // Frees both roots and forgets the registered scenes (tests, shutdown).
    static void Reset();

    // Raised after a scene has been built, with its name.
    static Event<const std::string&>& SceneLoaded();

private:
    static bool BuildScene(const std::string& name);
};

}  // namespace orvia
