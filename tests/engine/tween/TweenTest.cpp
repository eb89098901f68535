/*
 * Exercises the tween engine by starting tweens through the public handles, stepping a counted
 * number of frames and comparing the driven values, callback counts and handle states with figures
 * worked out by hand. A frame lasts 1/60 s and durations are chosen to end on whole frames, so 0.5
 * s is 30 frames and frame 15 is the exact middle. Linear easing is set wherever a middle value is
 * checked by plain proportion. Tests that loop over a case table must reset shared counters for
 * each case, and the two small coroutine types near the top exist for the awaiting tests at the
 * end.
 */
#include "engine/render/CanvasGroup.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameEvents.h"
#include "engine/render/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/tween/Sequence.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

#include "support/LogCapture.h"

#include "support/TweenTestFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace orvia {
namespace {

// The smallest coroutine type there is: starts at once, frees itself when it ends.
struct FireAndForget {
    struct promise_type {
        // The caller gets an empty object with no link to the coroutine, so nothing outside can
        // resume or destroy the frame through it.
        FireAndForget get_return_object() { return {}; }
        // Without an initial suspension the body runs inside the call itself, which is why a test
        // can expect its first journal entry before any frame is stepped.
        std::suspend_never initial_suspend() noexcept { return {}; }
        // Not suspending at the end lets the frame destroy itself. Suspending here would leak it,
        // because no handle to it is kept.
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        // The caller has no object through which it could receive an exception, so one that
        // escapes the body ends the process instead of being lost.
        void unhandled_exception() { std::terminate(); }
    };
};

// A coroutine the test owns and may destroy while it is suspended.
struct OwnedCoroutine {
    struct promise_type {
        OwnedCoroutine get_return_object() {
            return OwnedCoroutine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        // The finished frame has to stay allocated until the owner destroys it. If it freed itself
        // here, the destructor of OwnedCoroutine would destroy it a second time.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    explicit OwnedCoroutine(std::coroutine_handle<promise_type> handle) : handle(handle) {}
    // The source is left with a null handle, so exactly one object destroys the frame. Declaring
    // this move constructor also removes the implicit copy, which would give the frame two owners.
    OwnedCoroutine(OwnedCoroutine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    // Destroying a suspended coroutine runs the destructors of the objects alive in its frame,
    // including the awaiter it is suspended on. That is the path the last test relies on to
    // withdraw a pending resumption.
    ~OwnedCoroutine() {
        if (handle) {
            handle.destroy();
        }
    }
    std::coroutine_handle<promise_type> handle;
};

// Steps whole frames the way the application does: clock, frame start, the tween hook, then
// the end-of-frame destruction of nodes.
class TweenTest : public test::TweenTestFixture {
protected:
    // Adds one entry to the journal. Tests compare the whole list, so both the order and the
    // number of events are checked.
    void Note(std::string entry) { journal.push_back(std::move(entry)); }

    // Counts completion callbacks. Tests that run several cases set it back to zero for each one,
    // since the fixture object lives for the whole test body.
    int completes = 0;
    int kills = 0;
};

// --- Reaching the end ------------------------------------------------------------------------

TEST_F(TweenTest, ScaleTweenReachesItsEndExactlyAtItsDurationAndCompletesOnce) {
    Node* node = Root()->CreateChild("Popup");
    node->SetLocalScale(0.0f);
    Tween tween = Tweens::Scale(node, 1.0f, 0.3f).OnComplete([this] { ++completes; });

    // 17 of 18 frames leaves the tween just short of its end, so a tween that finishes a frame
    // early fails here, and one that finishes a frame late fails after the next step.
    Step(17);  // 0.283 s
    EXPECT_LT(node->LocalScale().x, 1.0f);
    EXPECT_GT(node->LocalScale().x, 0.9f);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_EQ(completes, 0);

    Step(1);  // 0.3 s
    EXPECT_EQ(node->LocalScale(), Vec2(1.0f, 1.0f));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tween.IsActive()) << "a completed tween is killed by default";

    // Ten more frames show that a finished tween neither fires its callback again nor writes to
    // the node.
    Step(10);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(node->LocalScale(), Vec2(1.0f, 1.0f));
}

TEST_F(TweenTest, BackEasesOvershootAndStillLandOnTheEnd) {
    struct Case {
        Ease ease;
        float from, to;
        float beyond;  // a value the scale must pass on the way (beyond the range)
    };
    // The popup opening (back-out from 0 to 1) and closing (back-in from 1 to 0).
    const Case cases[] = {{Ease::OutBack, 0.0f, 1.0f, 1.05f}, {Ease::InBack, 1.0f, 0.0f, 1.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Easing::Name(c.ease));
        Node* node = Root()->CreateChild("Popup");
        node->SetLocalScale(c.from);
        Tweens::Scale(node, c.to, 0.3f).SetEase(c.ease);
        // Both cases can be judged by the highest value. Opening passes 1 near its end; closing
        // starts with negative eased progress, so going from 1 to 0 at progress -0.1 gives 1 + (0
        // - 1) * -0.1 = 1.1.
        float highest = c.from;
        // 0.3 s is 18 frames. They are stepped one at a time because the overshoot lasts only part
        // of the way and would be missed by sampling the end alone.
        for (int frame = 0; frame < 18; ++frame) {
            Step();
            highest = std::max(highest, node->LocalScale().x);
        }
        EXPECT_GT(highest, c.beyond);
        // The comparison is exact on purpose: the last step has to land on the end value itself,
        // without rounding left over from the curve.
        EXPECT_EQ(node->LocalScale().x, c.to);
    }
}

TEST_F(TweenTest, ShortcutsDriveTheirPropertyFromItsCurrentValue) {
    struct Targets {
        Node* node;
        Graphic* graphic;
        CanvasGroup* group;
        Image* fill;
    };
    struct Case {
        const char* name;
        std::function<Tween(Targets&)> make;
        std::function<TweenValue(Targets&)> read;
        TweenValue middle;
        TweenValue end;
    };
    // Pads a two-component value with zeros, so every case can be compared over the same four
    // components whatever type its property has.
    auto vec2 = [](Vec2 v) { return TweenValue(v, 0.0f, 0.0f); };
    auto scalar = [](float v) { return TweenValue(v, 0.0f, 0.0f, 0.0f); };
    // Every target starts at: scale (1, 1), anchored (10, 20), size (100, 100), rotation 0,
    // alpha 1, colour white, fill 1.
    const Case cases[] = {
        {"Scale uniform", [](Targets& t) { return Tweens::Scale(t.node, 3.0f, 0.5f); },
         [&](Targets& t) { return vec2(t.node->LocalScale()); }, vec2({2, 2}), vec2({3, 3})},
        {"Scale per axis", [](Targets& t) { return Tweens::Scale(t.node, Vec2(1.0f, 0.0f), 0.5f); },
         [&](Targets& t) { return vec2(t.node->LocalScale()); }, vec2({1, 0.5f}), vec2({1, 0})},
        {"AnchoredPosition", [](Targets& t) { return Tweens::AnchoredPosition(t.node, Vec2(0, -2000), 0.5f); },
         [&](Targets& t) { return vec2(t.node->AnchoredPosition()); }, vec2({5, -990}), vec2({0, -2000})},
        {"AnchoredPositionX", [](Targets& t) { return Tweens::AnchoredPositionX(t.node, 50.0f, 0.5f); },
         [&](Targets& t) { return vec2(t.node->AnchoredPosition()); }, vec2({30, 20}), vec2({50, 20})},
        {"AnchoredPositionY", [](Targets& t) { return Tweens::AnchoredPositionY(t.node, -20.0f, 0.5f); },
         [&](Targets& t) { return vec2(t.node->AnchoredPosition()); }, vec2({10, 0}), vec2({10, -20})},
        {"SizeDelta", [](Targets& t) { return Tweens::SizeDelta(t.node, Vec2(1, 1), 0.5f); },
         [&](Targets& t) { return vec2(t.node->SizeDelta()); }, vec2({50.5f, 50.5f}), vec2({1, 1})},
        {"Rotation", [](Targets& t) { return Tweens::Rotation(t.node, -360.0f, 0.5f); },
         [&](Targets& t) { return scalar(t.node->Rotation()); }, scalar(-180), scalar(-360)},
        {"Fade graphic", [](Targets& t) { return Tweens::Fade(t.graphic, 0.4f, 0.5f); },
         [&](Targets& t) { return scalar(t.graphic->Alpha()); }, scalar(0.7f), scalar(0.4f)},
        {"Fade canvas group", [](Targets& t) { return Tweens::Fade(t.group, 0.0f, 0.5f); },
         [&](Targets& t) { return scalar(t.group->Alpha()); }, scalar(0.5f), scalar(0.0f)},
        {"Color", [](Targets& t) { return Tweens::Color(t.graphic, Color{1, 0, 0, 0}, 0.5f); },
         [](Targets& t) {
             // The colour is read with its alpha, so the case also checks that alpha fades from 1
             // to 0 along with the other channels and is 0.5 at the middle.
             const Color c = t.graphic->GetColor();
             return TweenValue(c.r, c.g, c.b, c.a);
         },
         TweenValue(1, 0.5f, 0.5f, 0.5f), TweenValue(1, 0, 0, 0)},
        {"Fill", [](Targets& t) { return Tweens::Fill(t.fill, 0.0f, 0.5f); },
         [&](Targets& t) { return scalar(t.fill->FillAmount()); }, scalar(0.5f), scalar(0.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new node for each case gives the starting values the table assumes. Reusing one would
        // carry the end of one case into the start of the next.
        Node* node = Root()->CreateChild("Target");
        node->SetAnchoredPosition({10, 20});
        Targets targets{node, node->AddComponent<Graphic>(), node->AddComponent<CanvasGroup>(),
                        node->CreateChild("Bar")->AddComponent<Image>()};
        Tween tween = c.make(targets).SetEase(Ease::Linear);
        Step(15);
        const TweenValue middle = c.read(targets);
        // The halfway value passes through interpolation and accumulated frame time, so it gets a
        // tolerance; the end further down is compared exactly.
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(middle[i], c.middle[i], 1e-3f) << "component " << i;
        }
        Step(15);
        EXPECT_EQ(c.read(targets), c.end);
        EXPECT_FALSE(tween.IsActive());
        Node::DestroyImmediate(node);
    }
}

// Covers tweens on plain variables, where a getter supplies the start and a setter receives each
// value, next to Value, which is given both ends, and a relative tween whose end is an offset from
// the start.
TEST_F(TweenTest, FreeValuesAndRelativeEnds) {
    float number = 2.0f;
    Vec2 point{0, 0};
    Color tint = Color::White();
    float fromValue = -1.0f;
    Tweens::To([&] { return number; }, [&](float v) { number = v; }, 4.0f, 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return point; }, [&](Vec2 v) { point = v; }, Vec2(10, -10), 0.5f).SetEase(Ease::Linear);
    Tweens::To([&] { return tint; }, [&](Color c) { tint = c; }, Color::Clear(), 0.5f).SetEase(Ease::Linear);
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { fromValue = v; }).SetEase(Ease::InQuad);
    // The loading spinner: a full turn backwards from wherever it stands.
    Node* spinner = Root()->CreateChild("Spinner");
    spinner->SetRotation(30.0f);
    // With SetRelative the -360 is added to the starting 30, so the end is -330 and the middle is
    // 30 - 180 = -150. As an absolute end it would finish at -360.
    Tweens::Rotation(spinner, -360.0f, 0.5f).SetRelative().SetEase(Ease::Linear);

