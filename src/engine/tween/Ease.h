#pragma once

#include <cstdint>
#include <functional>

namespace orvia {

// The standard easing set that tweens and sequences pick from by name. Each curve maps the
// normalized time of one loop (0..1) to the fraction of the change applied at that moment;
// Back and Elastic leave 0..1 on the way (that is their point), every curve starts at exactly 0
// and ends at exactly 1, so a tween lands on its end value without rounding drift.
enum class Ease : std::uint8_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// A hand-made curve (an artist's curve, a punch); it gets the normalized time and is not
// clamped at its ends, so a curve may end where it started.
using EaseCurve = std::function<float(float)>;

// The curves as pure functions, usable without a tween (scroll inertia, camera moves).
// Any thread.
namespace Easing {

// How far the Back eases pull back or overshoot; the classic value gives about 10 %.
inline constexpr float BackOvershoot = 1.70158f;

float Linear(float t);
float InSine(float t);
float OutSine(float t);
float InOutSine(float t);
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float InCubic(float t);
float OutCubic(float t);
float InOutCubic(float t);
float InQuart(float t);
float OutQuart(float t);
float InOutQuart(float t);
float InQuint(float t);
float OutQuint(float t);
float InOutQuint(float t);
float InExpo(float t);
float OutExpo(float t);
float InOutExpo(float t);
float InCirc(float t);
float OutCirc(float t);
float InOutCirc(float t);
float InBack(float t, float overshoot = BackOvershoot);
float OutBack(float t, float overshoot = BackOvershoot);
float InOutBack(float t, float overshoot = BackOvershoot);
float InElastic(float t);
float OutElastic(float t);
float InOutElastic(float t);
float InBounce(float t);
float OutBounce(float t);
float InOutBounce(float t);

// Evaluates the named curve; t is clamped to 0..1 and the ends are exact. `overshoot` only
// matters to the Back eases.
float Evaluate(Ease ease, float t, float overshoot = BackOvershoot);

// The name as written in code ("OutBack"), for logs and test names.
const char* Name(Ease ease);

// Every curve of the set, in declaration order (tests and tools iterate over it).
inline constexpr int Count = static_cast<int>(Ease::InOutBounce) + 1;

}  // namespace Easing

}  // namespace orvia
