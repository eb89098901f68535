#include "tasks/MainThreadHelper.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tasks/Awaitables.h"
#include "tasks/FrameScheduler.h"
#include "tasks/TimerQueue.h"

#include <algorithm>

namespace orvia {

namespace detail {

struct RoutineState {
    std::stop_source stop;
    std::atomic<bool> running{true};
    // A coroutine lambda keeps its captures in the lambda object: it lives here for as long as
    // its coroutine runs.
    MainThreadHelper::Routine routine;
};

}  // namespace detail

bool RoutineHandle::IsRunning() const { return _state && _state->running.load(); }

Handle<MainThreadHelper> MainThreadHelper::_instance;
std::atomic<std::thread::id> MainThreadHelper::_mainThreadId{};
std::atomic<bool> MainThreadHelper::_isApplicationClosing{false};
std::stop_source MainThreadHelper::_disposeTokenSource;
std::string MainThreadHelper::_persistentDataPath;
std::vector<MainThreadHelper::QueuedAction> MainThreadHelper::_mainThreadActions;
std::atomic<bool> MainThreadHelper::_hasActions{false};
std::vector<std::shared_ptr<detail::RoutineState>> MainThreadHelper::_routines;

namespace {

constexpr const char* HelperName = "MainThreadHelper";

// Guards the dispose source and the data path, which worker threads read.
std::mutex& SessionMutex() {
    static std::mutex mutex;
    return mutex;
}

// Routines can end on a worker when their coroutine left the main thread.
std::mutex& RoutinesMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

std::mutex& MainThreadHelper::Mutex() {
    static std::mutex mutex;
    return mutex;
}

// Wakes a main thread that waits for queued work between frames.
std::condition_variable& MainThreadHelper::QueuedSignal() {
    static std::condition_variable signal;
    return signal;
}

// --- Session ---------------------------------------------------------------------------------

void MainThreadHelper::Init(std::string persistentDataPath) {
    _mainThreadId.store(std::this_thread::get_id());
    {
        std::lock_guard lock(SessionMutex());
        _persistentDataPath = std::move(persistentDataPath);
        // A new session after a shutdown (tests) starts with a live token.
        if (_disposeTokenSource.stop_requested()) {
            _disposeTokenSource = std::stop_source();
        }
    }
    _isApplicationClosing.store(false);
    Instance();
}

MainThreadHelper* MainThreadHelper::Instance() {
    if (_isApplicationClosing.load()) {
        return nullptr;
    }
    if (MainThreadHelper* instance = _instance.Get()) {
        return instance;
    }
    std::vector<MainThreadHelper*> found;
    SceneManager::SceneRoot()->GetComponentsInChildren<MainThreadHelper>(found);
    SceneManager::PersistentRoot()->GetComponentsInChildren<MainThreadHelper>(found);
    std::erase_if(found, [](MainThreadHelper* helper) { return helper->GetNode()->IsDestroying(); });
    if (found.size() == 1) {
        MainThreadHelper* helper = found.front();
        _instance = helper;
        helper->GetNode()->SetName(HelperName);
        ToDoNotDestroy(helper->GetNode());
        return helper;
    }
    if (found.size() > 1) {
        Log::Error("You have more than one MainThreadHelper in the scene. Sry, i'll kill them...'");
        for (MainThreadHelper* helper : found) {
            Node::Destroy(helper->GetNode());
        }
    }
    return CreateInstance();
}

MainThreadHelper* MainThreadHelper::CreateInstance() {
    Node* node = SceneManager::PersistentRoot()->CreateChild(HelperName);
    auto* helper = node->AddComponent<MainThreadHelper>();
    _instance = helper;
    return helper;
}

bool MainThreadHelper::IsRegistered() const { return _instance.Get() == this; }

bool MainThreadHelper::IsMainThread() { return _mainThreadId.load() == std::this_thread::get_id(); }

bool MainThreadHelper::IsApplicationClosing() { return _isApplicationClosing.load(); }

std::string MainThreadHelper::GetPersistentDataPath() {
    std::lock_guard lock(SessionMutex());
    return _persistentDataPath;
}

std::stop_token MainThreadHelper::DisposeToken() {
    std::lock_guard lock(SessionMutex());
    return _disposeTokenSource.get_token();
}

void MainThreadHelper::ResetApp() {
    std::stop_source old;
    {
        std::lock_guard lock(SessionMutex());
        old = std::exchange(_disposeTokenSource, std::stop_source());
    }
    // Cancelled outside the lock: its callbacks may read DisposeToken (the fresh one).
    old.request_stop();
}

// --- Main-thread queue -----------------------------------------------------------------------

void MainThreadHelper::Run(std::function<void()> action) {
    if (action) {
        Enqueue(QueuedAction{std::move(action), {}});
    }
}

void MainThreadHelper::PostResume(std::coroutine_handle<> coroutine) { Enqueue(QueuedAction{{}, coroutine}); }

void MainThreadHelper::Enqueue(QueuedAction item) {
    {
        std::lock_guard lock(Mutex());
        // Checked under the lock: the closing helper sets the flag before it empties the queue,
        // so nothing can slip in after the queue was dropped.
        if (!_isApplicationClosing.load()) {
            _mainThreadActions.push_back(std::move(item));
            _hasActions.store(true, std::memory_order_release);
            QueuedSignal().notify_one();
            return;
        }
    }
    Drop(item);
}

void MainThreadHelper::RunQueuedFor(std::chrono::nanoseconds span) {
    const auto deadline = std::chrono::steady_clock::now() + span;
    for (;;) {
        {
            // Before Init, and once the application closes, queued work waits for the frame as
            // it always did; the wait still lasts the whole span.
            std::unique_lock lock(Mutex());
            const bool hasWork = QueuedSignal().wait_until(lock, deadline, [] {
                return _hasActions.load(std::memory_order_acquire) && !_isApplicationClosing.load() &&
                       _instance.Get() != nullptr;
            });
            if (!hasWork) {
                return;
            }
        }
        DrainQueue();
    }
}

void MainThreadHelper::Drop(QueuedAction& item) {
    // A coroutine that will never come back to the main thread is destroyed, so its locals are
    // released and whoever awaits it learns that its work was abandoned.
    if (item.coroutine) {
        std::exchange(item.coroutine, nullptr).destroy();
    }
    item.action = nullptr;
}

// Actions run in the order they were queued, and an action queued while the queue drains (by
// an action, or by another thread meanwhile) runs in the same drain. Unlike a drain that holds
// the lock for its whole length, the lock is held only to take what is queued: every action
// runs unlocked. So an action may queue more work, or wait for a worker that is itself queuing,
// without deadlocking, and a worker's Run never waits for the main thread's actions to finish.
// A failing action is logged and the ones after it still run.
void MainThreadHelper::DrainQueue() {
    if (!_hasActions.load(std::memory_order_acquire)) {
        return;
    }
    static bool draining = false;
    if (draining) {
        return;
    }
    draining = true;
    // Swapped with the queue, so both vectors keep their capacity and a steady frame allocates
    // nothing.
    static std::vector<QueuedAction> batch;
    for (;;) {
        {
            std::lock_guard lock(Mutex());
            if (_mainThreadActions.empty()) {
                _hasActions.store(false, std::memory_order_release);
                break;
            }
            batch.swap(_mainThreadActions);
        }
        for (QueuedAction& item : batch) {
            if (_isApplicationClosing.load()) {
                Drop(item);
                continue;
            }
            if (item.coroutine) {
                std::exchange(item.coroutine, nullptr).resume();
                continue;
            }
            try {
                item.action();
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }
        batch.clear();
    }
    draining = false;
}

void MainThreadHelper::DropQueue() {
    std::vector<QueuedAction> dropped;
    {
        std::lock_guard lock(Mutex());
        dropped.swap(_mainThreadActions);
        _hasActions.store(false, std::memory_order_release);
    }
    for (QueuedAction& item : dropped) {
        Drop(item);
    }
}

// --- Frame hooks -----------------------------------------------------------------------------

void MainThreadHelper::OnEarlyUpdate() {
    if (!IsRegistered()) {
        return;
    }
    FrameScheduler::BeginFrame(Time::GameTime());
    // Deadlines first, so that a main-thread wait whose time has come resumes in this drain even
    // if the timer thread has not woken yet.
    TimerQueue::ProcessDue();
    DrainQueue();
    // An action may have destroyed the helper; from here on only static state is touched.
    if (_isApplicationClosing.load()) {
        return;
    }
    FrameScheduler::ResumeNextFrame();
    FrameScheduler::ResumeGameTime();
    if (_isApplicationClosing.load()) {
        return;
    }
    ApplicationUpdate().Invoke();
}

void MainThreadHelper::OnEndOfFrame() {
    if (IsRegistered()) {
        FrameScheduler::ResumeEndOfFrame();
    }
}

void MainThreadHelper::OnEnable() {
    MainThreadHelper* registered = _instance.Get();
    if (registered && registered != this) {
        Node::Destroy(GetNode());
        return;
    }
    _earlyUpdate = ScopedSubscription<>(FrameEvents::EarlyUpdate(), [this] { OnEarlyUpdate(); });
    _onGui = ScopedSubscription<>(FrameEvents::OnGui(), [this] {
        if (IsRegistered()) {
            ApplicationOnGui().Invoke();
        }
    });
    _endOfFrame = ScopedSubscription<>(FrameEvents::EndOfFrame(), [this] { OnEndOfFrame(); });
}

void MainThreadHelper::OnDisable() {
    _earlyUpdate.Reset();
    _onGui.Reset();
    _endOfFrame.Reset();
}

void MainThreadHelper::OnDestroy() {
    if (!IsRegistered()) {
        return;
    }
    _isApplicationClosing.store(true);
    ApplicationQuit().Invoke();
    std::stop_source dispose;
    {
        std::lock_guard lock(SessionMutex());
        dispose = _disposeTokenSource;
    }
    dispose.request_stop();
    StopAllRoutines();
    FrameScheduler::DropAll();
    DropQueue();
    _instance.Reset();
}

void MainThreadHelper::OnApplicationFocus(bool hasFocus) {
    if (IsRegistered()) {
        ApplicationFocusChanged().Invoke(hasFocus);
    }
}

void MainThreadHelper::OnApplicationPause(bool paused) {
    if (IsRegistered()) {
        ApplicationPauseStatusChanged().Invoke(paused);
    }
}

void MainThreadHelper::OnApplicationQuit() {
    if (!IsRegistered()) {
        return;
    }
    std::stop_source dispose;
    {
        std::lock_guard lock(SessionMutex());
        dispose = _disposeTokenSource;
    }
    dispose.request_stop();
}

// --- Routines --------------------------------------------------------------------------------

RoutineHandle MainThreadHelper::StartRoutineFromMainThread(Routine routine) {
    if (!routine || !Instance()) {
        return {};
    }
    auto state = std::make_shared<detail::RoutineState>();
    state->routine = std::move(routine);
    {
        std::lock_guard lock(RoutinesMutex());
        _routines.push_back(state);
    }
    Task<> task;
    try {
        task = state->routine(state->stop.get_token());
    } catch (...) {
        task = Task<>::FromException(std::current_exception());
    }
    const auto& taskState = detail::TaskAccess::State(task);
    if (!taskState) {
        task = Task<>::CompletedTask();
    }
    detail::TaskAccess::State(task)->MarkObserved();
    detail::TaskAccess::State(task)->AddCallback([state](detail::TaskStateBase& finished) {
        state->running.store(false);
        {
            std::lock_guard lock(RoutinesMutex());
            std::erase(_routines, state);
        }
        if (finished.Status() == TaskStatus::Faulted) {
            Log::Exception(finished.ObserveError());
        }
    });
    return RoutineHandle(state);
}

RoutineHandle MainThreadHelper::StartRoutineFromMainThread(FrameStep step) {
    if (!step) {
        return {};
    }
    return StartRoutineFromMainThread(Routine([step = std::move(step)](std::stop_token token) {
        return RunFrameSteps(step, std::move(token));
    }));
}

Task<> MainThreadHelper::RunFrameSteps(FrameStep step, std::stop_token token) {
    for (;;) {
        co_await NextFrame(token);
        if (!step()) {
            co_return;
        }
    }
}

void MainThreadHelper::StopRoutineFromMainThread(const RoutineHandle& routine) {
    if (!routine._state) {
        return;
    }
    routine._state->running.store(false);
    routine._state->stop.request_stop();
}

void MainThreadHelper::StopAllRoutines() {
    std::vector<std::shared_ptr<detail::RoutineState>> routines;
    {
        std::lock_guard lock(RoutinesMutex());
        routines = _routines;
    }
    for (auto& routine : routines) {
        routine->running.store(false);
        routine->stop.request_stop();
    }
}

// --- Objects ---------------------------------------------------------------------------------

Node* MainThreadHelper::CreateNode(const std::function<void(Node&)>& layout, std::string name, Node* parent) {
    Node* target = parent ? parent : SceneManager::SceneRoot();
    Node* node = target->CreateChild(std::move(name));
    if (layout) {
        layout(*node);
    }
    return node;
}

Node* MainThreadHelper::CreateEmpty(std::string name) { return SceneManager::SceneRoot()->CreateChild(std::move(name)); }

void MainThreadHelper::ToDoNotDestroy(Node* node) { Node::DontDestroyOnLoad(node); }

// --- Events ----------------------------------------------------------------------------------

Event<bool>& MainThreadHelper::ApplicationFocusChanged() {
    static Event<bool> event;
    return event;
}

Event<bool>& MainThreadHelper::ApplicationPauseStatusChanged() {
    static Event<bool> event;
    return event;
}

Event<>& MainThreadHelper::ApplicationQuit() {
    static Event<> event;
    return event;
}

Event<>& MainThreadHelper::ApplicationUpdate() {
    static Event<> event;
    return event;
}

Event<>& MainThreadHelper::ApplicationOnGui() {
    static Event<> event;
    return event;
}

}  // namespace orvia
