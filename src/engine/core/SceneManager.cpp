#include "engine/core/SceneManager.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <map>

namespace orvia {

namespace {

struct SceneState {
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::unique_ptr<Node> sceneRoot;
    std::unique_ptr<Node> persistentRoot;
    std::string activeName;
    std::shared_ptr<SceneLoadOperation> pending;
};

SceneState& State() {
    static SceneState state;
    return state;
}

std::unique_ptr<Node> MakeRoot(std::string name) {
    auto root = std::make_unique<Node>(std::move(name));
    root->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    root->SetSizeDelta({0.0f, 0.0f});
    root->MarkAsSceneRoot();
    return root;
}

}  // namespace

void SceneManager::Register(std::string name, Builder builder) {
    State().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(std::string_view name) {
    return State().builders.find(name) != State().builders.end();
}

Node* SceneManager::SceneRoot() {
    auto& state = State();
    if (!state.sceneRoot) {
        state.sceneRoot = MakeRoot("Scene");
    }
    return state.sceneRoot.get();
}

Node* SceneManager::PersistentRoot() {
    auto& state = State();
    if (!state.persistentRoot) {
        state.persistentRoot = MakeRoot("DontDestroyOnLoad");
    }
    return state.persistentRoot.get();
}

const std::string& SceneManager::ActiveSceneName() { return State().activeName; }

Event<const std::string&>& SceneManager::SceneLoaded() {
    static Event<const std::string&> event;
    return event;
}

bool SceneManager::BuildScene(const std::string& name) {
    auto& state = State();
    auto it = state.builders.find(name);
    if (it == state.builders.end()) {
        Log::Error("[Scenes] Scene '{}' is not registered", name);
        return false;
    }
    // The old scene goes first, so that its components' OnDestroy runs before the new scene's
    // Awake, as a single-scene load does.
    state.sceneRoot.reset();
    Node::FlushDestroyed();
    state.activeName = name;
    Node* root = SceneRoot();
    it->second(*root);
    SceneLoaded().Invoke(name);
    return true;
}

bool SceneManager::LoadScene(std::string name) {
    State().pending.reset();
    return BuildScene(name);
}

bool SceneManager::IsLoadPending() { return State().pending != nullptr; }

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(std::string name) {
    auto& state = State();
    if (state.pending && !state.pending->IsDone()) {
        state.pending->_done = true;
        state.pending->Completed.Invoke(false);
    }
    state.pending = std::make_shared<SceneLoadOperation>(std::move(name));
    state.pending->_requestFrame = Time::FrameCount();
    if (!HasScene(state.pending->SceneName())) {
        Log::Error("[Scenes] Scene '{}' is not registered", state.pending->SceneName());
        auto failed = std::move(state.pending);
        failed->_done = true;
        failed->_progress = 1.0f;
        failed->Completed.Invoke(false);
        return failed;
    }
    return state.pending;
}

void SceneManager::RunFrameUpdates() {
    Advance();
    FrameEvents::EarlyUpdate().Invoke();
    PersistentRoot()->RunUpdate();
    SceneRoot()->RunUpdate();
    FrameEvents::PostUpdate().Invoke();
    PersistentRoot()->RunLateUpdate();
    SceneRoot()->RunLateUpdate();
    FrameEvents::LateFrame().Invoke();
}

void SceneManager::Advance() {
    auto& state = State();
    if (!state.pending) {
        return;
    }
    // The scene switches in the first frame after the one the load was asked for, and the
    // operation completes then. A load asked for during a frame's updates (a coroutine going on
    // after a fade) or between frames is built at the next frame's start; one asked for before
    // this frame's advance (an input handler) waits for the next frame.
    auto operation = state.pending;
    if (operation->_step == 0 && operation->_requestFrame == Time::FrameCount()) {
        operation->_step = 1;
        operation->_progress = 0.5f;
        return;
    }
    state.pending.reset();
    operation->_succeeded = BuildScene(operation->SceneName());
    operation->_progress = 1.0f;
    operation->_done = true;
    operation->Completed.Invoke(operation->_succeeded);
}

void SceneManager::Reset() {
    auto& state = State();
    state.pending.reset();
    state.sceneRoot.reset();
    state.persistentRoot.reset();
    Node::FlushDestroyed();
    state.builders.clear();
    state.activeName.clear();
}

}  // namespace orvia
