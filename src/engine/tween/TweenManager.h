#pragma once

#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvia {

class Sequence;
struct TweenState;

// Owns every tween and advances them once per frame on FrameEvents::PostUpdate (between the
// components' Update and LateUpdate), with Time::DeltaTime for game-time tweens and the real
// time that passed for unscaled ones. Tween states live in a pool of fixed-address chunks that
// only grows, so a steady stream of short tweens, and stepping any number of them, allocates
// nothing; killed tweens go back to the pool after the step.
//
// Tweens created during a step (in a callback) start advancing in the next step; tweens
// killed during a step stop at once. Coroutines awaiting a tween are resumed after the step,
// in the order their tweens finished.
//
// Static, main thread only.
class TweenManager {
public:
    // Subscribes the step to FrameEvents::PostUpdate; calling it again does nothing. The
    // application calls it at start-up, tests in their set-up.
    static void Install();
    static bool IsInstalled();
    // Removes the frame hook; tweens stay where they are until the next Install.
    static void Uninstall();
    // Advances every playing tween: game-time tweens by `deltaTime`, unscaled ones by
    // `unscaledDeltaTime` (each times its own time scale). The installed frame hook calls it;
    // benchmarks and tools may call it directly.
    static void Step(float deltaTime, float unscaledDeltaTime);
    // Kills every tween (OnKill runs, awaiting coroutines resume) and forgets the real-time
    // reference, so that the next frame starts clean. For tests and shutdown.
    static void Reset();

    // Live top-level tweens and sequences (tweens inside sequences not counted).
    static std::size_t ActiveCount();
    // Tween states the pool holds, live or free.
    static std::size_t PoolCapacity();

private:
    friend class Tween;
    friend class Sequence;
    friend class Tweens;
    friend class TweenAwaiter;

    struct Timeline;

    static void StepFrame();

    // --- Used by the handles and the factory -----------------------------------------------
    static TweenState* Resolve(std::uint32_t index, std::uint32_t generation);
    static TweenState& Allocate(bool isSequence);
    static TweenState& At(std::uint32_t index);
    // Top-level tweens (and nested ones until the next sweep); skip killed and nested entries.
    static std::vector<TweenState*>& ActiveList();
    static Tween HandleOf(const TweenState& state);
    static Sequence SequenceHandleOf(const TweenState& state);

    static void KillState(TweenState& state, KillMode mode);
    static void PlayState(TweenState& state);
    static void RestartState(TweenState& state, bool andPlay);
    static void CompleteState(TweenState& state);
    static void GotoState(TweenState& state, double position);
    static bool IsTargetGone(const TweenState& state);
    static bool Touches(const TweenState& state, const Object* target);

    static void Wait(TweenState& state, TweenAwaiter& awaiter);
    static void MarkQueued(TweenAwaiter& awaiter, bool completed);
    static void ResumeAwaiter(TweenAwaiter& awaiter);
    static void Withdraw(TweenAwaiter& awaiter);
};

}  // namespace orvia
