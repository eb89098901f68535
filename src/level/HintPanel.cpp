#include "level/HintPanel.h"

#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "engine/render/Canvas.h"
#include "engine/render/RenderContext.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Image.h"
#include "level/HintItemButton.h"
#include "ui/Theme.h"

#include <algorithm>
#include <utility>

namespace orvia {

namespace {

// The veil: its colour over the whole rect except where the window is, so the hinted item shows
// through a clear round hole with a soft edge. It takes no taps.
class VeilImage final : public Image {
public:
    void SetWindow(Node* window) { _window = window; }

    bool Raycast(Vec2) const override { return false; }

    void Draw(RenderContext& context) override {
        const Node* node = GetNode();
        if (!node) {
            return;
        }
        const Rect rect = node->LocalRect();
        const Node* window = _window.Get();
        if (!window || !window->ActiveInHierarchy()) {
            context.FillRect(*node, rect, GetColor());
            return;
        }
        Vec2 corners[4];
        window->WorldCorners(corners);
        for (Vec2& corner : corners) {
            corner = node->WorldToLocalPoint(corner);
        }
        const Rect window_ = Rect::Bounds(corners);
        const Rect hole = rect.Intersect(window_);
        const auto fill = [&](const Rect& band) {
            if (band.width > 0.0f && band.height > 0.0f) {
                context.FillRect(*node, band, GetColor());
            }
        };
        // Below and above the window across the whole width, then left and right of it.
        fill(Rect::MinMax(rect.Min(), {rect.Max().x, hole.y}));
        fill(Rect::MinMax({rect.x, hole.Max().y}, rect.Max()));
        fill(Rect::MinMax({rect.x, hole.y}, {hole.x, hole.Max().y}));
        fill(Rect::MinMax({hole.Max().x, hole.y}, {rect.Max().x, hole.Max().y}));
        // The window's square itself: veil in the corners, fading into the round hole.
        if (hole.width > 0.0f && hole.height > 0.0f) {
            if (!_hole) {
                _hole = ShapeTextures::SoftHole(HoleTexturePixels, HoleFeatherPixels);
            }
            if (_hole) {
                context.DrawSprite(*node, *_hole, window_, GetColor());
            }
        }
    }

private:
    static constexpr int HoleTexturePixels = 256;
    static constexpr int HoleFeatherPixels = 40;

