#pragma once

#include "engine/core/Geometry.h"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <functional>

namespace orvia {

// Plays synthetic input into Input::HandleSdlEvent as SDL would deliver it: touch-screen
// fingers (SDL_FINGERDOWN / MOTION / UP with coordinates normalized to the screen), the mouse,
// the wheel, the trackpad pinch and keys. The gestures step frames through the callable given at
// construction, which must run one whole frame (any frame loop: a test's own, or the
// application's), so that every event lands in its own frame as a real finger's would.
//
// Fingers are named by small indices (0, 1, ...); SDL finger ids are made from them, different on
// purpose from the ids Input hands out. Screen points are pixels, top-left origin. Test code only.
class TouchSimulator {
public:
    using StepFrame = std::function<void()>;

    enum class Device {
        Touch,  // touch-screen fingers
        Mouse,  // the left mouse button (only finger 0)
    };

    explicit TouchSimulator(StepFrame stepFrame, Device device = Device::Touch);

    Device GetDevice() const { return _device; }
    void SetDevice(Device device) { _device = device; }

    // --- Single events (no frame is stepped) ----------------------------------------------
    void Down(int finger, Vec2 screenPoint);
    void Move(int finger, Vec2 screenPoint);
    void Up(int finger, Vec2 screenPoint);
    // Mouse movement with no button held (hover).
    void MouseMove(Vec2 screenPoint);
    void Wheel(Vec2 notches, Vec2 screenPoint);
    void TrackpadPinch(Vec2 center, float distanceChange);
    void KeyDown(SDL_Keycode key);
    void KeyUp(SDL_Keycode key);
    void FocusLost();
    void Step() { _stepFrame(); }
    void Step(int frames);

    // --- Gestures (each ends with the fingers up and the release frame stepped) ----------------
    // Down in one frame, up in the next.
    void Tap(Vec2 screenPoint);
    // Down at `from`, `frames` frames of even movement to `to`, then up at `to`.
    void Drag(Vec2 from, Vec2 to, int frames);
    // As Drag, but the finger stays down at `to` (release it with Up and Step).
    void DragAndHold(Vec2 from, Vec2 to, int frames);
    // Two fingers on a horizontal line through `center`, moving apart or together from
    // `startDistance` to `endDistance` pixels over `frames` frames, then both lift.
    void Pinch(Vec2 center, float startDistance, float endDistance, int frames);
    // Two fingers land in one frame and lift in the next.
    void TwoFingerTap(Vec2 first, Vec2 second);

private:
    SDL_Event FingerEvent(Uint32 type, int finger, Vec2 screenPoint) const;
    SDL_Event MouseButtonEvent(Uint32 type, Vec2 screenPoint) const;
    void Send(const SDL_Event& event);

    StepFrame _stepFrame;
    Device _device;
    Vec2 _last[10]{};
};

}  // namespace orvia
