/*
 * Builds a sequence's timeline as a list of items sorted by start time, each holding a child tween
 * or a callback. Additions are checked by OpenState first, so a dead, started or nested sequence
 * stays unchanged. Two running values steer the building: the duration, where Append places the
 * next item, and lastInsert, the start time that Join reuses. TweenManager later walks the list in
 * order and stops at the first item beyond the playhead, so the order must hold.
 */
#include "engine/tween/Sequence.h"

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenState.h"

#include <algorithm>

namespace orvia {

Sequence Sequence::Create() { return TweenManager::SequenceHandleOf(TweenManager::Allocate(true)); }

TweenState* Sequence::OpenState(const char* operation) const {
    TweenState* state = State();
    if (!state) {
        Log::Warning("[Tween] {} on a sequence that was killed", operation);
        return nullptr;
    }
    if (state->locked || state->started) {
        Log::Warning("[Tween] {} on a sequence that has started or is nested; build it before it plays",
                     operation);
        return nullptr;
    }
    return state;
}

Sequence& Sequence::Place(double position, Tween tween, const char* operation) {
    TweenState* state = OpenState(operation);
    if (!state) {
        return *this;
    }
    TweenState* child = tween.State();
    if (!child) {
        Log::Warning("[Tween] {} of a tween that was killed", operation);
        return *this;
    }
    // Refusing the sequence itself and tweens that already have a parent keeps the structure a
    // tree, which the recursive kill, release and version walks depend on.
    if (child == state || child->parent || child->started) {
        Log::Warning("[Tween] {} of a tween that is already playing or in a sequence", operation);
        return *this;
    }
    // This has to come before FullTime is read below, because an endless child would give the
    // sequence no finite end.
    if (child->IsInfinite()) {
        Log::Warning("[Tween] A tween that loops forever plays once inside a sequence");
        child->loops = 1;
    }
    // From here the manager's step skips the child and its next sweep drops it from the active
    // list; locking also closes a nested sequence to additions.
    child->parent = state;
    child->locked = true;
    position = std::max(position, 0.0);
    SequenceItem item;
    item.start = position;
    item.child = child;
    // upper_bound places the item after others with the same start, so equal starts play in the
    // order they were added.
    auto at = std::upper_bound(state->items.begin(), state->items.end(), position,
                               [](double value, const SequenceItem& other) { return value < other.start; });
    state->items.insert(at, std::move(item));
    state->duration = std::max(state->duration, position + child->FullTime());
    state->lastInsert = position;
    return *this;
}

Sequence& Sequence::Append(Tween tween) {
    // The 0.0 for a dead sequence is never used: Place finds the same dead state and only warns.
    const TweenState* state = State();
    return Place(state ? state->duration : 0.0, tween, "Append");
}

Sequence& Sequence::Join(Tween tween) {
    const TweenState* state = State();
    return Place(state ? state->lastInsert : 0.0, tween, "Join");
}

Sequence& Sequence::Insert(float position, Tween tween) { return Place(position, tween, "Insert"); }

Sequence& Sequence::AppendInterval(float seconds) {
    if (TweenState* state = OpenState("AppendInterval")) {
        // Only the end moves. After a 0.3 s tween and a 0.2 s interval, Append starts at 0.5,
        // while Join still starts at 0.
        state->duration += std::max(0.0, static_cast<double>(seconds));
    }
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (TweenState* state = OpenState("PrependInterval")) {
        const double shift = std::max(0.0, static_cast<double>(seconds));
        // Shifting each start by the same amount keeps the list sorted without another sort.
        for (SequenceItem& item : state->items) {
            item.start += shift;
        }
        state->duration += shift;
        state->lastInsert += shift;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    const TweenState* state = State();
    return PlaceCallback(state ? state->duration : 0.0, std::move(callback), "AppendCallback");
}

Sequence& Sequence::InsertCallback(float position, std::function<void()> callback) {
    return PlaceCallback(position, std::move(callback), "InsertCallback");
}

Sequence& Sequence::PlaceCallback(double position, std::function<void()> callback, const char* operation) {
    TweenState* state = OpenState(operation);
    if (!state) {
        return *this;
    }
    const double at = std::max(0.0, position);
    SequenceItem item;
    item.start = at;
    item.callback = std::move(callback);
    auto where = std::upper_bound(state->items.begin(), state->items.end(), at,
                                  [](double value, const SequenceItem& other) { return value < other.start; });
    state->items.insert(where, std::move(item));
    // A callback takes no time, so it lengthens the sequence only when placed beyond its end.
    state->duration = std::max(state->duration, at);
    state->lastInsert = at;
    return *this;
}

}  // namespace orvia
