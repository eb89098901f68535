/*
 * Turns SDL events into per-frame input that the rest of the engine can poll. HandleSdlEvent
 * records fingers, the left mouse button, wheel, pinch and keys as they arrive, and Update, run
 * from FrameEvents::Input once installed, publishes what has gathered and then invokes Updated. An
 * event handed over after Update therefore shows up in the next frame's touches, scroll and key
 * presses. Everything lives in one InputState without a lock, so events, updates and queries
 * belong on the same thread.
 */
#include "engine/input/Input.h"

#include "engine/core/FrameEvents.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <SDL.h>
#include <SDL_touch.h>
#include <SDL_video.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvia {

namespace {

// One finger (or the pressed left mouse button) from the moment it lands until the frame after
// it lifted. Slots keep the raw state between frames; Update reads them into Touch values.
struct FingerSlot {
    int fingerId = 0;
    TouchType type = TouchType::Direct;
    // Together with sdlFinger this identifies a touch to SDL. The mouse leaves both at 0 and is
    // matched by type alone.
    SDL_TouchID touchDevice = 0;
    SDL_FingerID sdlFinger = 0;
    Vec2 downPosition{0.0f};
    Vec2 position{0.0f};
    // Where the last Update showed the finger; the next deltaPosition is measured from here, so
    // several moves within one frame add up to a single delta.
    Vec2 reportedPosition{0.0f};
    int tapCount = 1;
    bool reported = false;     // Began has been reported
    bool released = false;     // lifted (or canceled) since
    bool canceled = false;
    bool endReported = false;  // Ended/Canceled has been reported; the slot goes next frame
};

// Pending fields gather events between two Updates, and their published counterparts hold still
// for a whole frame. Mouse, scroll and pinch positions and keysHeld have no pending copy: they
// change as soon as the event is handled.
struct InputState {
    bool installed = false;
    SubscriptionId frameSubscription = 0;
    std::function<bool(const SDL_Event&)> claim;

    // Slots outlive the frame and carry the raw state; touches is rebuilt from them by each
    // Update.
    std::vector<FingerSlot> slots;
    std::vector<Touch> touches;

    Vec2 mousePosition{0.0f};
    Vec2 pendingScroll{0.0f};
    Vec2 scrollDelta{0.0f};
    Vec2 scrollPosition{0.0f};
    float pendingPinch = 0.0f;
    float pinchDelta = 0.0f;
    Vec2 pinchCenter{0.0f};

    std::vector<SDL_Keycode> pendingKeysDown;
    std::vector<SDL_Keycode> keysDown;
    std::vector<SDL_Keycode> keysHeld;

    // Time of the last lift; a negative value means there is none to continue a multi-tap from.
    double lastTapTime = -1.0;
    Vec2 lastTapPosition{0.0f};
    int lastTapCount = 0;

