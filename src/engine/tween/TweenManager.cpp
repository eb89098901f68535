#include "engine/tween/TweenManager.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/tween/Sequence.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace orvia {

namespace {

constexpr std::uint32_t ChunkShift = 8;
constexpr std::uint32_t ChunkSize = 1u << ChunkShift;
// Frame deltas add up in floating point; a tween that is this close to its end has reached it,
// so a 0.3 s tween stepped at 60 Hz ends on frame 18 rather than 19.
constexpr double EndTolerance = 1e-5;
// The real-time delta is clamped like the game delta, so a stall does not end every unscaled
// animation at once.
constexpr double MaxUnscaledDelta = 0.25;
// A very short looping sequence may pass many loops in one frame; beyond this many, the
// earliest ones are skipped (their callbacks do not fire).
constexpr int MaxLoopsPerStep = 64;

// How a jump along the timeline treats what it passes: a step fires a sequence's inner
// callbacks and the loop events; a jump (goto, restart, complete) only sets values.
enum class Move { Step, Jump };

struct Pool {
    std::vector<std::unique_ptr<TweenState[]>> chunks;
    std::vector<std::uint32_t> freeSlots;
    std::vector<TweenState*> active;  // top-level tweens; nested ones until the next sweep
    std::vector<TweenState*> released;
    std::vector<TweenAwaiter*> resumeQueue;
    SubscriptionId frameHook = 0;
    double lastRealTime = 0.0;
    bool stepping = false;
    bool draining = false;
    // Something was killed or created (and may have gone into a sequence) since the last sweep.
    bool needsSweep = false;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

void Fire(std::function<void()>& slot) {
    // The callback runs from a local, so that it may replace itself (or have its tween killed
    // and recycled) without destroying the closure that is running.
    std::function<void()> callback;
    callback.swap(slot);
    try {
        callback();
    } catch (...) {
        Log::Error("[Tween] A tween callback threw; the tween goes on");
        Log::Exception(std::current_exception());
    }
    if (!slot) {
        slot.swap(callback);
    }
}

bool Aborted(const TweenState& state, std::uint32_t version) {
    return state.killed || state.version != version;
}

void BumpVersion(TweenState& state) {
    ++state.version;
    for (SequenceItem& item : state.items) {
        if (item.child) {
            BumpVersion(*item.child);
        }
    }
}

void ResetCallbacks(TweenState& state) {
    for (SequenceItem& item : state.items) {
        if (item.child) {
            ResetCallbacks(*item.child);
        } else {
            item.reached = false;
        }
    }
}

float EaseOf(TweenState& state, double normalized) {
    const float t = static_cast<float>(normalized);
    return state.hasCustomEase ? state.customEase(t) : Easing::Evaluate(state.ease, t, state.overshoot);
}

void Startup(TweenState& state) {
    if (state.isSequence) {
        state.locked = true;
        if (state.IsInfinite() && state.duration <= 0.0) {
            Log::Warning("[Tween] An empty sequence cannot loop forever; it plays once");
            state.loops = 1;
        }
        return;
    }
    if (!state.fromSet) {
        const bool alive = !state.targetToken || state.targetLife->alive;
        state.start = state.read && alive ? state.read(state.target) : TweenValue(0.0f);
    }
    if (state.relative) {
        state.end = state.start + state.end;
    }
    state.change = state.end - state.start;
}

void ApplyTweener(TweenState& state, int loop, double position) {
    if (!state.write || (state.targetLife && !state.targetLife->alive)) {
        return;
    }
    double normalized = state.duration > 0.0 ? position / state.duration : 1.0;
    if (state.loopType == LoopType::Yoyo && (loop & 1)) {
        normalized = 1.0 - normalized;
    }
    const float eased = EaseOf(state, normalized);
    const bool incremental = state.loopType == LoopType::Incremental && loop > 0;
    TweenValue value;
    if (eased == 1.0f) {
        value = incremental ? state.start + state.change * static_cast<float>(loop + 1) : state.end;
    } else {
        const TweenValue base = incremental ? state.start + state.change * static_cast<float>(loop) : state.start;
        value = eased == 0.0f ? base : base + state.change * eased;
    }
    state.write(state.target, value);
}

double SequencePosition(TweenState& state, int loop, double position) {
    double p = position;
    if (state.loopType == LoopType::Yoyo && (loop & 1)) {
        p = state.duration - p;
    }
    if ((state.hasCustomEase || state.ease != Ease::Linear) && state.duration > 0.0) {
        p = std::clamp(state.duration * static_cast<double>(EaseOf(state, p / state.duration)), 0.0,
                       state.duration);
    }
    return p;
}

}  // namespace

// The timeline walk and the pool's bookkeeping; a member of TweenManager so that it may reach
// the awaiters' private state through it.
struct TweenManager::Timeline {
    static void QueueAwaiters(TweenState& state, bool completed) {
        Pool& pool = ThePool();
        for (TweenAwaiter* awaiter : state.awaiters) {
            pool.resumeQueue.push_back(awaiter);
            TweenManager::MarkQueued(*awaiter, completed);
        }
        state.awaiters.clear();
    }

