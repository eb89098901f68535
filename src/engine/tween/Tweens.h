#pragma once

#include "engine/core/Geometry.h"
#include "engine/tween/Tween.h"

#include <cstddef>
#include <functional>

#include <glm/vec4.hpp>

namespace orvia {

class CanvasGroup;
class Graphic;
class Node;
class Object;

// A tween's value, whatever its type: a float uses x, a Vec2 x and y, a Color all four.
using TweenValue = glm::vec4;
// How a tween reads and writes its target's property; plain functions, so stepping a tween
// calls no std::function and allocates nothing.
using TweenReader = TweenValue (*)(void* target);
using TweenWriter = void (*)(void* target, const TweenValue& value);

// Makes tweens. Each shortcut animates one property of a node or component from its value at
// the moment the tween starts (after its delay) to `endValue` over `duration` seconds, with the
// default ease (OutQuad) unless SetEase says otherwise. It plays from the next tween step on
// (the same frame's, when made before PostUpdate) and dies silently with its target: no further
// writes, OnKill still called. Free-value tweens drive anything through a getter and a setter;
// give them SetLink when what they drive can be destroyed. Static, main thread only.
class Tweens {
public:
    // Local scale of a node (uniform, or per axis).
    static Tween Scale(Node* node, float endValue, float duration);
    static Tween Scale(Node* node, Vec2 endValue, float duration);
    static Tween AnchoredPosition(Node* node, Vec2 endValue, float duration);
    static Tween AnchoredPositionX(Node* node, float endValue, float duration);
    static Tween AnchoredPositionY(Node* node, float endValue, float duration);
    static Tween SizeDelta(Node* node, Vec2 endValue, float duration);
    // Rotation about z in degrees, unwrapped: from 0 to 720 turns twice.
    static Tween Rotation(Node* node, float endDegrees, float duration);
    static Tween Fade(Graphic* graphic, float endAlpha, float duration);
    static Tween Fade(CanvasGroup* group, float endAlpha, float duration);
    static Tween Color(Graphic* graphic, orvia::Color endValue, float duration);
    // Fill amount of an image, or of anything with FillAmount() and SetFillAmount(float).
    template <typename T>
    static Tween Fill(T* image, float endValue, float duration) {
        return Make(
            image, image,
            [](void* target) { return TweenValue(static_cast<T*>(target)->FillAmount(), 0.0f, 0.0f, 0.0f); },
            [](void* target, const TweenValue& value) { static_cast<T*>(target)->SetFillAmount(value.x); },
            TweenValue(endValue, 0.0f, 0.0f, 0.0f), duration);
    }

    // Free values: the getter is read once when the tween starts, the setter gets every step.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    static Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue,
                    float duration);
    static Tween To(std::function<orvia::Color()> getter, std::function<void(orvia::Color)> setter,
                    orvia::Color endValue, float duration);
    // A value from `from` to `to` handed to `setter` every step (no getter needed).
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);
    static Tween Value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> setter);

    // Any property: `read` and `write` get `typed` (the target as its own type), the tween
    // dies with `target` when there is one.
    static Tween Make(Object* target, void* typed, TweenReader read, TweenWriter write, TweenValue endValue,
                      float duration);

    // Kills every tween that animates `target`, is linked to it, or is a sequence with a tween
    // of `target` inside (a popup that reopens mid-animation starts clean). Returns how many.
    static int Kill(const Object* target, KillMode mode = KillMode::Stop);
    static void KillAll(KillMode mode = KillMode::Stop);
    // Whether a live tween animates `target` or is linked to it (a sequence counts when a
    // tween inside it does).
    static bool IsTweening(const Object* target);
};

}  // namespace orvia
