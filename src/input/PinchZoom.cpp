/*
 * Zooms and pans a pair of pictures together from touch input. In Update two fingers change
 * scaleData on the ScalePictures component, while one finger on either picture pans. Both paths
 * keep the upper picture within ClampUpper's range and then let PlaceLower carry its offset to the
 * lower one. Instance returns the first component to wake; a later one destroys its own node in
 * Awake.
 */
#include "input/PinchZoom.h"

#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "input/ScalePictures.h"

#include <algorithm>

namespace orvia {

namespace {

Handle<PinchZoom>& Single() {
    static Handle<PinchZoom> instance;
    return instance;
}

}  // namespace

PinchZoom* PinchZoom::Instance() { return Single().Get(); }

void PinchZoom::Awake() {
    if (PinchZoom* existing = Single().Get(); existing && existing != this) {
        Node::Destroy(GetNode());
        return;
    }
    Single() = this;
}

void PinchZoom::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the first instance's entry.
    if (Single().Get() == this) {
        Single() = nullptr;
    }
}

ScalePictures* PinchZoom::Scaler() const { return GetNode() ? GetNode()->GetComponent<ScalePictures>() : nullptr; }

// Travel grows with the zoom: at s = 1 the picture is pinned to (0, PosUpPicY), at s = 2 it may
// move 2.25 sideways and 1.45 up or down. s must be at least 1, since std::clamp needs a low bound
// not above the high one.
Vec2 PinchZoom::ClampUpper(Vec2 position, float s) {
    const float x = (s - 1.0f) * 2.25f;
    const float y = (s - 1.0f) * 1.45f;
    return {std::clamp(position.x, -x, x), std::clamp(position.y, PosUpPicY - y, PosUpPicY + y)};
}

float PinchZoom::PinchedZoom(float zoom, float previous, float current) const {
    // Fingers moving apart make the difference negative, which raises the zoom for a positive
    // orthoZoomSpeed.
    zoom -= (previous - current) * orthoZoomSpeed;
    zoom = std::max(zoom, 0.1f);
    return std::clamp(zoom, 1.0f, 2.0f);
}

void PinchZoom::PlaceLower() {
    Node* up = PicturesUp.Get();
    Node* down = PicturesDown.Get();
    if (up && down) {
        down->SetLocalPosition({up->LocalPosition().x, up->LocalPosition().y - PosUpPicY});
    }
}

void PinchZoom::Pan(Vec2 screenDelta) {
    Node* up = PicturesUp.Get();
    ScalePictures* scaler = Scaler();
    if (!up || !scaler) {
        return;
    }
    // Screen y grows downwards, world y upwards.
    const Vec2 moved = up->LocalPosition() + Vec2(screenDelta.x, -screenDelta.y) / PixelsPerUnitOfPan;
    up->SetLocalPosition(ClampUpper(moved, scaler->scaleData));
    PlaceLower();
}

void PinchZoom::Update() {
    ScalePictures* scaler = Scaler();
    Node* up = PicturesUp.Get();
    if (!scaler || !up) {
        return;
    }
    if (Input::TouchCount() == 2 && Camera::Main()) {
        const Touch& a = Input::GetTouch(0);
        const Touch& b = Input::GetTouch(1);
        const float previous = glm::distance(a.position - a.deltaPosition, b.position - b.deltaPosition);
        const float current = glm::distance(a.position, b.position);
        scaler->scaleData = PinchedZoom(scaler->scaleData, previous, current);
        // A smaller zoom allows less travel, so the current position may now be out of range.
        up->SetLocalPosition(ClampUpper(up->LocalPosition(), scaler->scaleData));
        PlaceLower();
        return;
    }
    if (Input::TouchCount() == 1 && Camera::Main()) {
        const Touch& touch = Input::GetTouch(0);
        const Vec2 world = Camera::Main()->ScreenToWorld(touch.position);
        for (Node* picture : {PicturesUp.Get(), PicturesDown.Get()}) {
            if (picture && picture->WorldRect().Contains(world)) {
                Pan(touch.deltaPosition);
                // Pans once per frame, even if the touch lies on both pictures.
                return;
            }
        }
    }
}

}  // namespace orvia
