/*
 * Runs a promotional button from one looping tween sequence. Build lays out the parts at scale 0,
 * Setup creates the sequence paused, and Play, Restart and Stop move or halt it. The sequence's
 * callbacks switch _isEnabled, which OnClick reads to decide whether a tap passes. Setup has to
 * come before Play, since the controls act on the sequence it stores. Between OnEnable and
 * OnDisable, hint panel and application focus events drive the same sequence.
 */
#include "level/PremiumHintButton.h"

#include "ads/Advertisement.h"
#include "app/ApplicationActivity.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "engine/tween/Tweens.h"
#include "level/HintPanel.h"
#include "ui/Theme.h"

#include <string>

namespace orvia {

namespace {

constexpr float FaceSize = 144.0f;
constexpr float GlyphSize = 64.0f;
constexpr float CountSize = 40.0f;
// U+1F3AC clapper board: a video pays for these hints.
constexpr const char* VideoGlyph = "\xF0\x9F\x8E\xAC";

// No rewarded ad object counts as not ready, the same as one that is still without a video.
bool IsVideoReady() {
    const auto rewarded = Advertisement::Rewarded();
    return rewarded && rewarded->IsReady();
}

}  // namespace

PremiumHintButton* PremiumHintButton::Build(Node& node) {
    node.SetSizeDelta(Vec2(ButtonSize));

    Node* ring = node.CreateChild("Countdown");
    ring->StretchToParent();
    auto* countdown = ring->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(ButtonSize)));
    countdown->SetColor(Theme::Accent);
    countdown->SetType(Image::Type::Filled);
    countdown->SetFillMethod(Image::FillMethod::Radial360);
    countdown->SetFillOrigin(Image::FillOrigin::Top);
    countdown->SetFillClockwise(false);

    // The face is added after the ring and so covers its middle: with both centred, (180 - 144) /
    // 2 = 18 units of ring stay visible on each side.
    Node* face = node.CreateChild("Face");
    face->SetSizeDelta(Vec2(FaceSize));
    auto* faceImage = face->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(FaceSize)));
    faceImage->SetColor(Theme::Surface);
    Node* glyph = face->CreateChild("Glyph");
    glyph->StretchToParent();
    glyph->SetOffsets({0.0f, 28.0f}, {0.0f, 0.0f});
    Theme::AddText(*glyph, "Video", VideoGlyph, GlyphSize);
    Node* label = face->CreateChild("Label");
    label->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    label->SetPivot({0.5f, 0.0f});
    // The count's band runs from 14 to 14 + 40 * 1.2 = 62 units above the face's bottom edge.
    label->SetOffsets({0.0f, 14.0f}, {0.0f, 14.0f + CountSize * 1.2f});
    Text* count = Theme::AddText(*label, "Count", "", CountSize, FontFace::Bold, Theme::Accent);

    auto* button = node.AddComponent<PremiumHintButton>();
    button->SetTargetGraphic(faceImage);
    faceImage->SetMinTouchSize(Theme::FingerSize);
    button->SetPressScale(Theme::ButtonPressScale);
    button->SetParts(countdown, count);
    node.SetLocalScale(0.0f);
    return button;
}

void PremiumHintButton::SetParts(Image* progress, Text* textCount) {
    _progress = progress;
    _textCount = textCount;
}

void PremiumHintButton::Setup(std::int32_t timeEnable, std::int32_t timeDisable, std::int32_t numberPremiumHints) {
    Image* progress = _progress.Get();
    if (progress) {
        progress->SetFillAmount(1.0f);
    }
    if (Text* text = _textCount.Get()) {
        text->SetText("+" + std::to_string(numberPremiumHints));
    }
    Node* node = GetNode();
    node->SetLocalScale(0.0f);

    // A repeated Setup must end the earlier cycle first, or two sequences would scale the same
    // node.
    _flow.Kill();
    _isEnabled = false;
    Sequence flow = Sequence::Create();
    flow.AppendCallback([node] { node->SetLocalScale(0.0f); });
    flow.AppendInterval(static_cast<float>(timeDisable));
    // The tweens die with the button's node, and so do these callbacks.
    flow.AppendCallback([this] {
        // Readiness is checked once per wait: with timeDisable at 60, a video that is not ready at
        // second 60 is looked for again at second 120.
        if (!IsVideoReady()) {
            _flow.Restart();
        }
    });
    flow.Append(Tweens::Scale(node, 1.0f, GrowSeconds).SetEase(Ease::OutBack));
    // Taps open only after the grow tween ends and close before the shrink begins, so the
    // clickable window is exactly timeEnable seconds.
    flow.AppendCallback([this] { _isEnabled = true; });
    if (progress) {
        flow.Append(Tweens::Fill(progress, 0.0f, static_cast<float>(timeEnable)).SetEase(Ease::Linear));
    } else {
        // Without a ring image an interval of the same length keeps the timing unchanged.
        flow.AppendInterval(static_cast<float>(timeEnable));
    }
    flow.AppendCallback([this] { _isEnabled = false; });
    flow.Append(Tweens::Scale(node, 0.0f, GrowSeconds).SetEase(Ease::InBack));
    // Auto-kill is off so that the sequence can be rewound and replayed, and it is paused so that
    // no callback runs before _flow, which the readiness check uses, is assigned.
    flow.SetLoops(-1).SetAutoKill(false).SetLink(this).Pause();
    _flow = flow;
}

void PremiumHintButton::Play() {
    _isStarted = true;
    // Moving to the beginning passes no callback, so the countdown's end is not heard.
    _isEnabled = false;
    _flow.Goto(0.0f);
    _flow.Play();
}

void PremiumHintButton::Restart() {
    _isEnabled = false;
    _flow.Restart();
    Shrink();
}

void PremiumHintButton::Stop() {
    _isEnabled = false;
    _flow.Pause();
    Shrink();
}

// This tween is separate from _flow, so the button still shrinks while the cycle is paused.
void PremiumHintButton::Shrink() { Tweens::Scale(GetNode(), 0.0f, GrowSeconds).SetEase(Ease::InBack); }

void PremiumHintButton::OnClick() {
    if (!_isEnabled) {
        return;
    }
    UIButton::OnClick();
}

void PremiumHintButton::OnEnable() {
    UIButton::OnEnable();
    _panelOn = HintPanel::PanelOn().Subscribe([this] { Stop(); });
    _panelOff = HintPanel::PanelOff().Subscribe([this] {
        // A cycle that is already running is left alone instead of being thrown back to its wait.
        if (!_flow.IsPlaying()) {
            Play();
        }
    });
    _activeChange = ApplicationActivity::ApplicationActiveChange().Subscribe([this](bool isActive) {
        // Regained focus does not start a cycle that Play has never started.
        if (isActive && _isStarted) {
            _flow.Play();
        } else {
            _flow.Pause();
        }
    });
}

void PremiumHintButton::OnDisable() {
    HintPanel::PanelOn().Unsubscribe(_panelOn);
    HintPanel::PanelOff().Unsubscribe(_panelOff);
    ApplicationActivity::ApplicationActiveChange().Unsubscribe(_activeChange);
    // OnEnable stores fresh ids over these, so the old subscriptions have to be gone by then.
    _panelOn = _panelOff = _activeChange = 0;
    UIButton::OnDisable();
}

void PremiumHintButton::OnDestroy() {
    // The sequence's callbacks capture this object and its node, so it must not outlive them.
    _flow.Kill();
    UIButton::OnDestroy();
}

}  // namespace orvia
