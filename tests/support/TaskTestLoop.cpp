/*
 * Steps the engine's frame phases by hand on a single thread. Frame moves the fake clock and then
 * runs RunFrame, whereas Settle calls RunFrame directly, so game time stands still while other
 * threads catch up. The constructor and destructor bracket this with global engine state: scenes,
 * frame clock, helper, timer queue and thread pool.
 */
#include "support/TaskTestLoop.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace orvia::test {

TaskTestLoop::TaskTestLoop(Start start) {
    SceneManager::Reset();
    Time::SetClock(&_clock);
    if (start == Start::WithHelper) {
        MainThreadHelper::Init(DataPath());
    }
}

TaskTestLoop::~TaskTestLoop() {
    // Freeing the persistent root destroys the helper: the application closes.
    SceneManager::Reset();
    TimerQueue::Shutdown();
    ThreadPool::Shutdown();
    // Comes last because _clock is a member and dies right after this body, so the frame clock
    // must let go of it here.
    Time::SetClock(nullptr);
}

const std::string& TaskTestLoop::DataPath() {
    static const std::string path = "/tmp/orvia-task-tests";
    return path;
}

void TaskTestLoop::RunFrame() {
    Time::BeginFrame();
    SceneManager::RunFrameUpdates();
    FrameEvents::OnGui().Invoke();
    FrameEvents::EndOfFrame().Invoke();
    Node::FlushDestroyed();
    ++_frames;
}

void TaskTestLoop::Frame() {
    _clock.Advance(FrameDelta);
    RunFrame();
}

void TaskTestLoop::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        Frame();
    }
}

void TaskTestLoop::RunFor(std::chrono::nanoseconds span) {
    const auto until = _clock.SteadyNow() + span;
    // Rounds up to whole frames: 50 ms takes 3 frames (50,000,001 ns), 51 ms takes 4, and a zero
    // span runs none.
    while (_clock.SteadyNow() < until) {
        Frame();
    }
}

bool TaskTestLoop::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        Frame();
    }
    // One more check, so that a condition met by the last frame still counts.
    return done();
}

bool TaskTestLoop::Settle(const std::function<bool()>& done, int maxFrames) {
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) {
            return true;
        }
        std::this_thread::yield();
        RunFrame();
    }
    return done();
}

bool TaskTestLoop::FinishPoolWork(int maxFrames) {
    struct Meeting {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t arrived = 0;
        std::size_t met = 0;
        bool abandoned = false;
    };
    const std::size_t workers = ThreadPool::WorkerCount();
    // Shared with the markers, because after a timeout some may run when this call has already
    // returned.
    const auto meeting = std::make_shared<Meeting>();
    for (std::size_t i = 0; i < workers; ++i) {
        ThreadPool::Post([meeting, workers] {
            std::unique_lock lock(meeting->mutex);
            ++meeting->arrived;
            meeting->changed.notify_all();
            // Waiting keeps a worker occupied, so none can take two markers. With 4 workers, three
            // block here until the fourth raises arrived to 4. The wait releases the mutex, which
            // lets the others arrive and the predicate below read met.
            meeting->changed.wait(lock, [&] { return meeting->arrived == workers || meeting->abandoned; });
            ++meeting->met;
        });
    }
    const bool met = Settle(
        [&] {
            std::lock_guard lock(meeting->mutex);
            return meeting->met == workers;
        },
        maxFrames);
    if (!met) {
        // Frees the markers that did arrive, so that the pool can still shut down.
        std::lock_guard lock(meeting->mutex);
        meeting->abandoned = true;
        meeting->changed.notify_all();
        return false;
    }
    RunFrame();
    return true;
}

void TaskTestLoop::SetFocus(bool hasFocus) {
    SceneManager::PersistentRoot()->BroadcastFocus(hasFocus);
    SceneManager::SceneRoot()->BroadcastFocus(hasFocus);
}

void TaskTestLoop::SetPaused(bool paused) {
    Time::SetPaused(paused);
    SceneManager::PersistentRoot()->BroadcastPause(paused);
    SceneManager::SceneRoot()->BroadcastPause(paused);
}

}  // namespace orvia::test
