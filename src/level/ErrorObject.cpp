/*
 * Builds the marker as a plain root node with an animated child, and restarts that child's
 * animation each time the marker is taken from the pool. Awake keeps handles to both nodes,
 * OnReceive runs one sequence over the child's scale and its group's alpha, and OnRelease stops
 * those tweens and puts back the resting state: full scale, invisible.
 */
#include "level/ErrorObject.h"

#include "engine/render/CanvasGroup.h"
#include "engine/tween/Ease.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"

namespace orvia {

namespace {

constexpr Color MissRed = Color::Rgb(226, 84, 84);
constexpr int RingThickness = 6;
constexpr Vec2 BarSize{36.0f, 7.0f};
constexpr float PopSeconds = 0.15f;
constexpr float StartScale = 0.5f;
// The marker fades out over the end of its second, so it is gone when it goes back.
constexpr float FadeOutAt = 0.65f;
// 0.65 + 0.3 = 0.95 s, just inside the one second after which GameView releases the marker.
constexpr float FadeOutSeconds = 0.3f;

}  // namespace

void ErrorObject::Build(Node& node) {
    node.SetSizeDelta({Size, Size});
    node.SetPivot({0.5f, 0.5f});
    node.AddComponent<ErrorObject>();

    Node* cross = node.CreateChild("Cross");
    cross->StretchToParent();
    // The marker must not catch the next tap at the same spot.
    auto* group = cross->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    group->SetAlpha(0.0f);
    auto* ring = cross->AddComponent<Image>(ShapeTextures::RoundedOutline(static_cast<int>(Size / 2), RingThickness));
    ring->SetType(Image::Type::Sliced);
    ring->SetColor(MissRed);
    ring->SetRaycastTarget(false);
    for (const float angle : {45.0f, -45.0f}) {
        Node* bar = cross->CreateChild(angle > 0.0f ? "Bar1" : "Bar2");
        bar->SetSizeDelta(BarSize);
        bar->SetRotation(angle);
        auto* image = bar->AddComponent<Image>();
        image->SetColor(MissRed);
        image->SetRaycastTarget(false);
    }
}

void ErrorObject::Awake() {
    _rect = GetNode();
    _cross = GetNode()->Find("Cross");
}

void ErrorObject::OnReceive() {
    // Covers a marker received before its Awake has filled the handles.
    if (!_rect) {
        Awake();
    }
    Node* cross = _cross.Get();
    if (!cross) {
        return;
    }
    auto* group = cross->GetComponent<CanvasGroup>();
    // A tween left from an earlier use would go on writing the scale set below.
    Tweens::Kill(cross);
    cross->SetLocalScale(StartScale);
    Sequence sequence = Sequence::Create();
    sequence.Append(Tweens::Scale(cross, 1.0f, PopSeconds).SetEase(Ease::OutBack));
    if (group) {
        Tweens::Kill(group);
        group->SetAlpha(0.0f);
        // Pop and fade-in share 0 to 0.15 s; Insert places the fade-out at an absolute time, so it
        // does not start right after them.
        sequence.Join(Tweens::Fade(group, 1.0f, PopSeconds))
            .Insert(FadeOutAt, Tweens::Fade(group, 0.0f, FadeOutSeconds).SetEase(Ease::InQuad));
    }
    sequence.SetLink(cross);
}

void ErrorObject::OnRelease() {
    if (Node* cross = _cross.Get()) {
        Tweens::Kill(cross);
        cross->SetLocalScale(1.0f);
        if (auto* group = cross->GetComponent<CanvasGroup>()) {
            Tweens::Kill(group);
            group->SetAlpha(0.0f);
        }
    }
    if (Node* node = GetNode()) {
        node->SetLocalScale(1.0f);
    }
}

}  // namespace orvia