    // Moves a sequence's playhead within one loop, bringing every item it passes up to date:
    // forwards in timeline order, backwards in reverse order (so that the earliest tween's start
    // value is the one left standing when two tweens share a property).
    static bool MoveSequence(TweenState& state, double to, Move move, std::uint32_t version) {
        const double from = state.seqPos;
        state.seqPos = to;
        std::vector<SequenceItem>& items = state.items;
        if (to >= from) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                SequenceItem& item = items[i];
                if (item.start > to) {
                    break;
                }
                if (!item.child) {
                    // A jump that lands exactly on a callback leaves it for the next step to
                    // fire, so that Goto(0) and Play run a cycle's opening callback.
                    if (!item.reached && (move == Move::Step || item.start < to)) {
                        item.reached = true;
                        if (move == Move::Step && item.callback) {
                            Fire(item.callback);
                            if (Aborted(state, version)) {
                                return false;
                            }
                        }
                    }
                    continue;
                }
                TweenState& child = *item.child;
                const double local = std::min(to - item.start, child.FullTime());
                if (!child.started || local != child.time) {
                    if (!GotoTime(child, local, move) || Aborted(state, version)) {
                        return false;
                    }
                }
            }
        } else {
            for (std::size_t i = items.size(); i-- > 0;) {
                SequenceItem& item = items[i];
                if (!item.child) {
                    if (item.reached && item.start > to) {
                        item.reached = false;
                    }
                    continue;
                }
                TweenState& child = *item.child;
                if (!child.started) {
                    continue;
                }
                const double local = std::clamp(to - item.start, 0.0, child.FullTime());
                if (local != child.time) {
                    if (!GotoTime(child, local, move) || Aborted(state, version)) {
                        return false;
                    }
                }
            }
        }
        return true;
    }

    // Carries a sequence over loop boundaries. Stepping forwards, each loop left is played to
    // its end (its callbacks fire), then a Restart loop rewinds its items to their start values
    // and the next loop begins. Every Restart loop looks the same and a yoyo's position is
    // continuous, so a jump needs at most one rewind however many loops it spans.
    static bool CrossSequenceLoops(TweenState& state, int from, int to, Move move, std::uint32_t version) {
        const bool yoyo = state.loopType == LoopType::Yoyo;
        if (to < from) {
            if (!yoyo) {
                if (!MoveSequence(state, 0.0, Move::Jump, version)) {
                    return false;
                }
                ResetCallbacks(state);
            }
            return true;
        }
        const int first = move == Move::Jump ? to - 1 : std::max(from, to - MaxLoopsPerStep);
        for (int loop = first; loop < to; ++loop) {
            const double loopEnd = yoyo && (loop & 1) ? 0.0 : state.duration;
            if (!MoveSequence(state, loopEnd, move, version)) {
                return false;
            }
            if (!yoyo && !MoveSequence(state, 0.0, Move::Jump, version)) {
                return false;
            }
            if (!yoyo || !((loop + 1) & 1)) {
                ResetCallbacks(state);
            }
        }
        return true;
    }

    // Puts a tween at `newTime` on its own timeline (delay included), applying its values and
    // firing its events. Returns false when a callback jumped or killed it meanwhile: the caller
    // must then stop touching it, since the jump has already set it where it belongs.
    static bool GotoTime(TweenState& state, double newTime, Move move) {
        const std::uint32_t version = state.version;
        const double full = state.FullTime();
        newTime = std::max(newTime, 0.0);
        if (newTime >= full - EndTolerance) {
            newTime = full;
        }
        state.time = newTime;
        if (!state.started) {
            if (newTime < state.delay) {
                return true;
            }
            state.started = true;
            Startup(state);
            if (state.onStart) {
                Fire(state.onStart);
                if (Aborted(state, version)) {
                    return false;
                }
            }
        }

        const double played = std::max(0.0, newTime - state.delay);
        int loop = 0;
        double position = 0.0;
        if (state.duration <= 0.0) {
            loop = state.IsInfinite() ? 0 : state.loops - 1;
        } else {
            const double loops = std::floor(played / state.duration);
            loop = static_cast<int>(std::min(loops, static_cast<double>(std::numeric_limits<int>::max() - 1)));
            if (!state.IsInfinite() && loop >= state.loops) {
                loop = state.loops - 1;
            }
            position = std::clamp(played - loop * state.duration, 0.0, state.duration);
        }

        if (loop != state.loopIndex) {
            const int previous = state.loopIndex;
            if (state.isSequence && !CrossSequenceLoops(state, previous, loop, move, version)) {
                return false;
            }
            state.loopIndex = loop;
            if (move == Move::Step && state.onStepComplete) {
                for (int crossed = std::max(previous, loop - MaxLoopsPerStep); crossed < loop; ++crossed) {
                    Fire(state.onStepComplete);
                    if (Aborted(state, version)) {
                        return false;
                    }
                }
            }
        }

        if (state.isSequence) {
            if (!MoveSequence(state, SequencePosition(state, loop, position), move, version)) {
                return false;
            }
        } else {
            ApplyTweener(state, loop, position);
        }
        if (state.hasOnUpdate) {
            Fire(state.onUpdate);
            if (Aborted(state, version)) {
                return false;
            }
        }

        const bool atEnd = newTime >= full;
        if (atEnd && !state.complete) {
            state.complete = true;
            if (state.onStepComplete) {
                Fire(state.onStepComplete);
                if (Aborted(state, version)) {
                    return false;
                }
            }
            QueueAwaiters(state, true);
            if (state.onComplete) {
                Fire(state.onComplete);
                if (Aborted(state, version)) {
                    return false;
                }
            }
        } else if (!atEnd) {
            state.complete = false;
        }
        return true;
    }

    static void MarkKilled(TweenState& state, std::vector<TweenState*>& killed) {
        ThePool().needsSweep = true;
        state.killed = true;
        state.playing = false;
        ++state.generation;
        ++state.version;
        QueueAwaiters(state, state.complete);
        killed.push_back(&state);
        for (SequenceItem& item : state.items) {
            if (item.child && !item.child->killed) {
                MarkKilled(*item.child, killed);
            }
        }
    }

    static void Release(TweenState& state) {
        for (SequenceItem& item : state.items) {
            if (item.child) {
                Release(*item.child);
            }
        }
        state.Clear();
        state.free = true;
        ThePool().freeSlots.push_back(state.index);
    }

    static void Sweep() {
        Pool& pool = ThePool();
        if (!pool.needsSweep) {
            return;
        }
        pool.needsSweep = false;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < pool.active.size(); ++i) {
            TweenState* state = pool.active[i];
            if (state->parent) {
                continue;  // its sequence drives it (and releases it) from now on
            }
            if (state->killed) {
                pool.released.push_back(state);
                continue;
            }
            pool.active[kept++] = state;
        }
        pool.active.resize(kept);
        // Releasing destroys callbacks, whose captures may create or kill tweens: the list being
        // released is a separate one, and new tweens only append to the active list.
        for (std::size_t i = 0; i < pool.released.size(); ++i) {
            Release(*pool.released[i]);
        }
        pool.released.clear();
    }

    static void DrainResumes() {
        Pool& pool = ThePool();
        if (pool.draining) {
            return;
        }
        pool.draining = true;
        // A resumed coroutine may kill tweens (queueing more resumptions, handled in this loop) or
        // destroy other waiting coroutines (whose awaiters blank their entries).
        for (std::size_t i = 0; i < pool.resumeQueue.size(); ++i) {
            TweenAwaiter* awaiter = pool.resumeQueue[i];
            if (!awaiter) {
                continue;
            }
            pool.resumeQueue[i] = nullptr;
            TweenManager::ResumeAwaiter(*awaiter);
        }
        pool.resumeQueue.clear();
        pool.draining = false;
    }

    static void FinishIfComplete(TweenState& state) {
        if (!state.killed && state.complete && state.autoKill && !state.parent) {
            TweenManager::KillState(state, KillMode::Stop);
        }
    }
};