    Step(15);
    EXPECT_NEAR(number, 3.0f, 1e-4f);
    EXPECT_NEAR(point.x, 5.0f, 1e-4f);
    EXPECT_NEAR(point.y, -5.0f, 1e-4f);
    EXPECT_NEAR(tint.a, 0.5f, 1e-4f);
    // This one eases in quadratically, so half of the time gives 0.5 * 0.5 = 0.25, unlike its
    // linear neighbours.
    EXPECT_NEAR(fromValue, 0.25f, 1e-4f);
    EXPECT_NEAR(spinner->Rotation(), 30.0f - 180.0f, 1e-3f);
    Step(15);
    EXPECT_EQ(number, 4.0f);
    EXPECT_EQ(point, Vec2(10, -10));
    EXPECT_EQ(tint, Color::Clear());
    EXPECT_EQ(fromValue, 1.0f);
    EXPECT_EQ(spinner->Rotation(), -330.0f);
}

TEST_F(TweenTest, CustomCurvesShapeTheTween) {
    float value = 0.0f;
    // A punch: out and back again, ending where it started.
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetEase([](float t) { return std::sin(t * 3.14159265f); });
    Step(15);
    // Halfway the curve returns sin(pi / 2) = 1, so the value is already at the nominal end.
    EXPECT_NEAR(value, 1.0f, 1e-3f);
    Step(15);
    // The final value comes from the curve at t = 1, where the sine is about 0. The tween
    // therefore ends at 0 and not at its nominal end of 1, so completion must not force that end
    // onto a custom curve.
    EXPECT_NEAR(value, 0.0f, 1e-5f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
    Node* node = Root()->CreateChild("Item");
    Tween tween = Tweens::Scale(node, 2.0f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart([this] { Note("start"); });
    Step(10);
    node->SetLocalScale(1.5f);  // changed during the delay: the tween must start from here
    // 10 + 19 = 29 frames is one short of the 30-frame delay, so nothing may have started: no
    // callback, no write to the scale, and an elapsed time that excludes the delay.
    Step(19);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(node->LocalScale().x, 1.5f);
    EXPECT_EQ(tween.Elapsed(), 0.0f);
    Step(16);  // 0.25 s into the tween
    EXPECT_EQ(journal, std::vector<std::string>{"start"});
    // Halfway from 1.5 to 2 is 1.75. Had the start been read when the tween was created, with
    // scale 1, this would be 1.5.
    EXPECT_NEAR(node->LocalScale().x, 1.75f, 1e-3f);
    EXPECT_EQ(tween.Delay(), 0.5f);
}

// --- Loops -----------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
    struct Sample {
        int frame;  // frames since creation, 30 per loop
        float value;
    };
    struct Case {
        LoopType type;
        int loops;
        std::vector<Sample> samples;
        int stepCompletes;
    };
    // With 30 frames per loop, frame 40 is a third into the second loop: Restart gives 1/3, Yoyo
    // runs backwards and gives 1 - 1/3 = 2/3, and Incremental builds on the first loop and gives 1
    // + 1/3. Two Yoyo loops end back at 0, so the end value depends on whether the loop count is
    // odd.
    const Case cases[] = {
        {LoopType::Restart, 3, {{15, 0.5f}, {40, 1.0f / 3.0f}, {75, 0.5f}, {90, 1.0f}}, 3},
        {LoopType::Yoyo, 3, {{15, 0.5f}, {40, 2.0f / 3.0f}, {70, 1.0f / 3.0f}, {90, 1.0f}}, 3},
        {LoopType::Yoyo, 2, {{45, 0.5f}, {60, 0.0f}}, 2},
        {LoopType::Incremental, 3, {{15, 0.5f}, {40, 4.0f / 3.0f}, {75, 2.5f}, {90, 3.0f}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " x" + std::to_string(c.loops));
        float value = 0.0f;
        int stepCompletes = 0;
        completes = 0;
        Tween tween = Tweens::To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 0.5f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnStepComplete([&] { ++stepCompletes; })
                          .OnComplete([this] { ++completes; });
        int frame = 0;
        for (const Sample& sample : c.samples) {
            // Samples hold frames counted from creation, so only the difference to the previous
            // sample is stepped. They must be listed in rising order.
            Step(sample.frame - frame);
            frame = sample.frame;
            EXPECT_NEAR(value, sample.value, 1e-4f) << "frame " << frame;
        }
        // The last loop also counts as a step completion, so three loops give three, while
        // OnComplete fires once for the whole tween.
        EXPECT_EQ(stepCompletes, c.stepCompletes);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(tween.IsActive());
    }
}

TEST_F(TweenTest, EndlessYoyoKeepsGoingAndCountsItsLoops) {
    Node* hand = Root()->CreateChild("Hand");
    // A loop count of -1 means no end, so the full duration is infinite and there is no final
    // value to jump to.
    Tween tween = Tweens::Scale(hand, 0.6f, 1.0f).SetLoops(-1, LoopType::Yoyo).SetEase(Ease::Linear);
    EXPECT_TRUE(std::isinf(tween.FullDuration()));
    float lowest = 1.0f;
    for (int frame = 0; frame < 600; ++frame) {
        Step();
        lowest = std::min(lowest, hand->LocalScale().x);
        // ASSERT ends the test at the first value out of range instead of repeating the failure
        // for up to 600 frames. The small margin allows for float rounding at the turning points.
        ASSERT_GE(hand->LocalScale().x, 0.6f - 1e-4f);
        ASSERT_LE(hand->LocalScale().x, 1.0f + 1e-4f);
    }
    EXPECT_NEAR(lowest, 0.6f, 1e-3f);
    EXPECT_TRUE(tween.IsPlaying());
    // 600 frames are 10 s and a loop lasts 1 s. Each direction counts as one loop, so a trip there
    // and back counts as two.
    EXPECT_EQ(tween.CompletedLoops(), 10);
    tween.Complete();  // has no end: nothing happens
    EXPECT_TRUE(tween.IsPlaying());
}

// --- Control ---------------------------------------------------------------------------------

TEST_F(TweenTest, PausePlayRestartAndRewind) {
    float value = 0.0f;
    Tween tween = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear).SetDelay(0.25f);
    // The first 15 frames use up the 0.25 s delay and the next 15 bring the tween to its middle.
    Step(15 + 15);
    EXPECT_NEAR(value, 0.5f, 1e-4f);

    tween.Pause();
    Step(20);
    EXPECT_FALSE(tween.IsPlaying());
    EXPECT_NEAR(value, 0.5f, 1e-4f);

    tween.Play();
    // The 20 paused frames must not count: 15 + 6 = 21 of 30 frames gives 0.7. If time had gone on
    // during the pause, the tween would be over by now.
    Step(6);
    EXPECT_TRUE(tween.IsPlaying());
    EXPECT_NEAR(value, 0.7f, 1e-4f);

    tween.Restart();  // back to the start at once, and the delay plays again
    EXPECT_EQ(value, 0.0f);
    Step(14);
    EXPECT_EQ(value, 0.0f);
    // 14 + 7 = 21 frames since the restart, less 15 for the repeated delay, leaves 6 of 30, which
    // is 0.2.
    Step(7);
    EXPECT_NEAR(value, 0.2f, 1e-4f);

    // Rewind goes back to the start like Restart but leaves the tween paused, so a full second
    // later the value is still 0 and the handle is still active.
    tween.Rewind();
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(tween.IsPlaying());
    Step(60);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(tween.IsActive());
}

TEST_F(TweenTest, KillStopsWhereItIsUnlessAskedToComplete) {
    struct Case {
        KillMode mode;
        float value;
        int completes;
    };
    // Stop leaves the value at the middle and reports no completion. Complete first jumps to the
    // end and fires OnComplete. OnKill fires once either way.
    const Case cases[] = {{KillMode::Stop, 0.5f, 0}, {KillMode::Complete, 1.0f, 1}};
    for (const Case& c : cases) {
        float value = 0.0f;
        completes = kills = 0;
        Tween tween = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                          .SetEase(Ease::Linear)
                          .OnComplete([this] { ++completes; })
                          .OnKill([this] { ++kills; });
        Step(15);
        tween.Kill(c.mode);
        EXPECT_NEAR(value, c.value, 1e-4f);
        EXPECT_EQ(completes, c.completes);
        EXPECT_EQ(kills, 1);
        EXPECT_FALSE(tween.IsActive());
        // 30 frames are twice what the tween had left, so any tween still running after the kill
        // would have changed the value.
        Step(30);
        EXPECT_NEAR(value, c.value, 1e-4f);
        tween.Kill();  // a second kill of a dead handle does nothing
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenTest, GotoAndCompleteJumpAlongTheTimeline) {
    float value = 0.0f;
    Tween tween = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                      .SetEase(Ease::Linear)
                      .SetLoops(2, LoopType::Yoyo)
                      .SetAutoKill(false)
                      .OnComplete([this] { ++completes; });
    tween.Goto(0.25f);
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    // 0.6 s is 0.1 s into the second loop, which runs backwards: 1 - 0.1 / 0.5 = 0.8.
    tween.Goto(0.6f);  // into the backward loop
    EXPECT_NEAR(value, 0.8f, 1e-5f);
    EXPECT_EQ(completes, 0);
    tween.Complete();
    // Completing goes to the end of all loops, and for two Yoyo loops that is the starting value
    // 0, not the nominal end 1.
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(tween.IsComplete());
    EXPECT_TRUE(tween.IsActive()) << "kept alive without auto-kill";
    EXPECT_FALSE(tween.IsPlaying());
    // Restarting a completed tween works only because auto-kill is off. With the default, the
    // handle would be dead after Complete.
    tween.Restart();
    Step(15);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
    EXPECT_NEAR(tween.Elapsed(), 0.25f, 1e-4f);
}

TEST_F(TweenTest, KillingATargetsTweensStopsEveryAnimationOfIt) {
    Node* popup = Root()->CreateChild("Popup");
    Node* other = Root()->CreateChild("Other");
    auto* image = popup->AddComponent<Graphic>();
    Tween scale = Tweens::Scale(popup, 0.0f, 1.0f);
    Tween fadeOfComponent = Tweens::Fade(image, 0.0f, 1.0f);  // a component's tween is not the node's
    float value = 0.0f;
    Tween linked = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).SetLink(popup);
    // The tween of the popup sits behind a 0.2 s interval and only 5 frames pass, so it has not
    // begun when the kill comes. The sequence has to be found through its contents, not through
    // what is moving at the time.
    Sequence sequence = Sequence::Create().AppendInterval(0.2f).Append(Tweens::AnchoredPositionX(popup, 100, 1));
    Tween untouched = Tweens::Scale(other, 2.0f, 1.0f);
    Step(5);
    EXPECT_TRUE(Tweens::IsTweening(popup));

    // The three are the scale tween, the free value linked to the popup and the sequence, which
    // counts once as a whole. The fade has the component as its target and survives.
    EXPECT_EQ(Tweens::Kill(popup), 3);
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(linked.IsActive());
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_TRUE(fadeOfComponent.IsActive());
    EXPECT_TRUE(untouched.IsActive());
    EXPECT_FALSE(Tweens::IsTweening(popup));
    EXPECT_EQ(Tweens::Kill(image), 1);
    EXPECT_EQ(Tweens::Kill(popup), 0);
}

TEST_F(TweenTest, UnscaledTweensIgnoreThePausedGameAndTimeScaleSpeedsUp) {
    float game = 0.0f;
    float real = 0.0f;
    float fast = 0.0f;
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { game = v; }).SetEase(Ease::Linear);
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(UpdateType::Unscaled);
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { fast = v; }).SetEase(Ease::Linear).SetTimeScale(2.0f);
    Step(6);
    EXPECT_NEAR(game, 0.2f, 1e-4f);
    EXPECT_NEAR(real, 0.2f, 1e-4f);
    EXPECT_NEAR(fast, 0.4f, 1e-4f);
    // While the game is paused only the unscaled tween moves, from 6/30 to 12/30. Afterwards the
    // scaled one continues from 0.2 without catching up.
    Time::SetPaused(true);
    Step(6);
    EXPECT_NEAR(game, 0.2f, 1e-4f);
    EXPECT_NEAR(real, 0.4f, 1e-4f);
    Time::SetPaused(false);
    Step(6);
    EXPECT_NEAR(game, 0.4f, 1e-4f);
    EXPECT_NEAR(real, 0.6f, 1e-4f);
    // Twice the speed over the 12 unpaused frames gives 24/30 = 0.8, so the time scale of a tween
    // multiplies game time and stops with it.
    EXPECT_NEAR(fast, 0.8f, 1e-4f);
}

// --- Lifetime --------------------------------------------------------------------------------

TEST_F(TweenTest, ADestroyedTargetKillsItsTweenWithoutTouchingIt) {
    struct Case {
        const char* name;
        // Starts a tween on something of `node` and says how to destroy that something.
        std::function<Tween(Node* node, int* writes)> make;
        std::function<void(Node* node)> destroy;
    };
    const Case cases[] = {
        {"node, destroyed at the end of a frame", [](Node* node, int*) { return Tweens::Scale(node, 2.0f, 1.0f); },
         [](Node* node) { Node::Destroy(node); }},
        {"node, destroyed at once", [](Node* node, int*) { return Tweens::AnchoredPosition(node, {5, 5}, 1.0f); },
         [](Node* node) { Node::DestroyImmediate(node); }},
        {"component", [](Node* node, int*) { return Tweens::Fade(node->AddComponent<Graphic>(), 0.0f, 1.0f); },
         [](Node* node) { Node::DestroyComponent(node->GetComponent<Graphic>()); }},
        {"parent of the node", [](Node* node, int*) { return Tweens::Scale(node->CreateChild("Child"), 2.0f, 1.0f); },
         [](Node* node) { Node::Destroy(node); }},
        {"free value linked to the node",
         [](Node* node, int* writes) {
             return Tweens::Value(0.0f, 1.0f, 1.0f, [writes](float) { ++*writes; }).SetLink(node);
         },
         [](Node* node) { Node::Destroy(node); }},
        {"sequence with a tween of the node",
         [](Node* node, int* writes) {
             return Sequence::Create()
                 .Append(Tweens::Value(0.0f, 1.0f, 0.5f, [writes](float) { ++*writes; }))
                 .Append(Tweens::Scale(node, 2.0f, 0.5f));
         },
         [](Node* node) { Node::Destroy(node); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completes = kills = 0;
        int writes = 0;
        Node* node = Root()->CreateChild("Target");
        Tween tween = c.make(node, &writes).OnComplete([this] { ++completes; }).OnKill([this] { ++kills; });
        Step(5);
        c.destroy(node);
        Step(1);  // the object is freed at the end of this frame at the latest
        // The count is taken after the frame of the destruction, since a node destroyed at the end
        // of a frame may still be written to earlier in that frame. From here on it must not
        // change.
        const int writesAtDeath = writes;
        Step(1);
        EXPECT_FALSE(tween.IsActive());
        EXPECT_EQ(kills, 1);
        // 60 frames cover the full second that each of these tweens lasts, so one that was still
        // running would reach its end and raise the completion count.
        Step(60);
        EXPECT_EQ(writes, writesAtDeath);
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(kills, 1);
    }
}

TEST_F(TweenTest, ADroppedHandleDoesNotStopTheTweenAndAStaleHandleTouchesNothing) {
    float first = 0.0f;
    Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { first = v; });  // handle dropped at once
    Step(30);
    EXPECT_EQ(first, 1.0f);

    Tween old = Tweens::Value(0.0f, 1.0f, 0.5f, [](float) {});
    old.Kill();
    // The step gives the killed tween's slot time to be handed out again, so the next tween may
    // occupy the one the old handle refers to. Calls through the old handle must still miss the
    // new tween.
    Step(1);  // its slot goes back to the pool
    float second = 0.0f;
    Tween fresh = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { second = v; });
    old.Kill();
    old.Pause();
    old.Complete();
    EXPECT_FALSE(old.IsActive());
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old == fresh);
    Step(15);
    // Strictly between 0 and 1 at the middle shows that the stale calls neither stopped the new
    // tween nor completed it.
    EXPECT_GT(second, 0.0f);
    EXPECT_LT(second, 1.0f);
}

