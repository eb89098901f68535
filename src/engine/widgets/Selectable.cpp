/*
 * Tracks whether a widget is normal, pressed or disabled and shows that as a colour tint and a
 * press scale. Pointer handlers and setters change flags, then EvaluateState derives the state
 * from them through ComputeState and, when it differs, StartTransition sets the start and end of a
 * fade. Update re-derives the state and advances that fade; ApplyTint and ApplyScale write the
 * result to the target graphic and its node. Tint and scale share one fade clock, _fadeElapsed, so
 * they start and finish together.
 */
#include "engine/widgets/Selectable.h"

#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <typeinfo>

namespace orvia {

namespace {

// Alpha is multiplied too, so a tint with alpha 0.5 halves the opacity of the base colour.
Color Multiply(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// Dropping the held press here means that becoming interactable again while the button is still
// down does not jump back to Pressed; a new press is needed.
void Selectable::SetInteractable(bool interactable) {
    if (_interactable == interactable) {
        return;
    }
    _interactable = interactable;
    if (!interactable) {
        _pointerDown = false;
    }
    EvaluateState(false);
}

// Walks from the own node up to the root, so a CanvasGroup on the own node counts as well. The
// typeid test matches CanvasGroup exactly, not classes derived from it, and a disabled group
// blocks nothing.
bool Selectable::IsInteractableInHierarchy() const {
    if (!_interactable || !IsActiveAndEnabled()) {
        return false;
    }
    for (const Node* node = GetNode(); node; node = node->Parent()) {
        for (const auto& component : node->Components()) {
            if (typeid(*component) == typeid(CanvasGroup) && component->Enabled() &&
                !static_cast<const CanvasGroup&>(*component).Interactable()) {
                return false;
            }
        }
    }
    return true;
}

void Selectable::SetTransition(SelectableTransition transition) {
    _transition = transition;
    StartTransition(true);
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (_targetGraphic == graphic) {
        return;
    }
    // Hand the old graphic back untinted.
    if (Graphic* old = _targetGraphic.Get(); old && _hasBaseColor) {
        old->SetColor(_baseColor);
    }
    _targetGraphic = graphic;
    // Remembered even when the graphic is null, so FindTargetGraphic does not replace a deliberate
    // "none" with the node's own graphic.
    _targetGraphicChosen = true;
    // Makes the next ApplyTint take the new graphic's present colour as its base instead of the
    // old graphic's.
    _hasBaseColor = false;
    StartTransition(true);
}

void Selectable::SetColors(const ColorBlock& colors) {
    _colors = colors;
    StartTransition(true);
}

void Selectable::FindTargetGraphic() {
    // Widgets are often built by adding the selectable before the image it tints.
    if (!_targetGraphicChosen && !_targetGraphic && GetNode()) {
        _targetGraphic = GetNode()->GetComponent<Graphic>();
    }
}

void Selectable::Awake() { FindTargetGraphic(); }

void Selectable::OnEnable() {
    FindTargetGraphic();
    EvaluateState(true);
}

void Selectable::Start() {
    FindTargetGraphic();
    StartTransition(true);
}

// Normal is set directly, because ComputeState reports Disabled for a component that is not active
// and enabled. Both pointer flags are cleared so that a press from before does not survive into
// the next enable.
void Selectable::OnDisable() {
    _pointerDown = false;
    _pointerInside = false;
    _state = SelectionState::Normal;
    StartTransition(true);
    OnStateChanged(_state, true);
}

void Selectable::Update() {
    // Canvas groups above do not say when they change, so the state is re-read every frame.
    EvaluateState(false);
    const float duration = _colors.fadeDuration;
    if (_fadeElapsed >= duration) {
        return;
    }
    _fadeElapsed += Time::DeltaTime();
    // With a duration of 0.1 and 0.025 seconds elapsed, t is 0.25; a scale fading from 1 to 0.9
    // then stands at 0.975.
    const float t = duration > 0.0f ? std::min(1.0f, _fadeElapsed / duration) : 1.0f;
    ApplyTint(Lerp(_tintFrom, _tintTo, t));
    ApplyScale(_scaleFrom + (_scaleTo - _scaleFrom) * t);
}

void Selectable::OnPointerDown(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left || !IsInteractableInHierarchy()) {
        return;
    }
    _pointerDown = true;
    EvaluateState(false);
}

void Selectable::OnPointerUp(PointerEventData& eventData) {
    if (eventData.Button() != PointerButton::Left) {
        return;
    }
    _pointerDown = false;
    EvaluateState(false);
}

void Selectable::OnPointerEnter(PointerEventData& eventData) {
    _pointerInside = true;
    EvaluateState(false);
}

void Selectable::OnPointerExit(PointerEventData& eventData) {
    _pointerInside = false;
    EvaluateState(false);
}

// Disabled wins over a press. Leaving the widget with the button held gives Normal but keeps
// _pointerDown, so coming back over it shows Pressed again.
SelectionState Selectable::ComputeState() const {
    if (!IsInteractableInHierarchy()) {
        return SelectionState::Disabled;
    }
    if (_pointerDown && _pointerInside) {
        return SelectionState::Pressed;
    }
    return SelectionState::Normal;
}

// An instant call goes through even when the state is unchanged, so enabling reapplies the look
// and calls OnStateChanged.
void Selectable::EvaluateState(bool instant) {
    if (!GetNode()) {
        return;
    }
    const SelectionState state = ComputeState();
    if (state == _state && !instant) {
        return;
    }
    _state = state;
    StartTransition(instant);
    OnStateChanged(state, instant);
}

Color Selectable::TintOf(SelectionState state) const {
    if (_transition != SelectableTransition::ColorTint) {
        return Color::White();
    }
    switch (state) {
    case SelectionState::Pressed:
        return _colors.pressedColor;
    case SelectionState::Disabled:
        return _colors.disabledColor;
    case SelectionState::Normal:
        break;
    }
    return _colors.normalColor;
}

// Starts from the tint and scale shown right now, not from the previous state's end values, so a
// change in the middle of a fade continues without a jump.
void Selectable::StartTransition(bool instant) {
    _tintFrom = _tint;
    _tintTo = TintOf(_state);
    _scaleFrom = _scaleFactor;
    _scaleTo = _state == SelectionState::Pressed ? _pressScale : 1.0f;
    _fadeElapsed = 0.0f;
    if (instant || _colors.fadeDuration <= 0.0f) {
        _fadeElapsed = _colors.fadeDuration;
        ApplyTint(_tintTo);
        ApplyScale(_scaleTo);
    }
}

void Selectable::ApplyTint(Color tint) {
    _tint = tint;
    Graphic* graphic = _targetGraphic.Get();
    if (!graphic) {
        return;
    }
    // A colour set from outside since our last write is the new untinted colour.
    if (!_hasBaseColor || graphic->GetColor() != _appliedColor) {
        _baseColor = graphic->GetColor();
        _hasBaseColor = true;
    }
    _appliedColor = Multiply(_baseColor, tint);
    graphic->SetColor(_appliedColor);
}

Node* Selectable::ScaleTarget() const {
    if (const Graphic* graphic = _targetGraphic.Get()) {
        return graphic->GetNode();
    }
    return GetNode();
}

// The factor is applied to the remembered rest scale, not to the node's current scale, so repeated
// steps do not compound. _scaledNode keeps the scaled node until the factor is back at 1, even if
// the target graphic changes meanwhile.
void Selectable::ApplyScale(float factor) {
    if (factor == _scaleFactor) {
        return;
    }
    if (_scaleFactor == 1.0f) {
        // Leaving rest: remember the scale to come back to.
        if (Node* node = ScaleTarget()) {
            _restScale = node->LocalScale();
            _scaledNode = node;
        }
    }
    _scaleFactor = factor;
    if (Node* scaled = _scaledNode.Get()) {
        scaled->SetLocalScale(_restScale * factor);
    }
    if (factor == 1.0f) {
        _scaledNode.Reset();
    }
}

}  // namespace orvia
