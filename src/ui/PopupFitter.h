#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "ui/ScreenUtility.h"

namespace orvia {


// The one sizing rule of the game's popups: a popup keeps a readable size on the display and
// never spills off the screen. Its frame, laid out in canvas units like every screen, is shown
// at the scale Compute gives: at least large enough that the frame is MinWidthMillimetres wide
// on the display (on a small or dense screen the canvas alone would make it too small to read),
// and at most as large as fits the canvas inside the safe area's insets and ScreenMargin — the
// second wins where they disagree. The scale is 1 wherever the canvas already does both.
//
// Lives on the popup's own (full-screen) node, which it scales about its middle every frame
// to Presence() times the fitted scale, and watches the frame it was given
// (Theme::BuildPopupFrame sets both up; a popup of its own layout adds one the same way). The
// popups' grow and shrink animations tween the presence (Animate), so the popup grows to the
// fitted size even while its frame is still being laid out. Main thread only.
class PopupFitter final : public Component {
public:
    static constexpr float MinWidthMillimetres = 60.0f;
    // Canvas units kept free between the frame and the safe area's edges.
    static constexpr float ScreenMargin = 32.0f;

    // The scale for a frame of `frame` canvas units on a canvas of `canvas` units shown at
    // `pixelsPerUnit` screen pixels per unit, with the safe area's `insets` in canvas units.
    static float Compute(Vec2 frame, Vec2 canvas, const ScreenInsets& insets, float pixelsPerUnit,
                         float pixelsPerMillimetre);
    // The scale a popup's node should rest at: its fitter's, or 1 without one.
    static float ScaleOf(const Node* node);
    // Tweens the popup on `node` from its current size to `presence` (1 shown, 0 gone) in
    // `seconds`: its fitter's presence, or, without a fitter, the node's scale.
    static Tween Animate(Node* node, float presence, float seconds);

    Node* Frame() const { return _frame.Get(); }
    void SetFrame(Node* frame) { _frame = frame; }
    // The scale for the frame as it is laid out now and the screen as it is now.
    float Scale() const;
    // How much of the fitted size the popup shows: animations move it between 0 and 1 (and past
    // 1 for an overshoot).
    float Presence() const { return _presence; }
    void SetPresence(float presence);

    void LateUpdate() override;

private:
    void Apply();

    Handle<Node> _frame;
    float _presence = 1.0f;
};

}  // namespace orvia