// Repeats bursts of 300 tweens that last 3 frames each and steps 4 frames after each burst, so all
// are finished before the next. The capacity reached by the first burst must then be enough for
// the other ten.
TEST_F(TweenTest, ThePoolIsReusedByAStreamOfShortTweens) {
    Node* node = Root()->CreateChild("Node");
    auto burst = [&] {
        for (int i = 0; i < 300; ++i) {
            Tweens::Scale(node, 1.0f + i, 0.05f);
        }
        Step(4);
    };
    burst();
    const std::size_t capacity = TweenManager::PoolCapacity();
    for (int round = 0; round < 10; ++round) {
        burst();
    }
    EXPECT_EQ(TweenManager::PoolCapacity(), capacity);
    EXPECT_EQ(TweenManager::ActiveCount(), 0u);
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweensDuringTheStep) {
    Node* node = Root()->CreateChild("Node");
    float later = 0.0f;
    Tween victim;
    Tween created;
    std::vector<Tween> crowd;
    // The first tween to step kills one that steps after it, and on completing starts new ones:
    // enough to make the pool grow while the step runs.
    Tween first = Tweens::Value(0.0f, 1.0f, 2.0f / 60.0f, [](float) {})
                      .OnUpdate([&] { victim.Kill(); })
                      .OnComplete([&] {
                          created = Tweens::Scale(node, 2.0f, 10.0f / 60.0f).SetEase(Ease::Linear);
                          for (int i = 0; i < 600; ++i) {
                              crowd.push_back(Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {}));
                          }
                      });
    victim = Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { later = v; }).SetEase(Ease::Linear);
    Tween selfKilling = Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {});
    // The callback holds the handle by reference and kills the tween from inside its own step, so
    // the step must cope with its current tween dying during the callback.
    selfKilling.OnUpdate([&] { selfKilling.Kill(); });

    Step(1);
    EXPECT_EQ(later, 0.0f) << "killed before its turn in the same step";
    EXPECT_FALSE(victim.IsActive());
    EXPECT_FALSE(selfKilling.IsActive());
    // The first tween lasts 2 frames, so it completes here and its callback creates 601 tweens in
    // the middle of the step. None of them may move until the next one.
    Step(1);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(created.IsActive());
    EXPECT_EQ(node->LocalScale().x, 1.0f) << "a tween made during a step starts with the next one";
    Step(1);
    // One of ten linear frames from 1 to 2 gives 1.1. Had the tween also moved in the frame that
    // created it, this would be 1.2.
    EXPECT_NEAR(node->LocalScale().x, 1.1f, 1e-4f);
    // The 600 tweens of the crowd plus the one that scales the node.
    EXPECT_EQ(TweenManager::ActiveCount(), 601u);
    for (Tween& tween : crowd) {
        tween.Kill();
    }
}

