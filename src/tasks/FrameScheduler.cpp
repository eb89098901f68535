#include "tasks/FrameScheduler.h"

#include "engine/core/Time.h"
#include "tasks/ThreadPool.h"

#include <atomic>
#include <mutex>

namespace orvia {

struct FrameScheduler::List {
    Waiter* head = nullptr;
    Waiter* tail = nullptr;

    void PushBack(Waiter& waiter) {
        waiter.list = this;
        waiter.previous = tail;
        waiter.next = nullptr;
        (tail ? tail->next : head) = &waiter;
        tail = &waiter;
    }

    void InsertBefore(Waiter* position, Waiter& waiter) {
        if (!position) {
            PushBack(waiter);
            return;
        }
        waiter.list = this;
        waiter.next = position;
        waiter.previous = position->previous;
        (position->previous ? position->previous->next : head) = &waiter;
        position->previous = &waiter;
    }

    void Remove(Waiter& waiter) {
        (waiter.previous ? waiter.previous->next : head) = waiter.next;
        (waiter.next ? waiter.next->previous : tail) = waiter.previous;
        waiter.previous = waiter.next = nullptr;
        waiter.list = nullptr;
    }
};

namespace {

// Next-frame and end-of-frame lists are in registration order, so the waiters due are always
// at the front; the game-time list is kept sorted by due time for the same reason.
struct State {
    std::mutex mutex;
    FrameScheduler::List nextFrame;
    FrameScheduler::List endOfFrame;
    FrameScheduler::List gameTime;
    std::uint64_t frameIndex = 0;
    std::uint64_t endOfFramePass = 0;
    std::atomic<double> gameTimeNow{0.0};
};

State& TheState() {
    static State state;
    return state;
}

// Game time is summed from float deltas; a small tolerance keeps a 1 s wait from slipping a frame
// when sixty rounded deltas add up to a hair under one second.
constexpr double GameTimeTolerance = 1e-5;

void Dispatch(FrameScheduler::Waiter& waiter) {
    const auto coroutine = waiter.coroutine;
    if (waiter.context == ResumeContext::MainThread) {
        coroutine.resume();
    } else {
        TaskScheduler::Post(ResumeContext::AnyThread, coroutine);
    }
}

template <typename IsDue>
void ResumeDue(FrameScheduler::List& list, IsDue isDue) {
    State& state = TheState();
    for (;;) {
        FrameScheduler::Waiter* waiter = nullptr;
        {
            std::lock_guard lock(state.mutex);
            waiter = list.head;
            if (!waiter || !isDue(*waiter)) {
                return;
            }
            list.Remove(*waiter);
        }
        // Resumed without the lock: the coroutine may wait again, or cancel someone else's wait.
        Dispatch(*waiter);
    }
}

void DropList(FrameScheduler::List& list) {
    State& state = TheState();
    for (;;) {
        FrameScheduler::Waiter* waiter = nullptr;
        {
            std::lock_guard lock(state.mutex);
            waiter = list.head;
            if (!waiter) {
                return;
            }
            list.Remove(*waiter);
        }
        waiter->coroutine.destroy();
    }
}

}  // namespace

bool FrameScheduler::WaitNextFrame(Waiter& waiter) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (waiter.canceled) {
        return false;
    }
    waiter.frame = state.frameIndex;
    state.nextFrame.PushBack(waiter);
    return true;
}

bool FrameScheduler::WaitEndOfFrame(Waiter& waiter) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (waiter.canceled) {
        return false;
    }
    waiter.frame = state.endOfFramePass;
    state.endOfFrame.PushBack(waiter);
    return true;
}

bool FrameScheduler::WaitGameTime(Waiter& waiter, double seconds) {
    State& state = TheState();
    // Main-thread code reads the frame's own game time; other threads the copy the frame loop
    // published at the start of the frame.
    const double now = TaskScheduler::IsMainThread() ? Time::GameTime() : state.gameTimeNow.load();
    waiter.due = now + seconds;
    std::lock_guard lock(state.mutex);
    if (waiter.canceled) {
        return false;
    }
    // Most waits are the latest due, so search from the back.
    Waiter* position = state.gameTime.tail;
    while (position && position->due > waiter.due) {
        position = position->previous;
    }
    state.gameTime.InsertBefore(position ? position->next : state.gameTime.head, waiter);
    return true;
}

bool FrameScheduler::Cancel(Waiter& waiter) {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    if (!waiter.list) {
        waiter.canceled = true;
        return false;
    }
    waiter.list->Remove(waiter);
    return true;
}

void FrameScheduler::BeginFrame(double gameTime) {
    State& state = TheState();
    {
        std::lock_guard lock(state.mutex);
        ++state.frameIndex;
    }
    state.gameTimeNow.store(gameTime);
}

void FrameScheduler::ResumeNextFrame() {
    State& state = TheState();
    std::uint64_t frame;
    {
        std::lock_guard lock(state.mutex);
        frame = state.frameIndex;
    }
    ResumeDue(state.nextFrame, [frame](const Waiter& waiter) { return waiter.frame < frame; });
}

void FrameScheduler::ResumeGameTime() {
    State& state = TheState();
    const double now = state.gameTimeNow.load();
    ResumeDue(state.gameTime, [now](const Waiter& waiter) { return waiter.due <= now + GameTimeTolerance; });
}

void FrameScheduler::ResumeEndOfFrame() {
    State& state = TheState();
    std::uint64_t pass;
    {
        std::lock_guard lock(state.mutex);
        pass = ++state.endOfFramePass;
    }
    ResumeDue(state.endOfFrame, [pass](const Waiter& waiter) { return waiter.frame < pass; });
}

void FrameScheduler::DropAll() {
    State& state = TheState();
    DropList(state.nextFrame);
    DropList(state.endOfFrame);
    DropList(state.gameTime);
}

std::uint64_t FrameScheduler::FrameIndex() {
    State& state = TheState();
    std::lock_guard lock(state.mutex);
    return state.frameIndex;
}

double FrameScheduler::GameTime() { return TheState().gameTimeNow.load(); }

}  // namespace orvia
