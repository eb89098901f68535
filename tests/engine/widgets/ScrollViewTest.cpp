/*
 * Drives scroll views with simulated drags, flicks and wheel turns and follows the content's
 * anchored position frame by frame. MakeScroll builds a viewport with content hung from its top
 * edge, so y is 0 with the top showing and grows as the content moves up. The first move of a drag
 * is spent on passing the threshold, and several expected distances are one move short for that
 * reason. The movement types, inertia, normalized position and change event are checked against
 * this one layout.
 */
#include "engine/widgets/ScrollView.h"

#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "support/EventTestScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orvia {
namespace {

// A list that, like the recycling lists, moves its content back by a row while it scrolls and
// tells the drag about it; and that can refuse drags, as the pinch-aware scroll view does.
class ShiftingScrollView : public ScrollView {
public:
    bool ignoreDrags = false;
    int drags = 0;

    // Moves the content and the drag's start position by the same amount. A drag places the
    // content relative to that start, so shifting the content alone would let the next drag event
    // pull it back.
    void ShiftContent(float dy) {
        Node* content = Content();
        content->SetAnchoredPosition(content->AnchoredPosition() + Vec2(0, dy));
        SetContentStartPosition(ContentStartPosition() + Vec2(0, dy));
    }
    void OnDrag(PointerEventData& eventData) override {
        // Returning before the base call leaves the content where it is, although the drag itself
        // still goes on.
        if (ignoreDrags) {
            return;
        }
        ++drags;
        ScrollView::OnDrag(eventData);
    }
};

class ScrollViewTest : public ::testing::Test {
protected:
    EventTestScene scene;
    TouchSimulator& touches = scene.Touches();
    Node* content = nullptr;

    // A 400 x 400 viewport in the middle of the screen with content 400 wide and `height` tall,
    // hanging from the viewport's top edge: it can scroll up by height - 400.
    template <typename T = ScrollView>
    T* MakeScroll(ScrollMovementType type, float height = 1200.0f) {
        Node* viewport = scene.AddBox(nullptr, "Viewport", {0, 0}, {400, 400});
        auto* scroll = viewport->AddComponent<T>();
        content = viewport->CreateChild("Content");
        // Anchors and pivot both sit on the top edge. With a height of 1200 this makes y = 0 the
        // top and y = 1200 - 400 = 800 the bottom, the limits that the tests below use.
        content->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
        content->SetPivot({0.5f, 1.0f});
        content->SetSizeDelta({400, height});
        scroll->SetContent(content);
        scroll->SetHorizontal(false);
        scroll->SetMovementType(type);
        // One frame lets the new hierarchy settle before the first touch or subscription.
        scene.Step();
        return scroll;
    }
    // Needs MakeScroll to have run, since content is null until then.
    float Y() const { return content->AnchoredPosition().y; }
    static Vec2 Screen(Vec2 world) { return EventTestScene::ToScreen(world); }
};

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFinger) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Elastic);
    int begins = 0;
    int ends = 0;
    scroll->BeginDrag.Subscribe([&](const PointerEventData&) { ++begins; });
    scroll->EndDrag.Subscribe([&](const PointerEventData&) { ++ends; });

    touches.Down(0, Screen({0, 0}));
    touches.Step();
    touches.Move(0, Screen({0, 20}));  // passes the threshold: the drag begins here
    touches.Step();
    EXPECT_EQ(begins, 1);
    EXPECT_TRUE(scroll->IsDragging());
    // Read after the drag has begun, so the 20 units spent on the threshold do not count in the
    // distances below.
    const float start = Y();
    for (int i = 1; i <= 5; ++i) {
        touches.Move(0, Screen({7.0f * i, 20.0f + 30.0f * i}));  // sideways too: only vertical scrolls
        touches.Step();
        EXPECT_NEAR(Y() - start, 30.0f * i, 1e-3f);
        EXPECT_EQ(content->AnchoredPosition().x, 0.0f);
    }
    touches.Up(0, Screen({35, 200}));
    touches.Step();
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(scroll->IsDragging());
    // The speed gathered during the drag must survive the release, because inertia starts from it.
    EXPECT_GT(scroll->Velocity().y, 0.0f);
}

TEST_F(ScrollViewTest, InertiaCarriesAFlickOnAndDeceleratesToAStop) {
    // Unrestricted movement and very tall content keep edges out of the way, so that slowing down
    // is the sole influence on the speed.
    ScrollView* scroll = MakeScroll(ScrollMovementType::Unrestricted, 100000.0f);
    touches.Drag(Screen({0, -150}), Screen({0, 150}), 10);
    const float v0 = scroll->Velocity().y;
    // An assertion that ends the test, because the speed is a divisor further down.
    ASSERT_GT(v0, 500.0f);

    float previous = Y();
    // Larger than any real step, so the first comparison passes.
    float previousStep = 1e9f;
    for (int frame = 0; frame < 60; ++frame) {
        scene.Step();
        const float step = Y() - previous;
        EXPECT_GT(step, 0.0f) << "keeps going the way it was flicked, frame " << frame;
        EXPECT_LT(step, previousStep) << "and slows down, frame " << frame;
        previous = Y();
        previousStep = step;
    }
    // Sixty frames are one second. The speed falls by a constant factor over equal times, so after
    // one second the ratio to the start is the rate itself.
    EXPECT_NEAR(scroll->Velocity().y / v0, scroll->DecelerationRate(), 0.01f)
        << "one second leaves DecelerationRate of the speed";

    scene.Step(600);
    // Compared exactly: decay by a factor only comes close to zero, so slow content has to be
    // stopped outright for this to hold.
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
    const float rest = Y();
    scene.Step();
    EXPECT_EQ(Y(), rest);
}

