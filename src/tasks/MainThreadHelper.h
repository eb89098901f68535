#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <coroutine>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace orvia {

namespace detail {
struct RoutineState;
}

// Refers to one routine started with MainThreadHelper::StartRoutineFromMainThread (and so to a
// DelayCall). Empty when nothing was started. Copyable; main thread only.
class RoutineHandle {
public:
    RoutineHandle() = default;

    // Started, and neither finished nor stopped yet.
    bool IsRunning() const;
    explicit operator bool() const { return _state != nullptr; }

private:
    friend class MainThreadHelper;
    explicit RoutineHandle(std::shared_ptr<detail::RoutineState> state) : _state(std::move(state)) {}
    std::shared_ptr<detail::RoutineState> _state;
};

// The one persistent component that ties the task runtime to the frame loop, on a node named
// "MainThreadHelper" under the persistent root. Init creates it before the first scene loads.
//
// - Runs actions queued with Run from any thread on the main thread, at the start of the next
//   frame (FrameEvents::EarlyUpdate), before ApplicationUpdate is raised; coroutines that come
//   back to the main thread go through the same queue. Then resumes the frame waits (NextFrame,
//   game-time Delay) and raises ApplicationUpdate.
// - Republishes the application's focus, pause, quit, per-frame and GUI signals as static events.
// - Owns DisposeToken, the application-wide cancellation token: cancelled by ResetApp (which
//   installs a fresh one), by the engine's quit notification and when the helper is destroyed.
// - Hosts routines (Task-based coroutines or per-frame callables) that must outlive any scene.
//
// When the registered helper is destroyed the application is closing: the instance reads as none,
// Run drops actions, queued actions and frame waits are dropped (their coroutines destroyed),
// routines are stopped. Init starts a new session (tests do that once per case).
//
// Run, DisposeToken, IsMainThread, GetPersistentDataPath and IsApplicationClosing may be called
// from any thread; everything else from the main thread.
class MainThreadHelper final : public Component {
public:
    // A coroutine routine: started at once with a token that StopRoutineFromMainThread cancels.
    using Routine = std::function<Task<>(std::stop_token)>;
    // A per-frame routine: called once every frame, from the frame after it is started, until it
    // returns false or is stopped.
    using FrameStep = std::function<bool()>;

    // The application's start hook: records the calling thread as the main thread, caches the
    // persistent data folder for worker threads and creates the instance.
    static void Init(std::string persistentDataPath);

    // The registered helper, found or created (see the .cpp); null while the application closes.
    static MainThreadHelper* Instance();

    // Queues `action` for the main thread's next drain (work queued before Init runs at the first
    // frame after it); dropped while the application closes.
    static void Run(std::function<void()> action);
    // Waits up to `span` of real time and runs what is queued meanwhile as it comes, so that a
    // coroutine coming back from a worker goes on at once instead of at the next frame; the
    // application's frame loop waits here for its next frame. Main thread.
    static void RunQueuedFor(std::chrono::nanoseconds span);

    static std::stop_token DisposeToken();
    // Cancels the current DisposeToken and installs a fresh source. Main thread.
    static void ResetApp();

    static bool IsMainThread();
    static std::string GetPersistentDataPath();
    static bool IsApplicationClosing();

    static RoutineHandle StartRoutineFromMainThread(Routine routine);
    static RoutineHandle StartRoutineFromMainThread(FrameStep step);
    // Stops the routine: a coroutine's current (and every later) wait on its token throws
    // OperationCanceledException; a per-frame step is not called again. Nothing for an empty
    // handle or a routine that has already ended.
    static void StopRoutineFromMainThread(const RoutineHandle& routine);

    // Builds a copy of a layout: a new node under `parent` (the current scene's root when null)
    // named `name`, filled by `layout` (the game's layouts are builder functions, not stored
    // templates). Returns the node, or the first T component of it for a component type T.
    template <typename T = Node>
    static T* Create(const std::function<void(Node&)>& layout, std::string name, Node* parent = nullptr) {
        Node* node = CreateNode(layout, std::move(name), parent);
        if constexpr (std::is_same_v<T, Node>) {
            return node;
        } else {
            return node->GetComponent<T>();
        }
    }
    // A new empty node under the current scene's root.
    static Node* CreateEmpty(std::string name);
    // Marks the node's top-level ancestor to survive scene loads.
    static void ToDoNotDestroy(Node* node);

    static Event<bool>& ApplicationFocusChanged();         // has focus
    static Event<bool>& ApplicationPauseStatusChanged();   // paused
    static Event<>& ApplicationQuit();
    static Event<>& ApplicationUpdate();                   // every frame, after the queue drained
    static Event<>& ApplicationOnGui();                    // every immediate-mode GUI pass

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    friend class TaskScheduler;

    // A queued action, or a coroutine on its way back to the main thread.
    struct QueuedAction {
        std::function<void()> action;
        std::coroutine_handle<> coroutine;
    };

    static std::mutex& Mutex();
    static std::condition_variable& QueuedSignal();
    static void PostResume(std::coroutine_handle<> coroutine);
    static void Enqueue(QueuedAction item);
    static void Drop(QueuedAction& item);
    static void DrainQueue();
    static void DropQueue();
    static Node* CreateNode(const std::function<void(Node&)>& layout, std::string name, Node* parent);
    static MainThreadHelper* CreateInstance();
    static void StopAllRoutines();
    static Task<> RunFrameSteps(FrameStep step, std::stop_token token);

    bool IsRegistered() const;
    void OnEarlyUpdate();
    void OnEndOfFrame();

    ScopedSubscription<> _earlyUpdate;
    ScopedSubscription<> _onGui;
    ScopedSubscription<> _endOfFrame;

    static Handle<MainThreadHelper> _instance;
    static std::atomic<std::thread::id> _mainThreadId;
    static std::atomic<bool> _isApplicationClosing;
    static std::stop_source _disposeTokenSource;
    static std::string _persistentDataPath;
    static std::vector<QueuedAction> _mainThreadActions;
    static std::atomic<bool> _hasActions;
    static std::vector<std::shared_ptr<detail::RoutineState>> _routines;
};

}  // namespace orvia