    InputState() {
        slots.reserve(16);
        touches.reserve(16);
        pendingKeysDown.reserve(8);
        keysDown.reserve(8);
        keysHeld.reserve(8);
    }
};

InputState& State() {
    static InputState state;
    return state;
}

// Slots that have lifted but are still waiting to be dropped count as used, so a new finger can't
// take an id whose end is still being reported. With ids 0 and 2 taken the result is 1.
int LowestFreeFingerId(const InputState& state) {
    for (int id = 0;; ++id) {
        const bool used = std::any_of(state.slots.begin(), state.slots.end(),
                                      [id](const FingerSlot& slot) { return slot.fingerId == id; });
        if (!used) {
            return id;
        }
    }
}

Vec2 NormalizedToScreen(float x, float y) {
    return {x * static_cast<float>(Screen::Width()), y * static_cast<float>(Screen::Height())};
}

// Released slots are passed over: a finger that lands again before its old slot is dropped gets a
// slot of its own, and a late move or lift can't alter one that has ended.
FingerSlot* FindActiveSlot(InputState& state, TouchType type, SDL_TouchID device, SDL_FingerID finger) {
    for (FingerSlot& slot : state.slots) {
        if (slot.released || slot.type != type) {
            continue;
        }
        if (type == TouchType::Mouse || (slot.touchDevice == device && slot.sdlFinger == finger)) {
            return &slot;
        }
    }
    return nullptr;
}

void FingerDown(InputState& state, TouchType type, SDL_TouchID device, SDL_FingerID finger, Vec2 position) {
    if (FindActiveSlot(state, type, device, finger)) {
        return;  // a second down without an up: keep the finger we have
    }
    FingerSlot slot;
    slot.fingerId = LowestFreeFingerId(state);
    slot.type = type;
    slot.touchDevice = device;
    slot.sdlFinger = finger;
    slot.downPosition = position;
    slot.position = position;
    slot.reportedPosition = position;

    const double now = Time::RealTime();
    // The distance is given for 160 dpi and scales with density, so it covers about the same
    // physical size on each screen: at 320 dpi it doubles in pixels.
    const float tapDistance = Input::MultiTapDistance * Screen::Dpi() / 160.0f;
    // The interval runs from the previous lift to this landing, so the time a finger was held down
    // does not count against it.
    const bool closeInTime = state.lastTapTime >= 0.0 && now - state.lastTapTime <= Input::MultiTapInterval;
    const bool closeInSpace = glm::distance(position, state.lastTapPosition) <= tapDistance;
    slot.tapCount = closeInTime && closeInSpace ? state.lastTapCount + 1 : 1;
    state.slots.push_back(slot);
}

// Without an active slot nothing happens, which is the normal case for a mouse moving with no
// button down.
void FingerMove(InputState& state, TouchType type, SDL_TouchID device, SDL_FingerID finger, Vec2 position) {
    if (FingerSlot* slot = FindActiveSlot(state, type, device, finger)) {
        slot->position = position;
    }
}

void FingerUp(InputState& state, TouchType type, SDL_TouchID device, SDL_FingerID finger, Vec2 position) {
    FingerSlot* slot = FindActiveSlot(state, type, device, finger);
    if (!slot) {
        return;
    }
    // The slot stays in the list, since Update still has to report the end. The tap is remembered
    // here for FingerDown to continue the count.
    slot->position = position;
    slot->released = true;
    state.lastTapTime = Time::RealTime();
    state.lastTapPosition = position;
    state.lastTapCount = slot->tapCount;
}

// Leaves the last tap untouched, unlike FingerUp, so a canceled finger does not count towards a
// multi-tap. An SDL release that arrives later finds no active slot and is ignored.
void CancelAll(InputState& state) {
    for (FingerSlot& slot : state.slots) {
        if (!slot.released) {
            slot.released = true;
            slot.canceled = true;
        }
    }
}

// Trackpads that move the cursor report their fingers as touches too; the cursor already
// stands for them.
bool IsCursorTrackpad(SDL_TouchID device) {
    // SDL's touch registry lives with the video subsystem; without it there are no devices to ask.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_GetTouchDeviceType(device) == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

void Remove(std::vector<SDL_Keycode>& keys, SDL_Keycode key) {
    keys.erase(std::remove(keys.begin(), keys.end(), key), keys.end());
}

bool Contains(const std::vector<SDL_Keycode>& keys, SDL_Keycode key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// SDL gives mouse positions in window units, which can differ from Screen's size on high-density
// displays. In a 400x300 window with an 800x600 Screen, (100, 50) becomes (200, 100). If the
// window is not found or has no size, the point comes back unscaled.
Vec2 Input::WindowPointToScreen(Uint32 windowId, int x, int y) {
    Vec2 point(static_cast<float>(x), static_cast<float>(y));
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        if (width > 0 && height > 0) {
            point.x *= static_cast<float>(Screen::Width()) / static_cast<float>(width);
            point.y *= static_cast<float>(Screen::Height()) / static_cast<float>(height);
        }
    }
    return point;
}

void Input::Install() {
    InputState& state = State();
    if (state.installed) {
        return;
    }
    state.installed = true;
    state.frameSubscription = FrameEvents::Input().Subscribe([] { Update(); });
}

// Stops the per-frame Update but keeps the slots and the last published values; Reset clears
// those.
void Input::Uninstall() {
    InputState& state = State();
    if (!state.installed) {
        return;
    }
    FrameEvents::Input().Unsubscribe(state.frameSubscription);
    state.frameSubscription = 0;
    state.installed = false;
}

bool Input::IsInstalled() { return State().installed; }

// The subscription and the event claim survive, so input keeps running after a reset.
void Input::Reset() {
    InputState& state = State();
    state.slots.clear();
    state.touches.clear();
    state.mousePosition = Vec2(0.0f);
    state.pendingScroll = state.scrollDelta = state.scrollPosition = Vec2(0.0f);
    state.pendingPinch = state.pinchDelta = 0.0f;
    state.pinchCenter = Vec2(0.0f);
    state.pendingKeysDown.clear();
    state.keysDown.clear();
    state.keysHeld.clear();
    state.lastTapTime = -1.0;
    state.lastTapCount = 0;
}

void Input::SetEventClaim(std::function<bool(const SDL_Event&)> claim) { State().claim = std::move(claim); }

void Input::HandleSdlEvent(const SDL_Event& event) {
    InputState& state = State();
    // A claim that returns true consumes the event. Window events bypass it, so that losing focus
    // still cancels held fingers and keys.
    if (event.type != SDL_WINDOWEVENT && state.claim && state.claim(event)) {
        return;
    }
    switch (event.type) {
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& finger = event.tfinger;
        if (IsCursorTrackpad(finger.touchId)) {
            return;
        }
        const Vec2 position = NormalizedToScreen(finger.x, finger.y);
        if (event.type == SDL_FINGERDOWN) {
            FingerDown(state, TouchType::Direct, finger.touchId, finger.fingerId, position);
        } else if (event.type == SDL_FINGERMOTION) {
            FingerMove(state, TouchType::Direct, finger.touchId, finger.fingerId, position);
        } else {
            FingerUp(state, TouchType::Direct, finger.touchId, finger.fingerId, position);
        }
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& button = event.button;
        // SDL can synthesize mouse events from touches; letting them through would count the same
        // finger twice.
        if (button.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        const Vec2 position = Input::WindowPointToScreen(button.windowID, button.x, button.y);
        state.mousePosition = position;
        if (button.button != SDL_BUTTON_LEFT) {
            return;
        }
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            FingerDown(state, TouchType::Mouse, 0, 0, position);
        } else {
            FingerUp(state, TouchType::Mouse, 0, 0, position);
        }
        return;
    }
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& motion = event.motion;
        if (motion.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        state.mousePosition = Input::WindowPointToScreen(motion.windowID, motion.x, motion.y);
        FingerMove(state, TouchType::Mouse, 0, 0, state.mousePosition);
        return;
    }
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& wheel = event.wheel;
        if (wheel.which == SDL_TOUCH_MOUSEID) {
            return;
        }
        Vec2 delta(wheel.preciseX, wheel.preciseY);
        // Falls back to whole wheel steps when no fractional amount was reported.
        if (delta == Vec2(0.0f)) {
            delta = Vec2(static_cast<float>(wheel.x), static_cast<float>(wheel.y));
        }
        // SDL marks values whose sign was reversed by the system's scroll direction; negating them
        // restores the usual sign.
        if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            delta = -delta;
        }
        state.pendingScroll += delta;
        state.scrollPosition = Input::WindowPointToScreen(wheel.windowID, wheel.mouseX, wheel.mouseY);
        return;
    }
    case SDL_MULTIGESTURE: {
        const SDL_MultiGestureEvent& gesture = event.mgesture;
        state.pendingPinch += gesture.dDist;
        state.pinchCenter = NormalizedToScreen(gesture.x, gesture.y);
        return;
    }
    case SDL_KEYDOWN:
        // Auto-repeat is dropped, so holding a key counts as one press. A key pressed and released
        // between two Updates still appears in keysDown, though GetKey no longer sees it.
        if (event.key.repeat == 0) {
            state.pendingKeysDown.push_back(event.key.keysym.sym);
            if (!Contains(state.keysHeld, event.key.keysym.sym)) {
                state.keysHeld.push_back(event.key.keysym.sym);
            }
        }
        return;
    case SDL_KEYUP:
        Remove(state.keysHeld, event.key.keysym.sym);
        return;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // Fingers and buttons held while the window loses focus never see their release.
            CancelAll(state);
            state.keysHeld.clear();
        }
        return;
    default:
        return;
    }
}

