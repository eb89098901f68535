/*
 * Builds SDL events by hand and passes each straight to Input::HandleSdlEvent, so a test can play
 * fingers, a mouse, a wheel or keys without real hardware. The single-event methods only send; the
 * gestures are made of them and call Step in between, so that press, movement and release fall
 * into separate frames. Down, Move and Up share _last, the latest point of each finger, from which
 * the next event's relative motion is worked out, so they store the new point only after sending.
 * The chosen device decides whether these three send finger or mouse events.
 */
#include "support/TouchSimulator.h"

#include "engine/input/Input.h"
#include "engine/core/Screen.h"

#include <SDL_mouse.h>
#include <SDL_touch.h>

#include <cmath>
#include <utility>

namespace orvia {

namespace {
// Arbitrary device and finger ids, far from what Input hands out, so tests see the mapping.
constexpr SDL_TouchID FakeTouchDevice = 7;
constexpr SDL_FingerID FingerIdBase = 1000;
}  // namespace

TouchSimulator::TouchSimulator(StepFrame stepFrame, Device device)
    : _stepFrame(std::move(stepFrame)), _device(device) {}

// The finger also indexes _last, which has ten entries, so it must lie in 0 to 9. The type and the
// previous point come from the caller's state; nothing is stored here.
SDL_Event TouchSimulator::FingerEvent(Uint32 type, int finger, Vec2 screenPoint) const {
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = FakeTouchDevice;
    event.tfinger.fingerId = FingerIdBase + finger;
    // SDL gives finger positions as fractions of the window: on a screen 800 pixels wide, x = 200
    // is sent as 0.25.
    event.tfinger.x = screenPoint.x / static_cast<float>(Screen::Width());
    event.tfinger.y = screenPoint.y / static_cast<float>(Screen::Height());
    const Vec2 previous = _last[finger];
    event.tfinger.dx = (screenPoint.x - previous.x) / static_cast<float>(Screen::Width());
    event.tfinger.dy = (screenPoint.y - previous.y) / static_cast<float>(Screen::Height());
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    return event;
}

SDL_Event TouchSimulator::MouseButtonEvent(Uint32 type, Vec2 screenPoint) const {
    SDL_Event event{};
    event.type = type;
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    // Mouse events carry whole pixels. Rounding sends 10.6 as 11, where a bare cast would cut it
    // to 10.
    event.button.x = static_cast<Sint32>(std::lround(screenPoint.x));
    event.button.y = static_cast<Sint32>(std::lround(screenPoint.y));
    return event;
}

void TouchSimulator::Send(const SDL_Event& event) { Input::HandleSdlEvent(event); }

void TouchSimulator::Down(int finger, Vec2 screenPoint) {
    if (_device == Device::Mouse) {
        Send(MouseButtonEvent(SDL_MOUSEBUTTONDOWN, screenPoint));
    } else {
        Send(FingerEvent(SDL_FINGERDOWN, finger, screenPoint));
    }
    _last[finger] = screenPoint;
}

void TouchSimulator::Move(int finger, Vec2 screenPoint) {
    if (_device == Device::Mouse) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.which = 0;
        // The held-button mask is what marks this motion as a drag; MouseMove leaves it zero for a
        // hover.
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = static_cast<Sint32>(std::lround(screenPoint.x));
        event.motion.y = static_cast<Sint32>(std::lround(screenPoint.y));
        // Measured from the point that the previous Down, Move or Up left in _last, which is why
        // _last is updated last.
        event.motion.xrel = static_cast<Sint32>(std::lround(screenPoint.x - _last[finger].x));
        event.motion.yrel = static_cast<Sint32>(std::lround(screenPoint.y - _last[finger].y));
        Send(event);
    } else {
        Send(FingerEvent(SDL_FINGERMOTION, finger, screenPoint));
    }
    _last[finger] = screenPoint;
}

void TouchSimulator::Up(int finger, Vec2 screenPoint) {
    if (_device == Device::Mouse) {
        Send(MouseButtonEvent(SDL_MOUSEBUTTONUP, screenPoint));
    } else {
        Send(FingerEvent(SDL_FINGERUP, finger, screenPoint));
    }
    _last[finger] = screenPoint;
}

