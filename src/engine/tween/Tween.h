#pragma once

#include "engine/tween/Ease.h"
#include "engine/core/Geometry.h"

#include <coroutine>
#include <cstdint>
#include <functional>

namespace orvia {

class Object;
class TweenAwaiter;
struct TweenState;

// What a tween does when one loop ends and another follows.
enum class LoopType : std::uint8_t {
    Restart,      // jump back to the start value and play again
    Yoyo,         // play backwards, then forwards again
    Incremental,  // carry on from where the loop ended (each loop adds the change again)
};

// Which clock a tween follows: game time (stops while the game is paused) or real time (for
// the user interface that must keep moving over a paused game).
enum class UpdateType : std::uint8_t {
    Scaled,
    Unscaled,
};

enum class KillMode : std::uint8_t {
    Stop,      // leave the target where it is
    Complete,  // jump to the end (values and OnComplete) first
};

// A handle to one running animation, made by Tweens (value tweens) or Sequence::Create. The
// animation itself lives in the TweenManager's pool; a handle is two integers, cheap to copy,
// and may be kept or dropped at will: dropping it does not stop the tween. A handle whose tween
// was killed (or completed and auto-killed) reads as inactive and ignores every call, so code
// may hold on to an old one safely.
//
// Setters return the handle for chaining and are meant to be called right after creation;
// delays, loops and eases of a tween that sits inside a sequence must be set before it is
// added. A tween inside a sequence is driven by it: Play, Pause, Restart, Goto, Complete and
// Kill on the inner tween are ignored (with a warning).
//
// Main thread only.
class Tween {
public:
    Tween() = default;

    // --- Settings (chainable) ------------------------------------------------------------
    // Waits this long after creation (or Restart) before the first loop starts; not repeated
    // between loops.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // For the Back eases: how far they overshoot (Easing::BackOvershoot by default).
    Tween& SetEase(Ease ease, float overshoot);
    Tween& SetEase(EaseCurve curve);
    // -1 loops forever. A tween inside a sequence cannot loop forever (it counts once).
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween& SetUpdate(UpdateType type);
    // Multiplies the time this tween advances by (1 by default).
    Tween& SetTimeScale(float scale);
    // A tween is killed when it completes, unless this is false: then it stays and can be
    // restarted (a looped cycle built once and replayed).
    Tween& SetAutoKill(bool autoKill);
    // Binds the tween's life to another object as well: the tween is killed when `owner` is
    // destroyed. Free-value tweens that drive something in a scene should always have one.
    Tween& SetLink(Object* owner);
    // The end value is an offset from the start value (rotate by -360° from wherever it is).
    Tween& SetRelative();
    // Starts from this value instead of the target's value at the moment the tween starts.
    Tween& SetFrom(float value);
    Tween& SetFrom(Vec2 value);
    Tween& SetFrom(Color value);

    // --- Callbacks (chainable; one of each, a later call replaces the earlier) ------------
    // The first time the tween starts, after its delay.
    Tween& OnStart(std::function<void()> callback);
    // After every step that changed the tween's values.
    Tween& OnUpdate(std::function<void()> callback);
    // Whenever one loop ends (the last one too).
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    // When the tween dies: killed, auto-killed after completing, or its target destroyed.
    Tween& OnKill(std::function<void()> callback);

    // --- Control ---------------------------------------------------------------------------
    Tween& Play();
    Tween& Pause();
    // Back to the start values and playing again, delay included.
    void Restart();
    // Back to the start values, paused.
    void Rewind();
    // Jumps to the end: end values, OnComplete; sequences skip their inner callbacks on the
    // way. Does nothing to a tween that loops forever.
    void Complete();
    // Jumps to `position` seconds after the delay (loops included) without firing a
    // sequence's inner callbacks; reaching the end completes the tween.
    void Goto(float position);
    void Kill(KillMode mode = KillMode::Stop);

    // --- State -----------------------------------------------------------------------------
    // Not killed yet (a completed tween with auto-kill is killed at once).
    bool IsActive() const;
    bool IsPlaying() const;
    bool IsComplete() const;
    // Sits inside a sequence.
    bool IsNested() const;
    // Seconds played since the delay ended, loops included.
    float Elapsed() const;
    // One loop, in seconds.
    float Duration() const;
    // Every loop, without the delay; infinity for a tween that loops forever.
    float FullDuration() const;
    float Delay() const;
    int Loops() const;
    int CompletedLoops() const;
    float TimeScale() const;

    // `co_await tween.AwaitCompletion()` suspends the calling coroutine until the tween
    // completes or is killed (the awaiter's result says which). The coroutine is resumed on the
    // main thread by the TweenManager right after the tween step in which that happened (after
    // the next step for a kill made outside one), never from inside Kill or the step itself.
    // Awaiting a tween that is already dead or complete does not suspend.
    TweenAwaiter AwaitCompletion() const;

    friend bool operator==(const Tween&, const Tween&) = default;

protected:
    friend class TweenManager;
    friend class TweenAwaiter;
    friend class Sequence;
    Tween(std::uint32_t index, std::uint32_t generation) : _index(index), _generation(generation) {}
    // The live state behind this handle, or nullptr once it was killed.
    TweenState* State() const;
    // The state if this handle may control it (alive and not nested); warns otherwise.
    TweenState* ControllableState(const char* operation) const;

    std::uint32_t _index = UINT32_MAX;
    std::uint32_t _generation = 0;
};

// The awaiter of Tween::AwaitCompletion, usable from any coroutine type. It lives in the
// awaiting coroutine's frame; if that frame is destroyed while waiting, the awaiter withdraws
// itself, so the tween never resumes a dead coroutine. Move it only before awaiting it.
class TweenAwaiter {
public:
    explicit TweenAwaiter(Tween tween) : _tween(tween) {}
    TweenAwaiter(const TweenAwaiter&) = delete;
    TweenAwaiter& operator=(const TweenAwaiter&) = delete;
    TweenAwaiter(TweenAwaiter&& other) noexcept;
    TweenAwaiter& operator=(TweenAwaiter&&) = delete;
    ~TweenAwaiter();

    bool await_ready() noexcept;
    void await_suspend(std::coroutine_handle<> continuation);
    // True when the tween completed, false when it was killed before completing.
    bool await_resume() const noexcept { return _completed; }

private:
    friend class TweenManager;
    enum class Status : std::uint8_t { Idle, Waiting, Queued, Resumed };

    Tween _tween;
    std::coroutine_handle<> _continuation;
    Status _status = Status::Idle;
    bool _completed = false;
};

}  // namespace orvia
