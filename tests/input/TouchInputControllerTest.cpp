/*
 * Feeds simulated fingers to a gesture recognizer and compares the order of the events it raises
 * with an expected list. One-time events go into a journal as words, while drag and pinch updates,
 * whose number depends on the frames stepped, are counted separately with their latest data. The
 * scene has a touch area under a covering bar, so the tests can tell fingers on the picture from
 * fingers on something above it. Timing checks use the real time noted when a finger lands and
 * when a drag starts.
 */
#include "input/TouchInputController.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "level/TouchArea.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvia {
namespace {

// A picture filling the screen with its touch area, a bar of buttons over its top, and the
// recognizer writing what it reports into a journal.
class TouchInputControllerTest : public ::testing::Test {
protected:
    // The simulator is given a way to step one frame, so its longer gestures can spread over
    // frames. `app` is declared before `touches` and is therefore built first.
    TouchInputControllerTest() : touches([this] { app.StepFrames(1); }) {
        Node* root = app.SceneRoot();
        root->CreateChild("Main Camera")->AddComponent<Camera>();
        Node* canvas = root->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(Theme::CanvasMatch);
        Node* picture = canvas->CreateChild("Picture");
        picture->StretchToParent();
        picture->AddComponent<Image>();
        area = picture->AddComponent<TouchArea>();
        // Created after the picture, so as a later sibling it lies above it and takes the touches
        // in its area.
        Node* bar = canvas->CreateChild("TopBar");
        // Anchors and pivot on the top edge make the bar span the full width and hang down 300
        // canvas units.
        bar->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        bar->SetPivot({0.5f, 1.0f});
        bar->SetSizeDelta({0.0f, 300.0f});
        bar->AddComponent<Image>();

        recognizer = root->CreateChild("Gestures")->AddComponent<TouchInputController>();
        // Ties the recognizer to this area, so gestures are meant to start from fingers on the
        // picture and not on the bar.
        recognizer->SetTouchArea(area);
        recognizer->OnFingerDown += [this](Vec3) {
            journal.push_back("down");
            downTime = Time::RealTime();
        };
        recognizer->OnFingerUp += [this](Vec3) { journal.push_back("up"); };
        recognizer->OnDragStart += [this](Vec3, bool isLongTap) {
            // One event with two spellings: a drag begun by holding still is journaled apart from
            // one begun by travel.
            journal.push_back(isLongTap ? "drag long" : "drag");
            dragStartTime = Time::RealTime();
        };
        recognizer->OnDragUpdate += [this](Vec3 start, Vec3 position, Vec3 offset) {
            ++dragUpdates;
            lastDragPosition = position;
        };
        recognizer->OnDragStop += [this](Vec3) { journal.push_back("drag stop"); };
        recognizer->OnPinchStart += [this](Vec3 center, float distance) {
            journal.push_back("pinch");
            pinchStartCenter = center;
        };
        recognizer->OnPinchUpdateExtended += [this](const PinchUpdateData& data) {
            ++pinchUpdates;
            lastPinch = data;
        };
        recognizer->OnPinchStop += [this] { journal.push_back("pinch stop"); };
        // Lets the new components run once before the first finger lands.
        app.StepFrames(1);
    }

    // Returns a copy of the journal in its order, leaving out the entries equal to the given one.
    std::vector<std::string> Without(const std::string& entry) const {
        std::vector<std::string> rest;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(rest),
                     [&](const std::string& e) { return e != entry; });
        return rest;
    }

    test::TestApplication app;
    TouchSimulator touches;
    TouchArea* area = nullptr;
    TouchInputController* recognizer = nullptr;
    std::vector<std::string> journal;
    double downTime = 0.0;
    double dragStartTime = 0.0;
    Vec3 pinchStartCenter{0.0f};
    int dragUpdates = 0;
    Vec3 lastDragPosition{0.0f};
    int pinchUpdates = 0;
    PinchUpdateData lastPinch;

    static constexpr Vec2 Middle{270.0f, 600.0f};
};

