/*
 * Feeds simulated mouse, touch, wheel and key events into the input layer and checks what it
 * reports frame by frame. Events queue up until the scene steps; the step turns them into touches
 * with a phase, position and delta, and into per-frame sums for wheel and pinch. Tests therefore
 * send events first, step once, and read the state before the next step replaces it.
 */
#include "engine/input/Input.h"

#include "support/EventTestScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

namespace orvia {
namespace {

class InputTest : public ::testing::Test {
protected:
    EventTestScene scene;
    TouchSimulator& touches = scene.Touches();

    // SDL marks mouse events that it makes out of touches with this device id. The position
    // differs from the real finger's {50, 60}, so an event wrongly taken in would show.
    SDL_Event MouseFromTouch(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.button.which = SDL_TOUCH_MOUSEID;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = 100;
        event.button.y = 100;
        return event;
    }
};

TEST_F(InputTest, MouseActsAsFingerZeroThroughEveryPhase) {
    touches.SetDevice(TouchSimulator::Device::Mouse);
    struct FrameCase {
        const char* action;
        std::optional<Vec2> down;
        std::vector<Vec2> moves;
        std::optional<Vec2> up;
        TouchPhase phase;
        Vec2 position;
        Vec2 delta;
    };
    // The rows form one continuous gesture, and each starts from the state the row before left
    // behind. Deltas span the whole frame: two moves from 110 by way of 120 to 130 give 20, not
    // the last 10.
    const FrameCase frames[] = {
        {"press", Vec2(100, 200), {}, {}, TouchPhase::Began, {100, 200}, {0, 0}},
        {"move", {}, {{110, 190}}, {}, TouchPhase::Moved, {110, 190}, {10, -10}},
        {"hold still", {}, {}, {}, TouchPhase::Stationary, {110, 190}, {0, 0}},
        {"move twice in one frame", {}, {{120, 190}, {130, 190}}, {}, TouchPhase::Moved, {130, 190}, {20, 0}},
        {"release elsewhere", {}, {}, Vec2(140, 195), TouchPhase::Ended, {140, 195}, {10, 5}},
    };
    for (const FrameCase& frame : frames) {
        SCOPED_TRACE(frame.action);
        if (frame.down) touches.Down(0, *frame.down);
        for (Vec2 move : frame.moves) touches.Move(0, move);
        if (frame.up) touches.Up(0, *frame.up);
        scene.Step();
        ASSERT_EQ(Input::TouchCount(), 1);
        const Touch& touch = Input::GetTouch(0);
        EXPECT_EQ(touch.fingerId, 0);
        EXPECT_EQ(touch.type, TouchType::Mouse);
        EXPECT_EQ(touch.phase, frame.phase);
        EXPECT_EQ(touch.position, frame.position);
        EXPECT_EQ(touch.deltaPosition, frame.delta);
    }
    scene.Step();
    EXPECT_EQ(Input::TouchCount(), 0) << "an ended touch is reported for exactly one frame";
    EXPECT_EQ(Input::MousePosition(), Vec2(140, 195));
}

TEST_F(InputTest, MouseEventsSynthesisedFromTouchesAreIgnored) {
    touches.Down(0, {50, 60});
    Input::HandleSdlEvent(MouseFromTouch(SDL_MOUSEBUTTONDOWN));
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).type, TouchType::Direct);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(50, 60));
    Input::HandleSdlEvent(MouseFromTouch(SDL_MOUSEBUTTONUP));
    scene.Step();
    EXPECT_EQ(Input::TouchCount(), 1) << "the synthesised release must not lift the real finger";
}

TEST_F(InputTest, FingerIdsAreSmallStableAndReusedOnlyAfterTheEndedFrame) {
    touches.Down(0, {10, 10});
    touches.Down(1, {200, 300});
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).position, Vec2(200, 300)) << "normalized coordinates times the screen size";

    // The first finger lifts and a new one lands in the same frame: the new one must not take
    // id 0 while the lifted finger is still reported as ended under it.
    touches.Up(0, {10, 10});
    touches.Down(2, {405, 720});
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 3);
    // Looked up by id and not by index, so the test does not depend on the order in which the
    // three touches are listed.
    EXPECT_EQ(Input::FindTouch(0)->phase, TouchPhase::Ended);
    EXPECT_EQ(Input::FindTouch(1)->phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::FindTouch(2)->phase, TouchPhase::Began);
    EXPECT_EQ(Input::FindTouch(2)->position, Vec2(405, 720));

    // This frame drops the ended touch and frees id 0. The simulator's finger 3 then gets id 0,
    // which shows that reported ids are not the device's own numbers.
    scene.Step();
    touches.Down(3, {5, 5});
    scene.Step();
    ASSERT_NE(Input::FindTouch(0), nullptr) << "the freed id goes to the next finger";
    EXPECT_EQ(Input::FindTouch(0)->position, Vec2(5, 5));
    EXPECT_EQ(Input::FindTouch(1)->position, Vec2(200, 300));
    EXPECT_EQ(Input::FindTouch(2)->position, Vec2(405, 720));
}

