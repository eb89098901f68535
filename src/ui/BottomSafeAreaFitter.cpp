#include "ui/BottomSafeAreaFitter.h"

#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "ui/ScreenUtility.h"

namespace orvia {

void BottomSafeAreaFitter::Awake() {
    Node* node = GetNode();
    _rect = Handle<Node>(node);
    // The size delta is the size of a bottom bar with fixed-height anchors, and grows the
    // element by the same amount whatever its anchors are.
    _size = node->SizeDelta();
    _position = node->AnchoredPosition();
    OnResolutionChanged(ScreenUtility::Resolution());
}

void BottomSafeAreaFitter::OnEnable() {
    _resolutionChanged = ScopedSubscription<Vec2>(ScreenUtility::ResolutionChanged(),
                                                  [this](Vec2 screenSize) { OnResolutionChanged(screenSize); });
}

void BottomSafeAreaFitter::OnDisable() { _resolutionChanged.Reset(); }

void BottomSafeAreaFitter::OnResolutionChanged(Vec2 screenSize) {
    Node* node = _rect.Get();
    if (!node) {
        return;
    }
    float inset = ScreenUtility::SafeAreaCorners().BottomLeft.y * screenSize.y;
    // Anchored positions and sizes are in canvas units; the inset is in screen pixels.
    if (const Canvas* canvas = Canvas::Of(node)) {
        inset /= canvas->ScaleFactor();
    }
    node->SetAnchoredPosition({_position.x, _position.y - 0.5f * inset});
    node->SetSizeDelta({_size.x, _size.y + inset});
}

}  // namespace orvia
