#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/input/Touch.h"

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <functional>
#include <span>

namespace orvia {

// The frame's view of the player's fingers, mouse wheel, trackpad pinch and keys. The
// application hands every polled SDL event to HandleSdlEvent; once per frame (on
// FrameEvents::Input, after the frame's events were delivered) Update turns what arrived into
// this frame's snapshot, which stays fixed until the next frame. Everything read here is that
// snapshot, so two readers in one frame always agree.
//
// The left mouse button acts as a finger (usually finger 0, TouchType::Mouse) so that the game
// plays on the desktop; mouse events SDL synthesises from touches are ignored, the touches
// themselves already count. Finger ids are small integers, the lowest free one when a finger
// lands, and stay the finger's for as long as it is down. A finger that lands and lifts between
// two frames is still reported: Began in one frame, Ended in the next.
//
// Static; main thread only.
class Input {
public:
    // Subscribes Update to FrameEvents::Input. Calling it again does nothing.
    static void Install();
    static void Uninstall();
    static bool IsInstalled();
    // Forgets every finger, key and pending event (tests, and when the window is recreated).
    static void Reset();

    // Feeds one SDL event; events Input does not use are ignored.
    static void HandleSdlEvent(const SDL_Event& event);
    // An overlay that takes some of the player's events for itself (the debug console while it
    // has focus): every event the claim returns true for is skipped as if it never came, so the
    // game neither taps nor types through the overlay. Window events always reach Input. An
    // overlay that claims a press claims its release too, and leaves the releases of presses it
    // did not claim alone, so nothing is left held. One claim at a time; an empty function
    // removes it; Reset keeps it.
    static void SetEventClaim(std::function<bool(const SDL_Event&)> claim);
    // Builds this frame's snapshot from the events received since the previous one, then
    // raises Updated. Install makes the frame loop call it.
    static void Update();
    // Raised at the end of Update; the event system routes the frame's touches from here.
    static Event<>& Updated();

    // --- Touches ------------------------------------------------------------------------
    static int TouchCount();
    // The i-th touch of this frame, in the order the fingers landed. i must be below TouchCount.
    static const Touch& GetTouch(int index);
    static std::span<const Touch> Touches();
    // The touch with the given finger id this frame, or nullptr.
    static const Touch* FindTouch(int fingerId);

    // --- Mouse and trackpad -------------------------------------------------------------
    // Where the mouse cursor is, screen pixels (also while no button is down).
    static Vec2 MousePosition();
    // A mouse position SDL reports in window points, in the screen's drawable pixels (they differ
    // on high-density displays).
    static Vec2 WindowPointToScreen(Uint32 windowId, int x, int y);
    // The wheel's movement this frame in notches: y > 0 away from the player, x > 0 to the right.
    static Vec2 ScrollDelta();
    // Where the cursor was when the wheel turned, screen pixels.
    static Vec2 ScrollPosition();
    // The trackpad pinch this frame: the change of the distance between the fingers in units of
    // the touch device's size (positive when they spread), from SDL's multi-finger gesture.
    static float PinchDelta();
    // The middle of that pinch, screen pixels.
    static Vec2 PinchCenter();

    // --- Keys ---------------------------------------------------------------------------
    // The key went down this frame (key repeats do not count).
    static bool GetKeyDown(SDL_Keycode key);
    // The key is held.
    static bool GetKey(SDL_Keycode key);
    // Escape on the desktop, the system back key on Android, pressed this frame.
    static bool BackPressed();
    // BackPressed, and the press is used up: nothing else sees it this frame. For a layer that
    // owns the back key while it is up (a full-screen ad), called from FrameEvents::Input.
    static bool TakeBackPressed();

    // Two taps closer than this in time and space count as a double tap (tapCount 2).
    static constexpr double MultiTapInterval = 0.3;   // seconds
    static constexpr float MultiTapDistance = 40.0f;  // pixels at 160 dpi
};

}  // namespace orvia