TEST_F(ScrollViewTest, WithoutInertiaOrAfterStopMovementTheContentStaysWhereReleased) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Unrestricted, 100000.0f);
    scroll->SetInertia(false);
    touches.Drag(Screen({0, -150}), Screen({0, 150}), 10);
    float released = Y();
    scene.Step(10);
    EXPECT_EQ(Y(), released);

    scroll->SetInertia(true);
    touches.Drag(Screen({0, -150}), Screen({0, 150}), 10);
    // Drag has already lifted the finger, so this cancels the inertia that would otherwise carry
    // the content on.
    scroll->StopMovement();
    released = Y();
    scene.Step(10);
    EXPECT_EQ(Y(), released);

    // A speed can also be set without a drag. 1000 units a second are about 17 in one frame.
    scroll->SetVelocity({0, 1000});
    scene.Step();
    EXPECT_GT(Y(), released);
    touches.Down(0, Screen({0, 0}));  // a finger landing on moving content catches it
    touches.Step();
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
}

TEST_F(ScrollViewTest, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Elastic);
    // Ten moves of 30 units, the first spent on the threshold, leave 270 of finger travel. The
    // content starts at its top edge, so the whole pull goes against the spring, and the bound
    // below is that 270.
    touches.DragAndHold(Screen({0, 100}), Screen({0, -200}), 10);
    const float pulled = Y();
    EXPECT_LT(pulled, -20.0f) << "it goes past the top edge";
    EXPECT_GT(pulled, -270.0f) << "with resistance: less far than the finger";

    touches.Up(0, Screen({0, -200}));
    touches.Step();
    // Taken one frame after the release, so the loop compares only frames in which the spring acts
    // alone.
    float previous = Y();
    for (int frame = 0; frame < 60; ++frame) {
        scene.Step();
        EXPECT_GE(Y(), previous) << "springs back without bouncing, frame " << frame;
        EXPECT_LE(Y(), 0.0f) << "and never overshoots the edge, frame " << frame;
        previous = Y();
    }
    EXPECT_NEAR(Y(), 0.0f, 0.5f);
    EXPECT_EQ(scroll->Velocity(), Vec2(0.0f));
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 1.0f, 1e-3f);
}

TEST_F(ScrollViewTest, ClampedContentNeverGoesPastItsEdges) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Clamped);
    touches.DragAndHold(Screen({0, 100}), Screen({0, -150}), 5);
    // An exact zero: clamped content does not give at the edge even while the finger is still
    // pulling.
    EXPECT_EQ(Y(), 0.0f);
    touches.Up(0, Screen({0, -150}));
    touches.Step();

    std::vector<float> seen;
    // Records the position at every report, so an overshoot that is corrected later would still be
    // caught.
    scroll->ValueChanged.Subscribe([&](Vec2) { seen.push_back(Y()); });
    // A hard flick towards the bottom: the drag and then the inertia both stop at 800.
    touches.Drag(Screen({0, -190}), Screen({0, 190}), 2);
    // A drag here has two moves of 190, and the first just begins it. Three drags therefore carry
    // the content about 570 units, and inertia has to bring it the rest of the way to 800.
    touches.Drag(Screen({0, -190}), Screen({0, 190}), 2);
    touches.Drag(Screen({0, -190}), Screen({0, 190}), 2);
    scene.Step(120);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (float y : seen) {
        EXPECT_GE(y, 0.0f);
        EXPECT_LE(y, 800.0f + 1e-3f);
    }
    EXPECT_NEAR(Y(), 800.0f, 1e-3f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.0f, 1e-3f);
}

TEST_F(ScrollViewTest, NormalizedPositionRoundTripsAndPlacesTheContent) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Elastic);
    scroll->SetHorizontal(true);
    content->SetSizeDelta({1000, 1200});  // 600 to scroll sideways, 800 up and down
    struct Case {
        Vec2 normalized;
        Vec2 anchored;
    };
    // The position follows as x = 300 - 600 * nx and y = 800 * (1 - ny). For {0.25, 0.75} that is
    // 300 - 150 = 150 and 800 * 0.25 = 200. Vertically 1 is the top and 0 the bottom.
    const Case cases[] = {
        {{0, 1}, {300, 0}},        // left and top edges showing
        {{1, 0}, {-300, 800}},     // right and bottom
        {{0.5f, 0.5f}, {0, 400}},  // the middle
        {{0.25f, 0.75f}, {150, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.normalized.x << ", " << c.normalized.y);
        // No step follows: the setter places the content at once, unlike the change event, which
        // waits for the frame.
        scroll->SetNormalizedPosition(c.normalized);
        EXPECT_NEAR(content->AnchoredPosition().x, c.anchored.x, 1e-2f);
        EXPECT_NEAR(content->AnchoredPosition().y, c.anchored.y, 1e-2f);
        EXPECT_NEAR(scroll->NormalizedPosition().x, c.normalized.x, 1e-4f);
        EXPECT_NEAR(scroll->NormalizedPosition().y, c.normalized.y, 1e-4f);
    }
    scroll->SetVerticalNormalizedPosition(0.1f);
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), 0.1f, 1e-4f);
    scroll->SetHorizontalNormalizedPosition(0.9f);
    EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), 0.9f, 1e-4f);
}

