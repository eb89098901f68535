/*
 * Works out the scale a popup's node needs and writes it there. Compute is plain arithmetic, Scale
 * feeds it the live frame, canvas and insets, and Apply multiplies the result by the presence.
 * Animate moves only the presence, so the tween and LateUpdate write the same product instead of
 * competing.
 */
#include "ui/PopupFitter.h"

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Canvas.h"
#include "engine/tween/Tweens.h"

#include <algorithm>
#include <cmath>

namespace orvia {

float PopupFitter::Compute(Vec2 frame, Vec2 canvas, const ScreenInsets& insets, float pixelsPerUnit,
                           float pixelsPerMillimetre) {
    // A frame without a size yet would divide by zero below, so it is shown unscaled.
    if (frame.x <= 0.0f || frame.y <= 0.0f || pixelsPerUnit <= 0.0f) {
        return 1.0f;
    }
    // A 900-unit frame at 0.5 pixels per unit is 450 pixels wide; at 10 pixels per millimetre 60
    // mm take 600, so readable is 1.33.
    const float readable = MinWidthMillimetres * pixelsPerMillimetre / (frame.x * pixelsPerUnit);
    // The frame is centred on the screen, so the larger inset of each pair bounds both sides.
    const Vec2 room = glm::max(Vec2(0.0f), canvas - 2.0f * Vec2(std::max(insets.left, insets.right) + ScreenMargin,
                                                                 std::max(insets.top, insets.bottom) + ScreenMargin));
    const float fits = std::min(room.x / frame.x, room.y / frame.y);
    // Readability can only enlarge, and the fit has the last word: readable 1.33 with fits 1.2
    // gives 1.2, readable 0.7 with fits 2 gives 1.
    return std::max(0.0f, std::min(std::max(1.0f, readable), fits));
}

float PopupFitter::ScaleOf(const Node* node) {
    const auto* fitter = node ? node->GetComponent<PopupFitter>() : nullptr;
    return fitter && fitter->Enabled() ? fitter->Scale() : 1.0f;
}

float PopupFitter::Scale() const {
    const Node* frame = _frame.Get();
    const Node* node = GetNode();
    const Canvas* canvas = node ? Canvas::Of(node) : nullptr;
    if (!frame || !canvas) {
        return 1.0f;
    }
    return Compute(frame->Size(), canvas->Size(), ScreenUtility::SafeAreaInsets(*node), canvas->ScaleFactor(),
                   Screen::PixelsPerMillimetre());
}

Tween PopupFitter::Animate(Node* node, float presence, float seconds) {
    auto* fitter = node ? node->GetComponent<PopupFitter>() : nullptr;
    if (!fitter || !fitter->Enabled()) {
        return Tweens::Scale(node, presence, seconds);
    }
    const Handle<PopupFitter> handle(fitter);
    // Starting from the current presence lets a close that interrupts an open continue without a
    // jump.
    return Tweens::Value(fitter->Presence(), presence, seconds,
                         [handle](float value) {
                             if (PopupFitter* alive = handle.Get()) {
                                 alive->SetPresence(value);
                             }
                         })
        .SetLink(node);
}

void PopupFitter::SetPresence(float presence) {
    _presence = presence;
    Apply();
}

void PopupFitter::LateUpdate() { Apply(); }

void PopupFitter::Apply() {
    Node* node = GetNode();
    if (!node) {
        return;
    }
    const float scale = _presence * Scale();
    // The tolerance spares a settled popup a write every frame.
    if (std::abs(node->LocalScale().x - scale) > 1e-4f || std::abs(node->LocalScale().y - scale) > 1e-4f) {
        node->SetLocalScale(scale);
    }
}

}  // namespace orvia
