#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvia {
namespace {

Ease EaseAt(int index) { return static_cast<Ease>(index); }

TEST(TweenEaseTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
    for (int i = 0; i < Easing::Count; ++i) {
        SCOPED_TRACE(Easing::Name(EaseAt(i)));
        EXPECT_EQ(Easing::Evaluate(EaseAt(i), 0.0f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(EaseAt(i), 1.0f), 1.0f);
        // Outside 0..1 the time is clamped, so a late frame never extrapolates a curve.
        EXPECT_EQ(Easing::Evaluate(EaseAt(i), -0.5f), 0.0f);
        EXPECT_EQ(Easing::Evaluate(EaseAt(i), 1.5f), 1.0f);
    }
}

TEST(TweenEaseTest, KnownValuesOfTheStandardCurves) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 0.29289322f},   // 1 - cos(pi/4)
        {Ease::OutSine, 0.5f, 0.70710678f},  // sin(pi/4)
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::InQuart, 0.5f, 0.0625f},
        {Ease::OutQuart, 0.5f, 0.9375f},
        {Ease::InQuint, 0.5f, 0.03125f},
        {Ease::OutQuint, 0.5f, 0.96875f},
        {Ease::InExpo, 0.5f, 0.03125f},  // 2^-5
        {Ease::OutExpo, 0.5f, 0.96875f},
        {Ease::InCirc, 0.5f, 0.13397460f},  // 1 - sqrt(0.75)
        {Ease::OutCirc, 0.5f, 0.86602540f},
        {Ease::InBack, 0.5f, -0.08769750f},  // pulls back below the start first
        {Ease::OutBack, 0.5f, 1.08769750f},  // overshoots the end
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 1.0f / 2.75f, 1.0f},  // the first bounce touches the end
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::OutElastic, 0.5f, 1.015625f},  // 2^-5 * sin(4.25 * 2pi/3) + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Easing::Name(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
}

TEST(TweenEaseTest, InCurvesMirrorOutCurvesAndInOutCurvesPassTheMiddle) {
    // Families in the enum come as In, Out, InOut after Linear.
    for (int first = static_cast<int>(Ease::InSine); first < Easing::Count; first += 3) {
        const Ease in = EaseAt(first);
        const Ease out = EaseAt(first + 1);
        const Ease inOut = EaseAt(first + 2);
        SCOPED_TRACE(Easing::Name(in));
        for (float t = 0.05f; t < 1.0f; t += 0.05f) {
            EXPECT_NEAR(Easing::Evaluate(in, t), 1.0f - Easing::Evaluate(out, 1.0f - t), 2e-5f) << "t=" << t;
        }
        EXPECT_NEAR(Easing::Evaluate(inOut, 0.5f), 0.5f, 1e-5f);
    }
}

TEST(TweenEaseTest, BackOvershootIsAdjustable) {
    // Without overshoot the back curve is a plain cubic; more overshoot goes further past the end.
    for (float t = 0.1f; t < 1.0f; t += 0.1f) {
        EXPECT_NEAR(Easing::Evaluate(Ease::OutBack, t, 0.0f), Easing::OutCubic(t), 1e-6f);
    }
    EXPECT_GT(Easing::Evaluate(Ease::OutBack, 0.7f, 3.0f), Easing::Evaluate(Ease::OutBack, 0.7f));
    float peak = 0.0f;
    for (float t = 0.0f; t <= 1.0f; t += 0.001f) {
        peak = std::max(peak, Easing::OutBack(t));
    }
    EXPECT_NEAR(peak, 1.1f, 1e-3f);  // the classic 10 % overshoot
}

}  // namespace
}  // namespace orvia
