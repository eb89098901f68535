#pragma once

#include "engine/tween/Tween.h"

#include <functional>

namespace orvia {

// A timeline of tweens, intervals and callbacks that plays as one tween: the popups' claim and
// vanish animations, the promotional button's cycle, the carousel's snap. Build it right after
// Create, in the same frame: it locks when it starts playing (on the next tween step) or when it
// is put into another sequence, and later additions are refused with a warning.
//
// A tween added to a sequence belongs to it: the sequence decides when it plays, and kills it
// with itself. Its own delay counts as part of its slot on the timeline; its loops play inside
// that slot. Inner callbacks fire when the playhead passes them going forwards (each loop
// again); a yoyo's backward half passes them silently. An inner tween's own time scale, update
// type and pause state are ignored: the sequence's count. The sequence dies when any of its
// tweens' targets is destroyed.
//
// Sequences default to the linear ease; another ease warps the whole timeline. Incremental
// loops play like Restart loops for a sequence.
//
// Main thread only.
class Sequence final : public Tween {
public:
    Sequence() = default;
    static Sequence Create();

    // Adds the tween at the end of the timeline.
    Sequence& Append(Tween tween);
    // Adds the tween at the start time of the last tween or callback added.
    Sequence& Join(Tween tween);
    // Adds the tween at `position` seconds from the sequence's start.
    Sequence& Insert(float position, Tween tween);
    Sequence& AppendInterval(float seconds);
    // Moves everything added so far later by `seconds`.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float position, std::function<void()> callback);

    // The settings of Tween, returning the sequence so that building can go on.
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetEase(Ease ease, float overshoot) { Tween::SetEase(ease, overshoot); return *this; }
    Sequence& SetEase(EaseCurve curve) { Tween::SetEase(std::move(curve)); return *this; }
    Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) { Tween::SetLoops(loops, type); return *this; }
    Sequence& SetUpdate(UpdateType type) { Tween::SetUpdate(type); return *this; }
    Sequence& SetTimeScale(float scale) { Tween::SetTimeScale(scale); return *this; }
    Sequence& SetAutoKill(bool autoKill) { Tween::SetAutoKill(autoKill); return *this; }
    Sequence& SetLink(Object* owner) { Tween::SetLink(owner); return *this; }
    Sequence& OnStart(std::function<void()> callback) { Tween::OnStart(std::move(callback)); return *this; }
    Sequence& OnUpdate(std::function<void()> callback) { Tween::OnUpdate(std::move(callback)); return *this; }
    Sequence& OnStepComplete(std::function<void()> callback) { Tween::OnStepComplete(std::move(callback)); return *this; }
    Sequence& OnComplete(std::function<void()> callback) { Tween::OnComplete(std::move(callback)); return *this; }
    Sequence& OnKill(std::function<void()> callback) { Tween::OnKill(std::move(callback)); return *this; }
    Sequence& Play() { Tween::Play(); return *this; }
    Sequence& Pause() { Tween::Pause(); return *this; }

private:
    friend class TweenManager;
    Sequence(std::uint32_t index, std::uint32_t generation) : Tween(index, generation) {}
    // The sequence's state if more may still be added to it; warns otherwise.
    TweenState* OpenState(const char* operation) const;
    Sequence& Place(double position, Tween tween, const char* operation);
    Sequence& PlaceCallback(double position, std::function<void()> callback, const char* operation);
};

}  // namespace orvia