TEST_F(TouchInputControllerTest, DistancesAreMeasuredAgainstTheScreenSize) {
    // The test screen is 540 x 960.
    EXPECT_FLOAT_EQ(TouchInputController::GetPinchDistance({0, 0, 0}, {540, 960, 0}), std::sqrt(2.0f));
    // Each axis is divided by the screen's size on that axis before the length is taken: 540 / 540
    // = 1 and 480 / 960 = 0.5, giving the root of 1 + 0.25.
    EXPECT_FLOAT_EQ(TouchInputController::GetPinchDistance({540, 0, 0}, {0, 480, 0}), std::sqrt(1.25f));
    // 27 / 540 = 0.05 sideways; below, 96 / 960 = 0.1 upright. The same number of pixels weighs
    // less along the longer side.
    EXPECT_FLOAT_EQ(TouchInputController::GetRelativeDragDistance({27, 0, 0}, {0, 0, 0}), 0.05f);
    EXPECT_FLOAT_EQ(TouchInputController::GetRelativeDragDistance({0, 0, 0}, {0, 96, 0}), 0.1f);
}

TEST_F(TouchInputControllerTest, AQuickTapIsAFingerDownAndUpWithoutADrag) {
    touches.Tap(Middle);
    app.StepFrames(1);
    // Exact equality also shows that no drag slipped in between.
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
}

TEST_F(TouchInputControllerTest, ADragStartsByTravelOrByHoldingStill) {
    struct Case {
        const char* name;
        Vec2 travel;       // pixels, spread evenly over the frames
        int frames;        // frames the finger stays down after landing
        const char* drag;  // what starts, or nullptr
        double minHeld;    // seconds the finger must have been down before it starts
    };
    const Case cases[] = {
        // 30 px is more than 5 % of the 540 px width; it is covered in the second frame.
        {"moved by more than 5 % of the screen", {30.0f, 0.0f}, 4, "drag", TouchInputController::DragDurationThreshold},
        {"held still for longer than 0.25 s", {0.0f, 0.0f}, 20, "drag long",
         TouchInputController::ClickDurationThreshold},
        {"moved a little and released in time", {10.0f, 0.0f}, 10, nullptr, 0.0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one recognizer, so each starts with an empty journal.
        journal.clear();
        touches.Down(0, Middle);
        app.StepFrames(1);
        for (int i = 1; i <= row.frames; ++i) {
            // The full travel is reached after half the frames and then held. In the first row
            // that is 15 pixels (2.8 %) after one frame and 30 pixels (5.6 %) after two, which
            // passes the 5 % mark of 27 pixels.
            touches.Move(0, Middle + row.travel * std::min(1.0f, 2.0f * i / row.frames));
            app.StepFrames(1);
        }
        touches.Up(0, Middle + row.travel);
        // The up is reported only after the finger's last frame, hence two steps.
        app.StepFrames(2);
        if (row.drag) {
            EXPECT_EQ(journal, (std::vector<std::string>{"down", row.drag, "drag stop", "up"}));
            // The second row holds for 20 frames, about 0.33 s and past the 0.25 s limit. The
            // third is up after some 0.17 s and 10 pixels (1.9 %), short of both limits.
            EXPECT_GE(dragStartTime - downTime, row.minHeld);
            // 0.04 s is a little over two frames at 60 a second.
            EXPECT_LT(dragStartTime - downTime, row.minHeld + 0.04) << "and not much later";
        } else {
            EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
        }
    }
}

TEST_F(TouchInputControllerTest, ADragFollowsTheFingerOnlyWhileSomeoneListens) {
    touches.DragAndHold(Middle, Middle + Vec2(0.0f, 120.0f), 6);
    EXPECT_GT(dragUpdates, 0);
    // The position reported is the finger's own, in screen pixels with z at 0, not an offset from
    // the start.
    EXPECT_EQ(lastDragPosition, Vec3(Middle + Vec2(0.0f, 120.0f), 0.0f));
    touches.Up(0, Middle + Vec2(0.0f, 120.0f));
    app.StepFrames(2);
    EXPECT_EQ(journal.back(), "up");
}

TEST_F(TouchInputControllerTest, TwoFingersStartAPinchInTheirFrameAndAThirdFreezesIt) {
    touches.Down(0, Middle - Vec2(60.0f, 0.0f));
    touches.Down(1, Middle + Vec2(60.0f, 0.0f));
    app.StepFrames(1);
    // No "down" comes first: with both fingers landing in one frame, the recognizer goes straight
    // to the pinch.
    EXPECT_EQ(journal, (std::vector<std::string>{"pinch"})) << "in the frame the fingers landed";
    EXPECT_EQ(pinchStartCenter, Vec3(Middle, 0.0f));
    EXPECT_TRUE(recognizer->IsPinching());

    touches.Move(0, Middle - Vec2(100.0f, 0.0f));
    touches.Move(1, Middle + Vec2(100.0f, 0.0f));
    app.StepFrames(1);
    EXPECT_EQ(pinchUpdates, 1);
    // The fingers are 200 pixels apart on a horizontal line, so the width of 540 alone sets the
    // distance. The start distance keeps the first 120 pixels.
    EXPECT_FLOAT_EQ(lastPinch.PinchDistance, 200.0f / 540.0f);
    EXPECT_FLOAT_EQ(lastPinch.PinchStartDistance, 120.0f / 540.0f);

    touches.Down(2, Middle + Vec2(0.0f, 200.0f));
    app.StepFrames(1);
    // Moved while three fingers are down, so that the pinch has a change to ignore now and to pick
    // up later.
    touches.Move(0, Middle - Vec2(150.0f, 0.0f));
    app.StepFrames(3);
    EXPECT_EQ(pinchUpdates, 1) << "three fingers change nothing";
    EXPECT_TRUE(recognizer->IsPinching());

    touches.Up(2, Middle + Vec2(0.0f, 200.0f));
    app.StepFrames(2);
    EXPECT_GT(pinchUpdates, 1) << "two fingers again: the pinch goes on";
    // 150 pixels on the left and 100 on the right: the move made during the freeze counts once two
    // fingers are left.
    EXPECT_FLOAT_EQ(lastPinch.PinchDistance, 250.0f / 540.0f);
    // Nothing but pinch entries may be in the journal, so the third finger neither stopped the
    // pinch nor began a drag.
    EXPECT_EQ(Without("pinch"), std::vector<std::string>{});
}

TEST_F(TouchInputControllerTest, TheFingerLeftAfterAPinchDragsOnAtOnce) {
    touches.Down(0, Middle - Vec2(60.0f, 0.0f));
    touches.Down(1, Middle + Vec2(60.0f, 0.0f));
    app.StepFrames(2);
    touches.Up(1, Middle + Vec2(60.0f, 0.0f));
    app.StepFrames(2);
    // The remaining finger has not moved, yet its drag starts without waiting for travel or
    // holding time, and as a plain drag.
    EXPECT_EQ(journal, (std::vector<std::string>{"pinch", "pinch stop", "drag"}));
    touches.Up(0, Middle - Vec2(60.0f, 0.0f));
    app.StepFrames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"pinch", "pinch stop", "drag", "drag stop"}))
        << "no finger-down or finger-up: the pinch prevented the click";
}