// --- Frame step -------------------------------------------------------------------------------

void TweenManager::Install() {
    Pool& pool = ThePool();
    if (pool.frameHook != 0) {
        return;
    }
    pool.lastRealTime = Time::RealTime();
    pool.frameHook = FrameEvents::PostUpdate().Subscribe([] { StepFrame(); });
}

bool TweenManager::IsInstalled() { return ThePool().frameHook != 0; }

void TweenManager::Uninstall() {
    Pool& pool = ThePool();
    FrameEvents::PostUpdate().Unsubscribe(pool.frameHook);
    pool.frameHook = 0;
}

void TweenManager::StepFrame() {
    Pool& pool = ThePool();
    const double now = Time::RealTime();
    const double unscaled = std::clamp(now - pool.lastRealTime, 0.0, MaxUnscaledDelta);
    pool.lastRealTime = now;
    Step(Time::DeltaTime(), static_cast<float>(unscaled));
}

void TweenManager::Step(float deltaTime, float unscaledDeltaTime) {
    Pool& pool = ThePool();
    if (pool.stepping) {
        Log::Warning("[Tween] Step called from inside a tween step; ignored");
        return;
    }
    pool.stepping = true;
    // Tweens created by callbacks during the step land beyond `count` and wait for the next one.
    const std::size_t count = pool.active.size();
    for (std::size_t i = 0; i < count; ++i) {
        TweenState& state = *pool.active[i];
        if (state.killed || state.parent) {
            continue;
        }
        if (IsTargetGone(state)) {
            KillState(state, KillMode::Stop);
            continue;
        }
        if (!state.playing || state.complete) {
            continue;
        }
        const double delta =
            static_cast<double>(state.update == UpdateType::Unscaled ? unscaledDeltaTime : deltaTime) *
            state.timeScale;
        if (!(delta > 0.0)) {
            continue;
        }
        if (Timeline::GotoTime(state, state.time + delta, Move::Step)) {
            Timeline::FinishIfComplete(state);
        }
    }
    pool.stepping = false;
    Timeline::Sweep();
    Timeline::DrainResumes();
}

