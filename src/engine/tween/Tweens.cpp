/*
 * Builds tweens for nodes, graphics, canvas groups and free values, and kills or looks them up by
 * target. Each factory method takes a state from TweenManager's pool and stores in it an untyped
 * target, a matching reader and writer, the end value and the duration, then returns a handle.
 * Readers and writers convert between the target's own type and the four floats of a TweenValue,
 * so the stepping code needs no knowledge of what it animates. The kill and query methods walk the
 * manager's active list and consider only live top-level entries.
 */
#include "engine/tween/Tweens.h"

#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenState.h"

#include <algorithm>

namespace orvia {

namespace {

// The pointer must have been stored as a Node*, because a cast back from void* applies no
// base-class adjustment. Storing an Object* here instead could give a wrong address.
Node& AsNode(void* target) { return *static_cast<Node*>(target); }

// Two-component values travel in x and y with the other two floats at zero, the same layout that
// Pair gives the end value.
TweenValue ReadScale(void* target) { return {AsNode(target).LocalScale(), 0.0f, 0.0f}; }
void WriteScale(void* target, const TweenValue& value) { AsNode(target).SetLocalScale(Vec2(value.x, value.y)); }

TweenValue ReadAnchored(void* target) { return {AsNode(target).AnchoredPosition(), 0.0f, 0.0f}; }
void WriteAnchored(void* target, const TweenValue& value) {
    AsNode(target).SetAnchoredPosition(Vec2(value.x, value.y));
}

TweenValue ReadAnchoredX(void* target) { return {AsNode(target).AnchoredPosition().x, 0.0f, 0.0f, 0.0f}; }
// The other axis is read again on every write instead of being remembered, so an X tween and a Y
// tween can run on one node together. With the node at (10, 20), writing 50 gives (50, 20).
void WriteAnchoredX(void* target, const TweenValue& value) {
    Node& node = AsNode(target);
    node.SetAnchoredPosition(Vec2(value.x, node.AnchoredPosition().y));
}

TweenValue ReadAnchoredY(void* target) { return {AsNode(target).AnchoredPosition().y, 0.0f, 0.0f, 0.0f}; }
// The single animated number sits in value.x even though it drives the y axis, since Scalar and
// ReadAnchoredY both put it there.
void WriteAnchoredY(void* target, const TweenValue& value) {
    Node& node = AsNode(target);
    node.SetAnchoredPosition(Vec2(node.AnchoredPosition().x, value.x));
}

TweenValue ReadSizeDelta(void* target) { return {AsNode(target).SizeDelta(), 0.0f, 0.0f}; }
void WriteSizeDelta(void* target, const TweenValue& value) { AsNode(target).SetSizeDelta(Vec2(value.x, value.y)); }

TweenValue ReadRotation(void* target) { return {AsNode(target).Rotation(), 0.0f, 0.0f, 0.0f}; }
void WriteRotation(void* target, const TweenValue& value) { AsNode(target).SetRotation(value.x); }

TweenValue ReadGraphicAlpha(void* target) { return {static_cast<Graphic*>(target)->Alpha(), 0.0f, 0.0f, 0.0f}; }
void WriteGraphicAlpha(void* target, const TweenValue& value) { static_cast<Graphic*>(target)->SetAlpha(value.x); }

TweenValue ReadGroupAlpha(void* target) { return {static_cast<CanvasGroup*>(target)->Alpha(), 0.0f, 0.0f, 0.0f}; }
void WriteGroupAlpha(void* target, const TweenValue& value) { static_cast<CanvasGroup*>(target)->SetAlpha(value.x); }

TweenValue ReadColor(void* target) {
    const Color color = static_cast<Graphic*>(target)->GetColor();
    return {color.r, color.g, color.b, color.a};
}
void WriteColor(void* target, const TweenValue& value) {
    static_cast<Graphic*>(target)->SetColor(Color{value.x, value.y, value.z, value.w});
}

// The target here is the accessor pair inside the pooled state, not an engine object. Calling an
// empty std::function would throw, so a missing getter reads as 0; the tweens made by Value have
// none.
TweenValue ReadFloatAccess(void* target) {
    const auto& access = *static_cast<FloatAccess*>(target);
    return {access.get ? access.get() : 0.0f, 0.0f, 0.0f, 0.0f};
}
void WriteFloatAccess(void* target, const TweenValue& value) {
    const auto& access = *static_cast<FloatAccess*>(target);
    if (access.set) {
        access.set(value.x);
    }
}

TweenValue ReadVec2Access(void* target) {
    const auto& access = *static_cast<Vec2Access*>(target);
    return {access.get ? access.get() : Vec2(0.0f), 0.0f, 0.0f};
}
void WriteVec2Access(void* target, const TweenValue& value) {
    const auto& access = *static_cast<Vec2Access*>(target);
    if (access.set) {
        access.set(Vec2(value.x, value.y));
    }
}

TweenValue ReadColorAccess(void* target) {
    const auto& access = *static_cast<ColorAccess*>(target);
    const Color color = access.get ? access.get() : Color{};
    return {color.r, color.g, color.b, color.a};
}
// Without a setter the write is skipped, and the tween still runs its time and callbacks.
void WriteColorAccess(void* target, const TweenValue& value) {
    const auto& access = *static_cast<ColorAccess*>(target);
    if (access.set) {
        access.set(Color{value.x, value.y, value.z, value.w});
    }
}

// Scalar and Pair must fill the same components as the reader and writer they are used with, or
// start and end would not line up.
TweenValue Scalar(float value) { return {value, 0.0f, 0.0f, 0.0f}; }
TweenValue Pair(Vec2 value) { return {value.x, value.y, 0.0f, 0.0f}; }

}  // namespace

// The same object comes in twice: as an Object* for tracking its life, and as its exact type for
// the reader and writer to cast back to.
Tween Tweens::Make(Object* target, void* typed, TweenReader read, TweenWriter write, TweenValue endValue,
                   float duration) {
    // Checked before Allocate, so a refused request takes no state from the pool and the caller
    // gets a default handle.
    if (!typed || !write) {
        Log::Warning("[Tween] A tween was asked for without a target; nothing animates");
        return {};
    }
    TweenState& state = TweenManager::Allocate(false);
    if (target) {
        state.targetToken = target->LifeToken();
        // Points into what the token just stored holds, so the two must be set and cleared
        // together.
        state.targetLife = state.targetToken.get();
        state.targetObject = target;
    }
    state.target = typed;
    state.read = read;
    state.write = write;
    state.end = endValue;
    // A negative duration becomes 0, so -0.5 gives a tween with no length. The cast is needed
    // because std::max wants both arguments of one type.
    state.duration = std::max(0.0, static_cast<double>(duration));
    return TweenManager::HandleOf(state);
}

Tween Tweens::Scale(Node* node, float endValue, float duration) {
    return Make(node, node, ReadScale, WriteScale, Pair(Vec2(endValue)), duration);
}

Tween Tweens::Scale(Node* node, Vec2 endValue, float duration) {
    return Make(node, node, ReadScale, WriteScale, Pair(endValue), duration);
}

Tween Tweens::AnchoredPosition(Node* node, Vec2 endValue, float duration) {
    return Make(node, node, ReadAnchored, WriteAnchored, Pair(endValue), duration);
}

Tween Tweens::AnchoredPositionX(Node* node, float endValue, float duration) {
    return Make(node, node, ReadAnchoredX, WriteAnchoredX, Scalar(endValue), duration);
}

Tween Tweens::AnchoredPositionY(Node* node, float endValue, float duration) {
    return Make(node, node, ReadAnchoredY, WriteAnchoredY, Scalar(endValue), duration);
}

Tween Tweens::SizeDelta(Node* node, Vec2 endValue, float duration) {
    return Make(node, node, ReadSizeDelta, WriteSizeDelta, Pair(endValue), duration);
}

// The angle is passed on without wrapping, so 350 and -10 are different end values.
Tween Tweens::Rotation(Node* node, float endDegrees, float duration) {
    return Make(node, node, ReadRotation, WriteRotation, Scalar(endDegrees), duration);
}

Tween Tweens::Fade(Graphic* graphic, float endAlpha, float duration) {
    return Make(graphic, graphic, ReadGraphicAlpha, WriteGraphicAlpha, Scalar(endAlpha), duration);
}

Tween Tweens::Fade(CanvasGroup* group, float endAlpha, float duration) {
    return Make(group, group, ReadGroupAlpha, WriteGroupAlpha, Scalar(endAlpha), duration);
}

// Inside this class the plain name Color finds the method, so the type has to be qualified.
Tween Tweens::Color(Graphic* graphic, orvia::Color endValue, float duration) {
    return Make(graphic, graphic, ReadColor, WriteColor, TweenValue(endValue.r, endValue.g, endValue.b, endValue.a),
                duration);
}

// No Object is recorded, so nothing here ties the tween to a lifetime. Whatever the getter and
// setter capture must stay valid for as long as the tween can call them.
Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration) {
    TweenState& state = TweenManager::Allocate(false);
    auto& access = state.access.emplace<FloatAccess>(FloatAccess{std::move(getter), std::move(setter)});
    // Points into the state's own variant, which works because pooled states keep their address.
    // Assigning another value to access would leave this pointer dangling.
    state.target = &access;
    state.read = ReadFloatAccess;
    state.write = WriteFloatAccess;
    state.end = Scalar(endValue);
    state.duration = std::max(0.0, static_cast<double>(duration));
    return TweenManager::HandleOf(state);
}