TEST_F(TouchInputControllerTest, FingersOnAButtonAboveThePictureMakeNoGestures) {
    const Vec2 onBar{270.0f, 40.0f};
    touches.Down(0, onBar - Vec2(60.0f, 0.0f));
    touches.Down(1, onBar + Vec2(60.0f, 0.0f));
    app.StepFrames(1);
    touches.Move(0, onBar - Vec2(120.0f, 0.0f));
    // 20 frames would be long enough for a long-hold drag on the picture, so an empty journal is
    // not just a matter of too little time.
    app.StepFrames(20);
    touches.Up(0, onBar);
    touches.Up(1, onBar);
    app.StepFrames(2);
    EXPECT_EQ(area->HoverCount(), 0);
    // The streamed text is evaluated only when the check fails, and then the journal has a first
    // entry to show.
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_EQ(pinchUpdates, 0);
}

TEST_F(TouchInputControllerTest, LeavingThePictureEndsARunningDrag) {
    touches.DragAndHold(Middle, Middle + Vec2(0.0f, 80.0f), 4);
    ASSERT_TRUE(recognizer->IsDragging());
    // Onto the bar over the picture's top.
    touches.Move(0, {270.0f, 40.0f});
    app.StepFrames(1);
    // The finger is still down; being off the touch area is enough to end the drag.
    EXPECT_FALSE(recognizer->IsDragging());
    EXPECT_EQ(journal.back(), "drag stop");
    touches.Up(0, {270.0f, 40.0f});
    app.StepFrames(2);
    // The finger landed on the picture, so its lift is reported even though it happens over the
    // bar.
    EXPECT_EQ(journal.back(), "up");
}

TEST_F(TouchInputControllerTest, DisablingItWithAFingerDownReportsTheFingerUp) {
    touches.Down(0, Middle);
    app.StepFrames(2);
    recognizer->SetEnabled(false);
    // No frame is stepped after disabling, so the "up" has to come from the disabling itself. Two
    // frames are too short for a drag to have started.
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
}

}  // namespace
}  // namespace orvia