void TweenManager::Reset() {
    Pool& pool = ThePool();
    for (std::size_t i = 0; i < pool.active.size(); ++i) {
        TweenState& state = *pool.active[i];
        if (!state.killed && !state.parent) {
            KillState(state, KillMode::Stop);
        }
    }
    if (!pool.stepping) {
        Timeline::Sweep();
    }
    Timeline::DrainResumes();
    pool.lastRealTime = Time::RealTime();
}

std::size_t TweenManager::ActiveCount() {
    std::size_t count = 0;
    for (const TweenState* state : ThePool().active) {
        if (!state->killed && !state->parent) {
            ++count;
        }
    }
    return count;
}

std::size_t TweenManager::PoolCapacity() { return ThePool().chunks.size() * ChunkSize; }

// --- Pool -------------------------------------------------------------------------------------

TweenState& TweenManager::At(std::uint32_t index) {
    return ThePool().chunks[index >> ChunkShift][index & (ChunkSize - 1)];
}

std::vector<TweenState*>& TweenManager::ActiveList() { return ThePool().active; }

TweenState* TweenManager::Resolve(std::uint32_t index, std::uint32_t generation) {
    Pool& pool = ThePool();
    if (index >= pool.chunks.size() * ChunkSize) {
        return nullptr;
    }
    TweenState& state = At(index);
    return !state.free && state.generation == generation ? &state : nullptr;
}

TweenState& TweenManager::Allocate(bool isSequence) {
    Pool& pool = ThePool();
    if (pool.freeSlots.empty()) {
        const auto base = static_cast<std::uint32_t>(pool.chunks.size() * ChunkSize);
        pool.chunks.push_back(std::make_unique<TweenState[]>(ChunkSize));
        pool.freeSlots.reserve(pool.freeSlots.size() + ChunkSize);
        for (std::uint32_t i = ChunkSize; i-- > 0;) {
            pool.chunks.back()[i].index = base + i;
            pool.freeSlots.push_back(base + i);
        }
    }
    const std::uint32_t index = pool.freeSlots.back();
    pool.freeSlots.pop_back();
    TweenState& state = At(index);
    state.free = false;
    state.isSequence = isSequence;
    if (isSequence) {
        state.ease = Ease::Linear;
    }
    pool.active.push_back(&state);
    pool.needsSweep = true;
    return state;
}

Tween TweenManager::HandleOf(const TweenState& state) { return Tween(state.index, state.generation); }

