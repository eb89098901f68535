/*
 * Turns the progress t of a tween, running from 0 to 1, into an eased fraction that starts at 0
 * and ends at 1. Evaluate is the way in when the curve is chosen at run time: it settles the ends
 * first, then hands t to the matching function. The curve functions can also be called directly,
 * but then most of them do not limit t. Nothing here keeps state, so the result depends on the
 * arguments alone. Back and elastic curves leave the 0 to 1 range on the way, so users of the
 * result must accept values outside it.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvia::Easing {

namespace {
constexpr float Pi = std::numbers::pi_v<float>;

float Pow2(float x) { return x * x; }
float Pow3(float x) { return x * x * x; }
float Pow4(float x) { return Pow2(Pow2(x)); }
float Pow5(float x) { return Pow4(x) * x; }
}  // namespace

float Linear(float t) { return t; }

float InSine(float t) { return 1.0f - std::cos(t * Pi * 0.5f); }
float OutSine(float t) { return std::sin(t * Pi * 0.5f); }
float InOutSine(float t) { return -(std::cos(Pi * t) - 1.0f) * 0.5f; }

float InQuad(float t) { return t * t; }
// The Out curves of the power family are the In curve turned round, 1 - In(1 - t): fast at first,
// slow at the end.
float OutQuad(float t) { return 1.0f - Pow2(1.0f - t); }
// Each half is the power curve squeezed to half its width and height, hence the factor 2^(n-1): 2
// here, 4, 8 and 16 for the higher powers. Both halves give 0.5 at t = 0.5, so there is no jump; t
// = 0.75 gives 1 - 0.25 * 0.5 = 0.875.
float InOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : 1.0f - Pow2(-2.0f * t + 2.0f) * 0.5f; }

float InCubic(float t) { return Pow3(t); }
float OutCubic(float t) { return 1.0f - Pow3(1.0f - t); }
float InOutCubic(float t) { return t < 0.5f ? 4.0f * Pow3(t) : 1.0f - Pow3(-2.0f * t + 2.0f) * 0.5f; }

float InQuart(float t) { return Pow4(t); }
float OutQuart(float t) { return 1.0f - Pow4(1.0f - t); }
float InOutQuart(float t) { return t < 0.5f ? 8.0f * Pow4(t) : 1.0f - Pow4(-2.0f * t + 2.0f) * 0.5f; }

float InQuint(float t) { return Pow5(t); }
float OutQuint(float t) { return 1.0f - Pow5(1.0f - t); }
float InOutQuint(float t) { return t < 0.5f ? 16.0f * Pow5(t) : 1.0f - Pow5(-2.0f * t + 2.0f) * 0.5f; }

// The exponential never reaches 0 by itself: at t = 0 it would give 2^-10, about 0.001, so the
// start is set by hand.
float InExpo(float t) { return t <= 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
float OutExpo(float t) { return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }
float InOutExpo(float t) {
    if (t <= 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return t < 0.5f ? std::exp2(20.0f * t - 10.0f) * 0.5f : (2.0f - std::exp2(-20.0f * t + 10.0f)) * 0.5f;
}

// The max keeps the root's argument from going below zero, which would give NaN when t lies
// slightly outside 0 to 1.
float InCirc(float t) { return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t)); }
float OutCirc(float t) { return std::sqrt(std::max(0.0f, 1.0f - Pow2(t - 1.0f))); }
float InOutCirc(float t) {
    return t < 0.5f ? (1.0f - std::sqrt(std::max(0.0f, 1.0f - Pow2(2.0f * t)))) * 0.5f
                    : (std::sqrt(std::max(0.0f, 1.0f - Pow2(-2.0f * t + 2.0f))) + 1.0f) * 0.5f;
}

// Dips below 0 while t < overshoot / (overshoot + 1). With an overshoot of 1, t = 0.25 gives
// 0.03125 - 0.0625 = -0.03125.
float InBack(float t, float overshoot) { return (overshoot + 1.0f) * Pow3(t) - overshoot * t * t; }
float OutBack(float t, float overshoot) {
    const float u = t - 1.0f;
    return 1.0f + (overshoot + 1.0f) * Pow3(u) + overshoot * u * u;
}
float InOutBack(float t, float overshoot) {
    // Both halves must use the same scaled overshoot, though any value of it lets them meet at
    // 0.5.
    const float s = overshoot * 1.525f;
    if (t < 0.5f) {
        const float u = 2.0f * t;
        return u * u * ((s + 1.0f) * u - s) * 0.5f;
    }
    const float u = 2.0f * t - 2.0f;
    return (u * u * ((s + 1.0f) * u + s) + 2.0f) * 0.5f;
}

float InElastic(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    // One swing takes 3 units of 10t, or 0.3 of the tween. The shift of 10.75 puts the sine at -1
    // when t = 1, so the curve arrives at 1.
    constexpr float c4 = 2.0f * Pi / 3.0f;
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
}
float OutElastic(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    constexpr float c4 = 2.0f * Pi / 3.0f;
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
}
float InOutElastic(float t) {
    if (t <= 0.0f || t >= 1.0f) {
        return t <= 0.0f ? 0.0f : 1.0f;
    }
    constexpr float c5 = 2.0f * Pi / 4.5f;
    return t < 0.5f ? -(std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5)) * 0.5f
                    : std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5) * 0.5f + 1.0f;
}

// Four parabolas with the same steepness, joined where each reaches 1. As n1 is d1 squared, the
// first gets there at t = 1 / d1; the later ones dip to 0.75, 0.9375 and 0.984375. For t = 0.5 the
// second applies: 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
    constexpr float n1 = 7.5625f;
    constexpr float d1 = 2.75f;
    if (t < 1.0f / d1) {
        return n1 * t * t;
    }
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        return n1 * t * t + 0.75f;
    }
    if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        return n1 * t * t + 0.9375f;
    }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }
float InOutBounce(float t) {
    return t < 0.5f ? (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f : (1.0f + OutBounce(2.0f * t - 1.0f)) * 0.5f;
}

float Evaluate(Ease ease, float t, float overshoot) {
    // The ends are pinned so that every tween lands exactly on its end value (and a yoyo exactly
    // back on its start), whatever the curve's rounding does near 0 and 1.
    if (!(t > 0.0f)) {
        // The negated test also sends NaN here, which t <= 0 would let through.
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return InSine(t);
        case Ease::OutSine: return OutSine(t);
        case Ease::InOutSine: return InOutSine(t);
        case Ease::InQuad: return InQuad(t);
        case Ease::OutQuad: return OutQuad(t);
        case Ease::InOutQuad: return InOutQuad(t);
        case Ease::InCubic: return InCubic(t);
        case Ease::OutCubic: return OutCubic(t);
        case Ease::InOutCubic: return InOutCubic(t);
        case Ease::InQuart: return InQuart(t);
        case Ease::OutQuart: return OutQuart(t);
        case Ease::InOutQuart: return InOutQuart(t);
        case Ease::InQuint: return InQuint(t);
        case Ease::OutQuint: return OutQuint(t);
        case Ease::InOutQuint: return InOutQuint(t);
        case Ease::InExpo: return InExpo(t);
        case Ease::OutExpo: return OutExpo(t);
        case Ease::InOutExpo: return InOutExpo(t);
        case Ease::InCirc: return InCirc(t);
        case Ease::OutCirc: return OutCirc(t);
        case Ease::InOutCirc: return InOutCirc(t);
        case Ease::InBack: return InBack(t, overshoot);
        case Ease::OutBack: return OutBack(t, overshoot);
        case Ease::InOutBack: return InOutBack(t, overshoot);
        case Ease::InElastic: return InElastic(t);
        case Ease::OutElastic: return OutElastic(t);
        case Ease::InOutElastic: return InOutElastic(t);
        case Ease::InBounce: return InBounce(t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce: return InOutBounce(t);
    }
    // A value without a case above eases linearly.
    return t;
}

const char* Name(Ease ease) {
    static constexpr const char* Names[] = {
        "Linear",
        "InSine", "OutSine", "InOutSine",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InBack", "OutBack", "InOutBack",
        "InElastic", "OutElastic", "InOutElastic",
        "InBounce", "OutBounce", "InOutBounce",
    };
    // The number of the enumerator is the index, so the table must keep the order of Ease and hold
    // at least Count names.
    const int index = static_cast<int>(ease);
    return index >= 0 && index < Count ? Names[index] : "Unknown";
}

}  // namespace orvia::Easing