TEST_F(TweenTest, ACallbackThatThrowsIsLoggedAndTheTweenGoesOn) {
    LogCapture log;
    float value = 0.0f;
    Tween tween = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                      .OnStart([] { throw std::runtime_error("broken handler"); })
                      .OnComplete([this] { ++completes; });
    // The 0.5 s tween takes exactly 30 frames, so the throwing callback may not cost it a single
    // one; otherwise it would still be short of its end here.
    Step(30);
    EXPECT_TRUE(log.Contains("[Tween]"));
    EXPECT_TRUE(log.Contains("broken handler"));
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(tween.IsActive());
}

// --- Awaiting --------------------------------------------------------------------------------

FireAndForget AwaitTween(Tween tween, std::function<void(std::string)> note) {
    note("waiting");
    // The awaited result is true when the tween reached its end and false when it was killed
    // first.
    const bool completed = co_await tween.AwaitCompletion();
    note(completed ? "completed" : "killed");
}

TEST_F(TweenTest, ACoroutineAwaitsCompletionAndResumesAfterTheStep) {
    Node* node = Root()->CreateChild("Popup");
    node->SetLocalScale(0.0f);
    Tween open = Tweens::Scale(node, 1.0f, 0.3f).SetEase(Ease::OutBack).OnComplete([this] { Note("OnComplete"); });
    // A tween stepped after the one awaited: it must have moved in the same step before the
    // coroutine resumes, or the resumption happened inside the iteration.
    float after = 0.0f;
    Tweens::Value(0.0f, 1.0f, 1.0f, [&](float v) { after = v; }).SetEase(Ease::Linear);
    AwaitTween(open, [this, &after](std::string entry) {
        // Prints the other tween's value with two decimals. After 18 frames it is 18/60 = 0.30,
        // while a coroutine resumed before that tween had moved would see 17/60 and print 0.28.
        Note(entry + (entry == "completed" ? " after=" + std::to_string(after).substr(0, 4) : ""));
        if (entry == "completed") {
            // Creating and killing tweens from the resumed coroutine is safe.
            Tweens::Scale(SceneManager::SceneRoot(), 2.0f, 1.0f).Kill();
        }
    });
    EXPECT_EQ(journal, std::vector<std::string>{"waiting"});
    Step(17);
    EXPECT_EQ(journal.size(), 1u);
    Step(1);
    // The list fixes the order as well: the tween's own OnComplete callback runs before the
    // awaiting coroutine resumes.
    EXPECT_EQ(journal, (std::vector<std::string>{"waiting", "OnComplete", "completed after=0.30"}));
    EXPECT_EQ(node->LocalScale().x, 1.0f);
}