Tween Tweens::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue, float duration) {
    TweenState& state = TweenManager::Allocate(false);
    auto& access = state.access.emplace<Vec2Access>(Vec2Access{std::move(getter), std::move(setter)});
    state.target = &access;
    state.read = ReadVec2Access;
    state.write = WriteVec2Access;
    state.end = Pair(endValue);
    state.duration = std::max(0.0, static_cast<double>(duration));
    return TweenManager::HandleOf(state);
}

Tween Tweens::To(std::function<orvia::Color()> getter, std::function<void(orvia::Color)> setter,
                 orvia::Color endValue, float duration) {
    TweenState& state = TweenManager::Allocate(false);
    auto& access = state.access.emplace<ColorAccess>(ColorAccess{std::move(getter), std::move(setter)});
    state.target = &access;
    state.read = ReadColorAccess;
    state.write = WriteColorAccess;
    state.end = TweenValue(endValue.r, endValue.g, endValue.b, endValue.a);
    state.duration = std::max(0.0, static_cast<double>(duration));
    return TweenManager::HandleOf(state);
}

// With no getter the start would read as 0, so SetFrom supplies it: a run from 5 to 10 needs the 5
// given explicitly.
Tween Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
    return To(std::function<float()>{}, std::move(setter), to, duration).SetFrom(from);
}