Sequence TweenManager::SequenceHandleOf(const TweenState& state) {
    return Sequence(state.index, state.generation);
}

// --- Control ----------------------------------------------------------------------------------

bool TweenManager::IsTargetGone(const TweenState& state) {
    if (state.linkLife && !state.linkLife->alive) {
        return true;
    }
    if (state.targetLife && !state.targetLife->alive) {
        return true;
    }
    if (state.isSequence) {
        for (const SequenceItem& item : state.items) {
            if (item.child && IsTargetGone(*item.child)) {
                return true;
            }
        }
    }
    return false;
}

bool TweenManager::Touches(const TweenState& state, const Object* target) {
    if (state.targetObject == target && state.targetLife && state.targetLife->alive) {
        return true;
    }
    if (state.linkObject == target && state.linkLife && state.linkLife->alive) {
        return true;
    }
    for (const SequenceItem& item : state.items) {
        if (item.child && Touches(*item.child, target)) {
            return true;
        }
    }
    return false;
}

void TweenManager::KillState(TweenState& state, KillMode mode) {
    if (state.killed) {
        return;
    }
    if (mode == KillMode::Complete && !state.complete && !state.IsInfinite() && !IsTargetGone(state)) {
        const bool autoKill = state.autoKill;
        state.autoKill = false;
        CompleteState(state);
        state.autoKill = autoKill;
        if (state.killed) {
            return;  // a completion callback killed it already
        }
    }
    // Mark the whole tree first, so that every kill callback sees it dead, then call them
    // inner tweens first.
    static std::vector<TweenState*> killed;
    const std::size_t first = killed.size();
    Timeline::MarkKilled(state, killed);
    for (std::size_t i = killed.size(); i-- > first;) {
        TweenState& dead = *killed[i];
        if (dead.onKill) {
            Fire(dead.onKill);
        }
    }
    killed.resize(first);
}

void TweenManager::PlayState(TweenState& state) {
    if (!state.complete) {
        state.playing = true;
    }
}

void TweenManager::RestartState(TweenState& state, bool andPlay) {
    if (IsTargetGone(state)) {
        KillState(state, KillMode::Stop);
        return;
    }
    BumpVersion(state);
    state.complete = false;
    if (state.started) {
        Timeline::GotoTime(state, 0.0, Move::Jump);
        if (state.killed) {
            return;
        }
        ResetCallbacks(state);
    }
    state.time = 0.0;
    state.complete = false;
    state.playing = andPlay;
}

void TweenManager::CompleteState(TweenState& state) {
    if (state.IsInfinite() || state.killed) {
        return;
    }
    if (IsTargetGone(state)) {
        KillState(state, KillMode::Stop);
        return;
    }
    BumpVersion(state);
    if (Timeline::GotoTime(state, state.FullTime(), Move::Jump)) {
        Timeline::FinishIfComplete(state);
    }
}

void TweenManager::GotoState(TweenState& state, double position) {
    if (IsTargetGone(state)) {
        KillState(state, KillMode::Stop);
        return;
    }
    BumpVersion(state);
    if (Timeline::GotoTime(state, state.delay + std::max(position, 0.0), Move::Jump)) {
        Timeline::FinishIfComplete(state);
    }
}

// --- Awaiting ---------------------------------------------------------------------------------

void TweenManager::Wait(TweenState& state, TweenAwaiter& awaiter) {
    awaiter._status = TweenAwaiter::Status::Waiting;
    state.awaiters.push_back(&awaiter);
}

void TweenManager::MarkQueued(TweenAwaiter& awaiter, bool completed) {
    awaiter._status = TweenAwaiter::Status::Queued;
    awaiter._completed = completed;
}

void TweenManager::ResumeAwaiter(TweenAwaiter& awaiter) {
    awaiter._status = TweenAwaiter::Status::Resumed;
    awaiter._continuation.resume();
}

void TweenManager::Withdraw(TweenAwaiter& awaiter) {
    Pool& pool = ThePool();
    if (awaiter._status == TweenAwaiter::Status::Waiting) {
        TweenState& state = At(awaiter._tween._index);
        std::erase(state.awaiters, &awaiter);
    } else if (awaiter._status == TweenAwaiter::Status::Queued) {
        std::replace(pool.resumeQueue.begin(), pool.resumeQueue.end(), &awaiter, static_cast<TweenAwaiter*>(nullptr));
    }
    awaiter._status = TweenAwaiter::Status::Idle;
}

}  // namespace orvia
