#pragma once

#include "engine/core/Clock.h"
#include "tasks/Task.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace orvia::test {

// A bare frame loop for the task runtime's tests: a FakeClock installed as the frame clock, a
// MainThreadHelper initialised on the test's thread, and frames pumped by hand in the order of
// the application's loop (Time::BeginFrame, SceneManager::Advance, EarlyUpdate, updates,
// PostUpdate, late updates, LateFrame, OnGui, EndOfFrame, then destroyed nodes freed). Nothing
// is drawn. On destruction the helper goes (the application "closes"), the timer queue and the
// thread pool are shut down before the clock, and the engine's scenes are reset.
//
// Tests never sleep: they step frames. Work on other threads is waited for with Settle, which
// runs frames that do not move the clock, yielding between them, up to a bound.
// One at a time; the test's thread only.
class TaskTestLoop {
public:
    static constexpr std::chrono::nanoseconds FrameDelta{16'666'667};

    enum class Start { WithHelper, WithoutHelper };

    explicit TaskTestLoop(Start start = Start::WithHelper);
    ~TaskTestLoop();
    TaskTestLoop(const TaskTestLoop&) = delete;
    TaskTestLoop& operator=(const TaskTestLoop&) = delete;

    FakeClock& Clock() { return _clock; }
    static const std::string& DataPath();

    // One frame, the clock moved by FrameDelta first.
    void Frame();
    void Frames(int count);
    // Frames until at least `span` of clock time has passed.
    void RunFor(std::chrono::nanoseconds span);
    // Frames (moving the clock) until `done` holds, checked before each; false if it still does
    // not after maxFrames.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 600);
    // Frames that leave the clock where it is, until `done` holds: for results that another
    // thread delivers. False if it still does not after maxFrames.
    bool Settle(const std::function<bool()>& done, int maxFrames = 2'000'000);
    // Waits, without moving the clock, until everything posted to the thread pool before the
    // call has run, then runs one more such frame, so that what that work handed to the main
    // thread has run as well. The workers each take one of as many markers queued behind the work
    // and meet: they can only meet once nothing queued ahead of the markers is still running.
    // False if they never meet within maxFrames.
    bool FinishPoolWork(int maxFrames = 2'000'000);
    // Settles until the task has finished; false, with a test failure, if it never does.
    template <typename T>
    bool Finish(const Task<T>& task) {
        const bool finished = Settle([&] { return task.IsCompleted(); });
        EXPECT_TRUE(finished) << "the task did not finish";
        return finished;
    }
    // The task's result once it has finished (rethrows its failure); std::logic_error if it
    // never finishes.
    template <typename T>
    T Await(const Task<T>& task) {
        if (!Finish(task)) {
            throw std::logic_error("the task did not finish");
        }
        if constexpr (std::is_void_v<T>) {
            task.Result();
        } else {
            return task.Result();
        }
    }

    // The application's notifications, delivered to every component of both roots.
    void SetFocus(bool hasFocus);
    // Pauses game time as the application does, and notifies the components.
    void SetPaused(bool paused);

    std::uint64_t FrameCount() const { return _frames; }

private:
    void RunFrame();

    FakeClock _clock;
    std::uint64_t _frames = 0;
};

}  // namespace orvia::test
