#include "level/VanishedLevelItem.h"

#include "engine/tween/Ease.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"

namespace orvia {

void VanishedLevelItem::Build(Node& node) {
    BuildParts(node);
    node.AddComponent<VanishedLevelItem>();
}

void VanishedLevelItem::OnDataSetted(bool isFounded, Vec2 shift) {
    // Vanishing items are placed where the content says, without the plain levels' shift.
    ShowSprite();
    Node* node = GetNode();
    node->SetRotation(0.0f);
    node->SetLocalPosition(Resources().Position());
    if (Image* icon = Icon()) {
        icon->SetAlpha(isFounded ? 0.0f : 1.0f);
    }
    SetFounded(isFounded);
}

void VanishedLevelItem::SetFounded(bool isFounded) {
    KillAnimations();
    SetIsFounded(isFounded);
    SetClickable(!isFounded);
    RefreshMark();
    Node* node = GetNode();
    Image* icon = Icon();
    if (!isFounded) {
        // Back for a restart: in full view and tappable again.
        node->SetLocalScale(1.0f);
        if (icon) {
            icon->SetAlpha(1.0f);
        }
        return;
    }
    PlayEffect();
    // Above the scenery masks while it goes.
    node->SetAsLastSibling();
    Sequence sequence = Sequence::Create();
    sequence.Append(Tweens::Scale(node, PopScale, PopDuration).SetEase(Ease::OutSine))
        .AppendInterval(HoldDuration)
        .Append(Tweens::Scale(node, 0.0f, VanishDuration).SetEase(Ease::InSine));
    if (icon) {
        sequence.Join(Tweens::Fade(icon, 0.0f, VanishDuration).SetEase(Ease::InSine));
    }
    sequence.SetLink(node);
}

}  // namespace orvia