TEST_F(TweenTest, AwaitingAKilledTweenResumesWithFalse) {
    Tween tween = Tweens::Value(0.0f, 1.0f, 1.0f, [](float) {});
    AwaitTween(tween, [this](std::string entry) { Note(entry); });
    Step(3);
    // Kill only marks the coroutine for resumption; the next step resumes it. Code that calls Kill
    // therefore never has the waiting coroutine run in the middle of its own statement.
    tween.Kill();
    EXPECT_EQ(journal.size(), 1u) << "resumed by the manager, not inside Kill";
    Step(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"waiting", "killed"}));

    // An awaited tween that is already dead does not suspend at all.
    journal.clear();
    AwaitTween(tween, [this](std::string entry) { Note(entry); });
    // No frame is stepped before this check, so both entries must have been written during the
    // call itself.
    EXPECT_EQ(journal, (std::vector<std::string>{"waiting", "killed"}));
}

// Counts only after the await, so the counter rises only if the coroutine is really resumed. The
// pointer must stay valid for as long as the coroutine can be.
OwnedCoroutine AwaitAndCount(Tween tween, int* resumed) {
    co_await tween.AwaitCompletion();
    ++*resumed;
}

TEST_F(TweenTest, ADestroyedCoroutineIsNeverResumed) {
    int resumed = 0;
    Tween first = Tweens::Value(0.0f, 1.0f, 0.1f, [](float) {});
    Tween second = Tweens::Value(0.0f, 1.0f, 0.1f, [](float) {});
    {
        OwnedCoroutine waiting = AwaitAndCount(first, &resumed);
    }  // destroyed while suspended
    {
        OwnedCoroutine queued = AwaitAndCount(second, &resumed);
        second.Kill();  // its resumption is queued...
    }  // ...and withdrawn here
    // Waits on the same tween as the destroyed coroutine did. This shows that withdrawing one
    // waiter leaves the tween running and able to resume another.
    OwnedCoroutine kept = AwaitAndCount(first, &resumed);
    // The tween takes 6 frames, so 10 cover its completion and the resumption. The count of 1
    // comes from the kept coroutine alone.
    Step(10);
    EXPECT_EQ(resumed, 1);
}

}  // namespace
}  // namespace orvia
