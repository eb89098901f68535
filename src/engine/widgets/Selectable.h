#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/input/IPointerDownHandler.h"
#include "engine/input/IPointerEnterHandler.h"
#include "engine/input/IPointerExitHandler.h"
#include "engine/input/IPointerUpHandler.h"
#include "engine/core/Object.h"

namespace orvia {

class Graphic;
class Node;

// How a selectable shows its state.
enum class SelectableTransition {
    None,
    ColorTint,  // the target graphic's colour times the state's tint
};

enum class SelectionState {
    Normal,
    Pressed,   // held down with the pointer over it
    Disabled,  // not interactable (itself or through a CanvasGroup above)
};

// The tints of a colour-tint transition; white leaves the graphic's own colour as it is.
struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor = Color::Rgb(200, 200, 200);
    Color disabledColor = Color::Rgb(200, 200, 200, 0.5f);
    float fadeDuration = 0.1f;  // seconds of game time; zero switches at once
};

// Base of the interactive widgets (Button, Toggle): knows whether it may be used, follows the
// pointer's press over it, and shows the state on a target graphic. Interactable in the
// hierarchy means interactable itself, enabled, and no CanvasGroup above it that is not
// interactable. A selectable that is not interactable still takes presses (the pointer stops
// here and nothing below reacts) but ignores them. The tint multiplies the colour the target
// graphic had when the selectable took it over, or the colour someone gave it since; the
// optional press scale shrinks or grows the target graphic's node while pressed.
// Lives on a node like any component; main thread only.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool IsInteractable() const { return _interactable; }
    void SetInteractable(bool interactable);
    bool IsInteractableInHierarchy() const;

    SelectableTransition Transition() const { return _transition; }
    void SetTransition(SelectableTransition transition);
    // The graphic that shows the state; a Graphic on the own node when none was set.
    Graphic* TargetGraphic() const { return _targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors);
    // Scale of the target graphic's node while pressed, relative to its resting scale; 1 is off.
    float PressScale() const { return _pressScale; }
    void SetPressScale(float scale) { _pressScale = scale; }

    SelectionState CurrentState() const { return _state; }
    bool IsPressed() const { return _state == SelectionState::Pressed; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

protected:
    // Called whenever the state changes; `instant` when there is no time to fade (enable, disable).
    virtual void OnStateChanged(SelectionState state, bool instant) {}
    // Re-reads the state now (after a change of interactable, for instance).
    void EvaluateState(bool instant);

private:
    SelectionState ComputeState() const;
    Color TintOf(SelectionState state) const;
    void StartTransition(bool instant);
    void ApplyTint(Color tint);
    void ApplyScale(float factor);
    Node* ScaleTarget() const;
    void FindTargetGraphic();

    bool _interactable = true;
    SelectableTransition _transition = SelectableTransition::ColorTint;
    Handle<Graphic> _targetGraphic;
    bool _targetGraphicChosen = false;
    ColorBlock _colors;
    float _pressScale = 1.0f;

    SelectionState _state = SelectionState::Normal;
    bool _pointerDown = false;
    bool _pointerInside = false;

    // Colour fade between states.
    Color _baseColor = Color::White();
    Color _appliedColor = Color::White();
    bool _hasBaseColor = false;
    Color _tint = Color::White();
    Color _tintFrom = Color::White();
    Color _tintTo = Color::White();
    // Press scale fade.
    Handle<Node> _scaledNode;
    Vec2 _restScale{1.0f};
    float _scaleFactor = 1.0f;
    float _scaleFrom = 1.0f;
    float _scaleTo = 1.0f;
    float _fadeElapsed = 0.0f;
};

}  // namespace orvia
