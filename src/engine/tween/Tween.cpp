/*
 * Implements the tween handle: each call looks up the pooled state again and does nothing, or
 * returns a neutral value, when the tween is dead. Settings and callbacks are written straight
 * into the state, to be read when the TweenManager starts or steps the tween. Control calls pass
 * through ControllableState, which turns away nested tweens, and mostly hand over to the manager.
 * The awaiter registers its own address with the tween and withdraws it if destroyed before being
 * resumed.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenState.h"

#include <algorithm>
#include <limits>

namespace orvia {

namespace {
// Each overload fills the same four-component value and pads unused components with zero, so one
// tween path serves floats, vectors and colors.
TweenValue ValueOf(float value) { return {value, 0.0f, 0.0f, 0.0f}; }
TweenValue ValueOf(Vec2 value) { return {value.x, value.y, 0.0f, 0.0f}; }
TweenValue ValueOf(Color value) { return {value.r, value.g, value.b, value.a}; }
}  // namespace

// A kill raises the state's generation at once, so older handles stop resolving even before the
// slot is recycled. A default handle's index lies outside the pool and resolves to nullptr.
TweenState* Tween::State() const { return TweenManager::Resolve(_index, _generation); }

// A dead handle gives nullptr silently; only a nested tween causes the warning.
TweenState* Tween::ControllableState(const char* operation) const {
    TweenState* state = State();
    if (state && state->parent) {
        Log::Warning("[Tween] {} is ignored on a tween inside a sequence; control the sequence", operation);
        return nullptr;
    }
    return state;
}

// --- Settings -------------------------------------------------------------------------------

Tween& Tween::SetDelay(float seconds) {
    // A nested tween is refused because its sequence measured the slot, delay included, when the
    // tween was added.
    if (TweenState* state = ControllableState("SetDelay")) {
        state->delay = std::max(0.0, static_cast<double>(seconds));
    }
    return *this;
}

Tween& Tween::SetEase(Ease ease) { return SetEase(ease, Easing::BackOvershoot); }

Tween& Tween::SetEase(Ease ease, float overshoot) {
    if (TweenState* state = State()) {
        state->ease = ease;
        state->overshoot = overshoot;
        state->hasCustomEase = false;
        state->customEase = nullptr;
    }
    return *this;
}

Tween& Tween::SetEase(EaseCurve curve) {
    if (TweenState* state = State()) {
        // The test must come before the move, which leaves the curve unspecified. An empty curve
        // switches back to the named ease still stored in the state.
        state->hasCustomEase = static_cast<bool>(curve);
        state->customEase = std::move(curve);
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenState* state = ControllableState("SetLoops")) {
        // Any negative count becomes -1 and 0 becomes 1, so -3 loops forever and 0 plays once.
        state->loops = loops < 0 ? -1 : std::max(loops, 1);
        state->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(UpdateType type) {
    if (TweenState* state = State()) {
        state->update = type;
    }
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    if (TweenState* state = State()) {
        // A scale of zero or less holds the tween still, since the step skips any delta that is
        // not positive; it never plays backwards.
        state->timeScale = scale;
    }
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (TweenState* state = State()) {
        // The flag is read when a step or jump completes the tween, so turning it on afterwards
        // does not by itself kill a tween that has already finished.
        state->autoKill = autoKill;
    }
    return *this;
}

Tween& Tween::SetLink(Object* owner) {
    if (TweenState* state = State()) {
        // The token is kept so that the life record can still be read after the owner is gone;
        // each step checks it through linkLife. A null owner removes the link.
        state->linkToken = owner ? owner->LifeToken() : nullptr;
        state->linkLife = state->linkToken.get();
        state->linkObject = owner;
    }
    return *this;
}

Tween& Tween::SetRelative() {
    if (TweenState* state = State()) {
        // The offset is resolved once, at startup: a start of 10 and an end of 5 become an end of
        // 15. Setting the flag later would change nothing.
        if (state->started) {
            Log::Warning("[Tween] SetRelative on a tween that has started is ignored");
        } else {
            state->relative = true;
        }
    }
    return *this;
}

Tween& Tween::SetFrom(float value) {
    if (TweenState* state = State()) {
        state->start = ValueOf(value);
        // With this flag startup keeps the given value instead of reading the target. The change
        // is also worked out there, so the call belongs before the start.
        state->fromSet = true;
    }
    return *this;
}

Tween& Tween::SetFrom(Vec2 value) {
    if (TweenState* state = State()) {
        state->start = ValueOf(value);
        state->fromSet = true;
    }
    return *this;
}

Tween& Tween::SetFrom(Color value) {
    if (TweenState* state = State()) {
        state->start = ValueOf(value);
        state->fromSet = true;
    }
    return *this;
}

// --- Callbacks ------------------------------------------------------------------------------

Tween& Tween::OnStart(std::function<void()> callback) {
    if (TweenState* state = State()) {
        state->onStart = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenState* state = State()) {
        // The step tests this flag rather than the function itself, so both must change together;
        // the flag is taken before the move empties the callback.
        state->hasOnUpdate = static_cast<bool>(callback);
        state->onUpdate = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback) {
    if (TweenState* state = State()) {
        state->onStepComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenState* state = State()) {
        state->onComplete = std::move(callback);
    }
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (TweenState* state = State()) {
        state->onKill = std::move(callback);
    }
    return *this;
}

// --- Control --------------------------------------------------------------------------------

Tween& Tween::Play() {
    if (TweenState* state = ControllableState("Play")) {
        // A completed tween stays stopped here; Restart is what plays it again.
        TweenManager::PlayState(*state);
    }
    return *this;
}

Tween& Tween::Pause() {
    if (TweenState* state = ControllableState("Pause")) {
        state->playing = false;
    }
    return *this;
}

void Tween::Restart() {
    if (TweenState* state = ControllableState("Restart")) {
        // Restart and Rewind share one path, and the flag becomes the new playing state. A tween
        // that had started stays marked as started, so OnStart does not fire again.
        TweenManager::RestartState(*state, true);
    }
}

void Tween::Rewind() {
    if (TweenState* state = ControllableState("Rewind")) {
        TweenManager::RestartState(*state, false);
    }
}

void Tween::Complete() {
    if (TweenState* state = ControllableState("Complete")) {
        // With auto-kill on, the tween may be dead when this returns, and the handle then reads as
        // inactive.
        TweenManager::CompleteState(*state);
    }
}

void Tween::Goto(float position) {
    if (TweenState* state = ControllableState("Goto")) {
        // The manager adds the delay: with a 0.5 s delay, Goto(1) sets the tween's own time to
        // 1.5. Negative positions count as 0.
        TweenManager::GotoState(*state, position);
    }
}

void Tween::Kill(KillMode mode) {
    if (TweenState* state = ControllableState("Kill")) {
        TweenManager::KillState(*state, mode);
    }
}

// --- State ----------------------------------------------------------------------------------

bool Tween::IsActive() const { return State() != nullptr; }

bool Tween::IsPlaying() const {
    const TweenState* state = State();
    if (!state) {
        return false;
    }
    if (state->complete) {
        return false;
    }
    // Only the outermost sequence's playing flag counts, so a nested tween reads as playing even
    // while it waits for its slot, until it completes.
    while (state->parent) {
        state = state->parent;
    }
    return state->playing && !state->complete;
}

bool Tween::IsComplete() const {
    const TweenState* state = State();
    return state && state->complete;
}

bool Tween::IsNested() const {
    const TweenState* state = State();
    return state && state->parent;
}

float Tween::Elapsed() const {
    const TweenState* state = State();
    // The stored time includes the delay, so without the clamp this would be negative while the
    // delay runs.
    return state ? static_cast<float>(std::max(0.0, state->time - state->delay)) : 0.0f;
}

float Tween::Duration() const {
    const TweenState* state = State();
    return state ? static_cast<float>(state->duration) : 0.0f;
}

float Tween::FullDuration() const {
    const TweenState* state = State();
    if (!state) {
        return 0.0f;
    }
    // The endless case needs its own branch, as multiplying by a count of -1 would give a negative
    // length. Otherwise 0.3 s played 4 times gives 1.2.
    return state->IsInfinite() ? std::numeric_limits<float>::infinity()
                               : static_cast<float>(state->duration * state->loops);
}

float Tween::Delay() const {
    const TweenState* state = State();
    return state ? static_cast<float>(state->delay) : 0.0f;
}

int Tween::Loops() const {
    const TweenState* state = State();
    return state ? state->loops : 0;
}

int Tween::CompletedLoops() const {
    const TweenState* state = State();
    if (!state || !state->started) {
        return 0;
    }
    // The loop index stops at the last loop instead of passing it: after 3 loops it is 2, so a
    // completed tween reports its loop count.
    return state->complete ? state->loops : state->loopIndex;
}

float Tween::TimeScale() const {
    const TweenState* state = State();
    return state ? state->timeScale : 1.0f;
}

// Nothing is registered with the tween until the awaiter is actually awaited.
TweenAwaiter Tween::AwaitCompletion() const { return TweenAwaiter(*this); }

// --- Awaiter --------------------------------------------------------------------------------

TweenAwaiter::TweenAwaiter(TweenAwaiter&& other) noexcept
    : _tween(other._tween), _status(other._status), _completed(other._completed) {
    // Only an awaiter that is not waiting yet can move; a waiting one is referred to by address.
    if (other._status != Status::Idle && other._status != Status::Resumed) {
        Log::Error("[Tween] A tween awaiter was moved while waiting");
    }
    // The new awaiter's address is registered nowhere, so it must start idle or its destructor
    // would try to withdraw it.
    _status = Status::Idle;
}

TweenAwaiter::~TweenAwaiter() {
    if (_status == Status::Waiting || _status == Status::Queued) {
        // A waiting awaiter is erased from the tween's list; a queued one is blanked in place,
        // which keeps the positions valid while the queue is being drained.
        TweenManager::Withdraw(*this);
    }
}

bool TweenAwaiter::await_ready() noexcept {
    const TweenState* state = _tween.State();
    if (!state) {
        // A tween that completed and was auto-killed before this point also lands here and reports
        // false, since its result went with the state.
        _completed = false;
        return true;
    }
    if (state->complete) {
        _completed = true;
        return true;
    }
    return false;
}

void TweenAwaiter::await_suspend(std::coroutine_handle<> continuation) {
    _continuation = continuation;
    // The state cannot be null, because await_ready found it alive just before. Wait only records
    // the awaiter, and the coroutine is resumed later, after a step or a reset.
    TweenManager::Wait(*_tween.State(), *this);
}

}  // namespace orvia
