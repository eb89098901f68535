#pragma once

#include "tasks/TaskScheduler.h"

#include <coroutine>
#include <cstdint>

namespace orvia {

// The waits that end at a point of the frame loop: the next frame, the end of this frame, and
// an amount of game time. Waiters live in the suspended frames (an intrusive list, so a wait
// allocates nothing); the registered MainThreadHelper calls the Resume... functions from its
// frame hooks. Main-thread waiters resume right there; a waiter that suspended on another thread
// is posted to the pool when its frame comes. Register and Cancel from any thread; the frame
// side on the main thread only.
class FrameScheduler {
public:
    struct List;

    struct Waiter {
        std::coroutine_handle<> coroutine;
        ResumeContext context = ResumeContext::AnyThread;
        // The frame (or end-of-frame pass) it was registered in; it resumes in a later one.
        std::uint64_t frame = 0;
        // Game-time waits: the game time it resumes at.
        double due = 0.0;
        Waiter* previous = nullptr;
        Waiter* next = nullptr;
        List* list = nullptr;
        // Cancel came before the waiter was queued; it will not be queued.
        bool canceled = false;
    };

    // Each returns false, queueing nothing, when Cancel has already been called for the waiter.
    // Once one returns true the coroutine may be resumed on another thread at any moment, so the
    // caller must not touch the waiter (or its own frame) any more.
    static bool WaitNextFrame(Waiter& waiter);
    static bool WaitEndOfFrame(Waiter& waiter);
    static bool WaitGameTime(Waiter& waiter, double seconds);
    // True when the waiter was still waiting (it will not be resumed by the frame loop); false
    // when it has been resumed already or not queued yet (which it then never will be).
    static bool Cancel(Waiter& waiter);

    // --- Frame side (the registered MainThreadHelper) ---------------------------------------
    // Starts a frame; `gameTime` is the frame's game time (Time::GameTime()).
    static void BeginFrame(double gameTime);
    static void ResumeNextFrame();
    static void ResumeGameTime();
    static void ResumeEndOfFrame();
    // Destroys every waiting coroutine (the helper is gone: no frame will ever resume them).
    static void DropAll();

    static std::uint64_t FrameIndex();
    static double GameTime();
};

}  // namespace orvia