void Input::Update() {
    InputState& state = State();

    // Fingers whose end was reported last frame are gone now; their ids become free.
    std::erase_if(state.slots, [](const FingerSlot& slot) { return slot.endReported; });

    state.touches.clear();
    for (FingerSlot& slot : state.slots) {
        Touch touch;
        touch.fingerId = slot.fingerId;
        touch.tapCount = slot.tapCount;
        touch.type = slot.type;
        if (!slot.reported) {
            // A finger that landed and lifted within one frame shows its landing now and its
            // lifting next frame, so that every reader sees both.
            slot.reported = true;
            touch.phase = TouchPhase::Began;
            // Uses the landing point even if the finger has already moved. Landing at x = 100 and
            // moving to 110 before Update gives Began at 100, then a delta of 10 in the next
            // frame.
            touch.position = slot.downPosition;
            touch.deltaPosition = Vec2(0.0f);
        } else {
            touch.position = slot.position;
            touch.deltaPosition = slot.position - slot.reportedPosition;
            if (slot.released) {
                touch.phase = slot.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
                slot.endReported = true;
            } else {
                touch.phase = touch.deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        slot.reportedPosition = touch.position;
        state.touches.push_back(touch);
    }

    state.scrollDelta = state.pendingScroll;
    state.pendingScroll = Vec2(0.0f);
    state.pinchDelta = state.pendingPinch;
    state.pendingPinch = 0.0f;
    // Swapping and then clearing lets both vectors keep their capacity from frame to frame.
    state.keysDown.swap(state.pendingKeysDown);
    state.pendingKeysDown.clear();

    // Comes last, so that listeners read the finished state of this frame.
    Updated().Invoke();
}

Event<>& Input::Updated() {
    static Event<> event;
    return event;
}

int Input::TouchCount() { return static_cast<int>(State().touches.size()); }

// The index must lie between 0 and TouchCount() - 1; it is not checked. The reference points into
// the list that the next Update rebuilds, so copy the Touch to keep it longer.
const Touch& Input::GetTouch(int index) { return State().touches[static_cast<std::size_t>(index)]; }

std::span<const Touch> Input::Touches() { return State().touches; }

// A finger is still found in the frame that reports its Ended or Canceled phase, and gives nullptr
// from the next one on.
const Touch* Input::FindTouch(int fingerId) {
    for (const Touch& touch : State().touches) {
        if (touch.fingerId == fingerId) {
            return &touch;
        }
    }
    return nullptr;
}

Vec2 Input::MousePosition() { return State().mousePosition; }
Vec2 Input::ScrollDelta() { return State().scrollDelta; }
Vec2 Input::ScrollPosition() { return State().scrollPosition; }
float Input::PinchDelta() { return State().pinchDelta; }
Vec2 Input::PinchCenter() { return State().pinchCenter; }

bool Input::GetKeyDown(SDL_Keycode key) { return Contains(State().keysDown, key); }

bool Input::GetKey(SDL_Keycode key) { return Contains(State().keysHeld, key); }

bool Input::BackPressed() { return GetKeyDown(SDLK_ESCAPE) || GetKeyDown(SDLK_AC_BACK); }

// Removes the back keys from this frame's presses, so the first caller to take one hides it from
// later BackPressed and TakeBackPressed calls. Other keys stay.
bool Input::TakeBackPressed() {
    auto& keys = State().keysDown;
    const auto size = keys.size();
    std::erase_if(keys, [](SDL_Keycode key) { return key == SDLK_ESCAPE || key == SDLK_AC_BACK; });
    return keys.size() != size;
}

}  // namespace orvia