    Handle<Node> _window;
    std::shared_ptr<const Sprite> _hole;
};

constexpr Color VeilColor = Color::Rgb(16, 22, 36);
constexpr int RingPixels = 256;
constexpr int RingThickness = 8;

}  // namespace

Event<>& HintPanel::PanelOn() {
    // One event shared by all panels and created on first use; it does not say which panel raised
    // it.
    static Event<> event;
    return event;
}

Event<>& HintPanel::PanelOff() {
    static Event<> event;
    return event;
}

HintPanel* HintPanel::Build(Node& node) {
    node.StretchToParent();
    Node* veil = node.CreateChild("Veil");
    veil->StretchToParent();
    auto* fill = veil->AddComponent<VeilImage>();
    fill->SetColor(VeilColor);
    fill->SetRaycastTarget(false);

    Node* window = node.CreateChild("Window");
    window->SetSizeDelta(Vec2(ClosedWindowSize));
    fill->SetWindow(window);
    // A soft white ring around the hole, which breathes with the window while the hint is up.
    auto* ring = window->AddComponent<Image>(ShapeTextures::Ring(RingPixels, RingThickness));
    ring->SetColor(Theme::Surface.WithAlpha(0.85f));
    ring->SetRaycastTarget(false);

    Node* buttonNode = node.CreateChild("WindowButton");
    buttonNode->SetSizeDelta(Vec2(ClosedWindowSize));
    // Clear, but a raycast target: the button's tap area.
    buttonNode->AddComponent<Image>()->SetColor(Color::Clear());
    auto* button = buttonNode->AddComponent<HintItemButton>();
    button->SetTransition(SelectableTransition::None);

    auto* panel = node.AddComponent<HintPanel>();
    panel->SetParts(window, fill, button);
    panel->Init();
    return panel;
}

void HintPanel::SetParts(Node* rectMask, Image* imageFill, HintItemButton* hintItemButton) {
    _rectMask = rectMask;
    _imageFill = imageFill;
    _hintItemButton = hintItemButton;
    _rectTransformHintButton = hintItemButton ? hintItemButton->GetNode() : nullptr;
}

void HintPanel::Init() {
    _animation.Kill();
    _pulse.Kill();
    if (Image* fill = _imageFill.Get()) {
        fill->SetAlpha(0.0f);
    }
    if (Node* node = GetNode()) {
        node->SetActive(false);
    }
}

void HintPanel::Start() {
    if (HintItemButton* button = _hintItemButton.Get()) {
        _windowClick = button->Click.Subscribe([this] { ButtonFoundHintOnClick(); });
    }
}

void HintPanel::OnDestroy() {
    _animation.Kill();
    _pulse.Kill();
    if (HintItemButton* button = _hintItemButton.Get()) {
        button->Click.Unsubscribe(_windowClick);
    }
}

void HintPanel::Show(const Node& itemRect, std::string id) {
    PanelOn().Invoke();
    _showedIndex = std::move(id);
    _isShowed = true;

    Node* panel = GetNode();
    const Rect world = itemRect.WorldRect();
    // The item's size as the panel's own units measure it, whatever scale lies between them.
    const Vec2 a = panel->WorldToLocalPoint(world.Min());
    const Vec2 b = panel->WorldToLocalPoint(world.Max());
    const Vec2 size = glm::abs(b - a);
    // Sized to the item, and never smaller than a finger's touch target.
    const float pixelsPerUnit = Canvas::PixelsPerUnit(*panel);
    const float finger =
        pixelsPerUnit > 0.0f ? Theme::FingerSize * Screen::PixelsPerMillimetre() / pixelsPerUnit : 0.0f;
    const float side = std::max(WindowScale * std::max(size.x, size.y), finger);
    if (Node* mask = _rectMask.Get()) {
        mask->SetWorldPosition(world.Center());
    }
    if (Node* button = _rectTransformHintButton.Get()) {
        button->SetWorldPosition(world.Center());
        button->SetSizeDelta(Vec2(side));
    }
    panel->SetActive(true);
    Play(side, VeilOpacity, false);
    // Then the window breathes until the hint is taken or the veil goes.
    _animation.OnComplete([self = Handle<HintPanel>(this), side] {
        if (HintPanel* alive = self.Get(); alive && alive->_isShowed) {
            alive->Pulse(side);
        }
    });
}

void HintPanel::Pulse(float side) {
    Node* mask = _rectMask.Get();
    if (!mask) {
        return;
    }
    _pulse.Kill();
    _pulse = Tweens::SizeDelta(mask, Vec2(side * PulseScale), PulseSeconds)
                 .SetEase(Ease::InOutSine)
                 .SetLoops(-1, LoopType::Yoyo)
                 .SetLink(this);
}

void HintPanel::Hide() {
    _pulse.Kill();
    PanelOff().Invoke();
    _isShowed = false;
    Play(ClosedWindowSize, 0.0f, true);
}

void HintPanel::Play(float windowSize, float veilOpacity, bool deactivateAtEnd) {
    _animation.Kill();
    _pulse.Kill();
    Sequence sequence = Sequence::Create();
    if (Node* mask = _rectMask.Get()) {
        sequence.Join(Tweens::SizeDelta(mask, Vec2(windowSize), AnimationSeconds));
    }
    if (Image* fill = _imageFill.Get()) {
        sequence.Join(Tweens::Fade(fill, veilOpacity, AnimationSeconds));
    }
    sequence.SetLink(this);
    if (deactivateAtEnd) {
        sequence.OnComplete([panel = Handle<Node>(GetNode())] {
            if (Node* node = panel.Get()) {
                node->SetActive(false);
            }
        });
    }
    _animation = sequence;
}

void HintPanel::ButtonFoundHintOnClick() {
    // The button keeps its size while the window closes; a second tap then must not find the
    // item again.
    if (!_isShowed) {
        return;
    }
    // Hide comes first, so IsShowed is already false when the listeners run; it leaves
    // _showedIndex alone, so the id is still there to pass on.
    Hide();
    FoundHintClick.Invoke(_showedIndex);
}

}  // namespace orvia