TEST_F(ScrollViewTest, ValueChangedReportsEachFrameTheContentMovedAndOnlyThen) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Elastic);
    std::vector<Vec2> values;
    scroll->ValueChanged.Subscribe([&](Vec2 value) { values.push_back(value); });
    scene.Step(3);
    EXPECT_TRUE(values.empty()) << "nothing moved";

    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_TRUE(values.empty()) << "reported from the frame, not from the setter";
    scene.Step();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0].y, 0.5f, 1e-4f);

    values.clear();
    // Four moves: the first begins the drag and the other three shift the content, which gives
    // three reports.
    touches.DragAndHold(Screen({0, 0}), Screen({0, 100}), 4);
    EXPECT_EQ(values.size(), 3u) << "the frame the drag began moves nothing yet, then one per frame";
    for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_LT(values[i].y, values[i - 1].y) << "content moving up shows further down";
    }
    touches.Up(0, Screen({0, 100}));
    touches.Step();
}

TEST_F(ScrollViewTest, ShiftingTheContentFromValueChangedKeepsTheDragAndTheSpeed) {
    auto* scroll = MakeScroll<ShiftingScrollView>(ScrollMovementType::Unrestricted, 100000.0f);
    int frame = 0;
    int shiftedAt = -1;
    scroll->ValueChanged.Subscribe([&](Vec2) {
        // The test on shiftedAt keeps this to a single shift. The content moves 30 a frame from
        // frame 2 on, so it stands at 120 in frame 5 and is put back to 20; without the guard it
        // would pass 100 again in frame 8.
        if (shiftedAt < 0 && Y() > 100.0f) {
            shiftedAt = frame;
            scroll->ShiftContent(-100.0f);
        }
    });
    touches.Down(0, Screen({0, -150}));
    touches.Step();
    float previous = Y();
    for (frame = 1; frame <= 10; ++frame) {
        touches.Move(0, Screen({0, -150.0f + 30.0f * frame}));
        touches.Step();
        if (frame >= 2) {  // the first movement only begins the drag
            // In the frame of the shift the finger's 30 and the shift's -100 add up to -70. The
            // other frames must show the plain 30, or the drag has lost its place.
            const float expected = frame == shiftedAt ? 30.0f - 100.0f : 30.0f;
            EXPECT_NEAR(Y() - previous, expected, 1e-3f) << "frame " << frame;
        }
        previous = Y();
    }
    const bool shifted = shiftedAt > 0;
    EXPECT_TRUE(shifted);
    // Nine frames at 1800 px/s bring the smoothed speed to about 1450; a shift taken for
    // movement would have pulled it down to about 1100.
    EXPECT_GT(scroll->Velocity().y, 1300.0f) << "the shift is not speed";
    EXPECT_LT(scroll->Velocity().y, 1800.0f);
    touches.Up(0, Screen({0, 150}));
    touches.Step();

    scroll->ignoreDrags = true;
    const float before = Y();
    // The finger landing also stops what inertia is left from the release above, as a touch on
    // moving content does, so the position has to hold from here.
    touches.Drag(Screen({0, -150}), Screen({0, 150}), 5);
    // Gives any speed wrongly picked up from the ignored drag time to show.
    scene.Step(30);
    EXPECT_NEAR(Y(), before, 1e-3f) << "an override of OnDrag decides";
}

TEST_F(ScrollViewTest, TheWheelScrollsByTheSensitivity) {
    ScrollView* scroll = MakeScroll(ScrollMovementType::Clamped);
    scroll->SetScrollSensitivity(50.0f);
    // Two notches at a sensitivity of 50 move the content by 100 units. A negative wheel value
    // raises y.
    touches.Wheel({0, -2}, Screen({0, 0}));  // towards the player: show what is below
    touches.Step();
    EXPECT_NEAR(Y(), 100.0f, 1e-3f);
    // Unclamped this would be 100 - 500 = -400.
    touches.Wheel({0, 10}, Screen({0, 0}));
    touches.Step();
    EXPECT_NEAR(Y(), 0.0f, 1e-3f) << "clamped at the top";
    // The viewport ends at 200 above the centre. Had the wheel counted here, y would have become
    // 100, so the zero below is a real check.
    touches.Wheel({0, -2}, Screen({0, 300}));  // outside the viewport
    touches.Step();
    EXPECT_NEAR(Y(), 0.0f, 1e-3f);
}

}  // namespace
}  // namespace orvia