// Leaves _last alone and sends no relative motion, so a hover does not shift the starting point of
// a finger's next move.
void TouchSimulator::MouseMove(Vec2 screenPoint) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.which = 0;
    event.motion.x = static_cast<Sint32>(std::lround(screenPoint.x));
    event.motion.y = static_cast<Sint32>(std::lround(screenPoint.y));
    Send(event);
}

void TouchSimulator::Wheel(Vec2 notches, Vec2 screenPoint) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = 0;
    // The whole-number fields drop the fraction: half a notch gives y = 0 and preciseY = 0.5, so
    // only a reader of the precise fields sees it.
    event.wheel.x = static_cast<Sint32>(notches.x);
    event.wheel.y = static_cast<Sint32>(notches.y);
    event.wheel.preciseX = notches.x;
    event.wheel.preciseY = notches.y;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = static_cast<Sint32>(std::lround(screenPoint.x));
    event.wheel.mouseY = static_cast<Sint32>(std::lround(screenPoint.y));
    Send(event);
}

void TouchSimulator::TrackpadPinch(Vec2 center, float distanceChange) {
    SDL_Event event{};
    event.type = SDL_MULTIGESTURE;
    event.mgesture.touchId = FakeTouchDevice;
    event.mgesture.dDist = distanceChange;
    // The centre is normalized like a finger position, while dDist is passed on as given, so the
    // caller supplies it in SDL's normalized units and not in pixels.
    event.mgesture.x = center.x / static_cast<float>(Screen::Width());
    event.mgesture.y = center.y / static_cast<float>(Screen::Height());
    event.mgesture.numFingers = 2;
    Send(event);
}

void TouchSimulator::KeyDown(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    Send(event);
}

void TouchSimulator::KeyUp(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    event.key.keysym.sym = key;
    Send(event);
}

void TouchSimulator::FocusLost() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Send(event);
}

// Zero or a negative count steps nothing.
void TouchSimulator::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        _stepFrame();
    }
}

void TouchSimulator::Tap(Vec2 screenPoint) {
    Down(0, screenPoint);
    Step();
    Up(0, screenPoint);
    Step();
}

void TouchSimulator::DragAndHold(Vec2 from, Vec2 to, int frames) {
    Down(0, from);
    Step();
    // At least one move is needed to reach `to`, and a zero count would divide by zero below.
    frames = frames < 1 ? 1 : frames;
    for (int i = 1; i <= frames; ++i) {
        // Counting from 1 makes t end at 1: four frames give 0.25, 0.5, 0.75 and 1. The starting
        // point already had its frame with the press.
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        Move(0, from + (to - from) * t);
        Step();
    }
}

void TouchSimulator::Drag(Vec2 from, Vec2 to, int frames) {
    DragAndHold(from, to, frames);
    Up(0, to);
    Step();
}

// Needs the touch device, as mouse events carry no finger index. From 100 to 200 pixels over two
// frames, each finger's offset from the centre goes 50, 75, 100.
void TouchSimulator::Pinch(Vec2 center, float startDistance, float endDistance, int frames) {
    const Vec2 half(startDistance * 0.5f, 0.0f);
    Down(0, center - half);
    Down(1, center + half);
    Step();
    frames = frames < 1 ? 1 : frames;
    // Declared outside the loop so that the fingers lift exactly where their last moves put them.
    Vec2 offset = half;
    for (int i = 1; i <= frames; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(frames);
        offset = Vec2((startDistance + (endDistance - startDistance) * t) * 0.5f, 0.0f);
        // Both fingers move before the step, so no frame sees a half-finished pinch.
        Move(0, center - offset);
        Move(1, center + offset);
        Step();
    }
    Up(0, center - offset);
    Up(1, center + offset);
    Step();
}

void TouchSimulator::TwoFingerTap(Vec2 first, Vec2 second) {
    Down(0, first);
    Down(1, second);
    Step();
    Up(0, first);
    Up(1, second);
    Step();
}

}  // namespace orvia