TEST_F(InputTest, ATapBetweenTwoFramesIsReportedAsBeganThenEnded) {
    touches.Down(0, {30, 40});
    touches.Move(0, {35, 40});
    touches.Up(0, {36, 41});
    // All three events arrive before one frame, yet a frame reports one phase per touch. Began
    // keeps the position of the press, and the move and release wait for the next frame.
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(30, 40));
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vec2(36, 41));
    // Measured from the position reported in the Began frame: 36 - 30 = 6 and 41 - 40 = 1. The
    // move to 35 is never reported on its own.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(6, 1));
    scene.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, QuickTapsAtOnePlaceCountUp) {
    touches.Tap({100, 100});
    // About 5 pixels from the first tap, which is still near enough to count as the same place.
    touches.Down(0, {105, 102});
    scene.Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 2);
    touches.Up(0, {105, 102});
    scene.Step();

    scene.Clock().Advance(std::chrono::milliseconds(500));
    touches.Down(0, {105, 102});
    scene.Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1) << "too late for a double tap";
    touches.Up(0, {105, 102});
    scene.Step();

    // Lands soon after the last release, with no clock advance between, so distance alone must
    // reset the count.
    touches.Down(0, {300, 400});
    scene.Step();
    EXPECT_EQ(Input::GetTouch(0).tapCount, 1) << "too far for a double tap";
}

TEST_F(InputTest, LosingFocusCancelsHeldFingers) {
    touches.Down(0, {10, 10});
    scene.Step();
    touches.FocusLost();
    scene.Step();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    touches.Up(0, {10, 10});  // arrives late, for a finger that is already gone
    scene.Step();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, WheelAndTrackpadPinchAreSummedPerFrame) {
    touches.Wheel({0, 1}, {120, 130});
    touches.Wheel({0, 2}, {121, 131});
    touches.TrackpadPinch({270, 480}, 0.01f);
    touches.TrackpadPinch({270, 480}, 0.02f);
    EXPECT_EQ(Input::ScrollDelta(), Vec2(0.0f)) << "nothing shows before the frame";
    scene.Step();
    // Amounts add up, 1 + 2 = 3, while the position is that of the last wheel event.
    EXPECT_EQ(Input::ScrollDelta(), Vec2(0, 3));
    EXPECT_EQ(Input::ScrollPosition(), Vec2(121, 131));
    EXPECT_FLOAT_EQ(Input::PinchDelta(), 0.03f);
    EXPECT_EQ(Input::PinchCenter(), Vec2(270, 480));
    scene.Step();
    EXPECT_EQ(Input::ScrollDelta(), Vec2(0.0f));
    EXPECT_EQ(Input::PinchDelta(), 0.0f);
}

TEST_F(InputTest, KeysGoDownForOneFrameAndBackMeansEscapeOrTheSystemBackKey) {
    for (SDL_Keycode back : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        touches.KeyDown(back);
        scene.Step();
        EXPECT_TRUE(Input::BackPressed());
        EXPECT_TRUE(Input::GetKeyDown(back));
        EXPECT_TRUE(Input::GetKey(back));
        // No new event is sent before this step, so it shows the difference between the one-frame
        // press and the lasting held state.
        scene.Step();
        EXPECT_FALSE(Input::BackPressed());
        EXPECT_TRUE(Input::GetKey(back)) << "still held";
        touches.KeyUp(back);
        scene.Step();
        EXPECT_FALSE(Input::GetKey(back));
    }

    // Built by hand to set the repeat flag. Escape was released in the loop above, so the flag
    // alone has to keep this from counting as a press.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.repeat = 1;
    repeat.key.keysym.sym = SDLK_ESCAPE;
    Input::HandleSdlEvent(repeat);
    scene.Step();
    EXPECT_FALSE(Input::BackPressed()) << "a key repeat is not a new press";

    touches.KeyDown(SDLK_SPACE);
    scene.Step();
    EXPECT_TRUE(Input::GetKeyDown(SDLK_SPACE));
    EXPECT_FALSE(Input::BackPressed());
}

}  // namespace
}  // namespace orvia