Tween Tweens::Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> setter) {
    return To(std::function<Vec2()>{}, std::move(setter), to, duration).SetFrom(from);
}

// Returns how many top-level entries were killed; a sequence counts once, however many tweens it
// holds. A null target matches nothing.
int Tweens::Kill(const Object* target, KillMode mode) {
    if (!target) {
        return 0;
    }
    // Killing runs callbacks, which may create tweens: walk by index over the list as it was.
    auto& active = TweenManager::ActiveList();
    int count = 0;
    // Fixed before the loop: if there are 3 entries and a callback appends a fourth, index 3 is
    // not visited. The loop relies on the list not shrinking meanwhile.
    const std::size_t size = active.size();
    for (std::size_t i = 0; i < size; ++i) {
        // Refers to the pooled state and not to the vector's slot, so it survives a reallocation
        // of the list during KillState.
        TweenState& state = *active[i];
        // The killed flag is tested at each turn because a callback from an earlier kill may
        // already have killed this entry.
        if (!state.killed && !state.parent && TweenManager::Touches(state, target)) {
            TweenManager::KillState(state, mode);
            ++count;
        }
    }
    return count;
}

// Follows the same index walk as Kill, so tweens that callbacks append during it stay alive.
void Tweens::KillAll(KillMode mode) {
    auto& active = TweenManager::ActiveList();
    const std::size_t size = active.size();
    for (std::size_t i = 0; i < size; ++i) {
        TweenState& state = *active[i];
        if (!state.killed && !state.parent) {
            TweenManager::KillState(state, mode);
        }
    }
}

// The playing flag is not consulted, so a paused tween counts too.
bool Tweens::IsTweening(const Object* target) {
    if (!target) {
        return false;
    }
    for (const TweenState* state : TweenManager::ActiveList()) {
        if (!state->killed && !state->parent && TweenManager::Touches(*state, target)) {
            return true;
        }
    }
    return false;
}

}  // namespace orvia
