#pragma once

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"

#include <optional>

namespace orvia {

// Picks the orthographic size of its camera from a table of the phone and tablet resolutions
// the scenes were tuned on (or, for unknown devices, the common aspect ratios); on any other
// screen the camera keeps the size it was given. It reads the screen once, when created, so the
// Camera must be on the node before it. When it starts it moves the level header's elements
// (level text, pause button, timer, star) onto their position markers, which follow the camera's
// view. Lives on the camera's node; main thread only.
class AutoSizeCamera final : public Component {
public:
    // The size the table gives for a screen of width x height pixels; nothing when no row matches.
    static std::optional<float> SizeFor(int width, int height);

    // The editor's references: each element is moved to its marker's world position at start.
    void SetTextLevelObject(Node* node) { _textLevelObject = Handle<Node>(node); }
    void SetTextLevelPosition(Node* node) { _textLevelPosition = Handle<Node>(node); }
    void SetButtonPauseObject(Node* node) { _buttonPauseObject = Handle<Node>(node); }
    void SetButtonPausePosition(Node* node) { _buttonPausePosition = Handle<Node>(node); }
    void SetTimerObject(Node* node) { _timerObject = Handle<Node>(node); }
    void SetTimerPosition(Node* node) { _timerPosition = Handle<Node>(node); }
    void SetStarObject(Node* node) { _starObject = Handle<Node>(node); }
    void SetStarPosition(Node* node) { _starPosition = Handle<Node>(node); }
    // Kept with the others in the scenes, but nothing moves them.
    void SetButtonHelpObject(Node* node) { _buttonHelpObject = Handle<Node>(node); }
    void SetButtonsHelpPosition(Node* node) { _buttonsHelpPosition = Handle<Node>(node); }
    void SetButtonFreezeObject(Node* node) { _buttonFreezeObject = Handle<Node>(node); }
    void SetButtonsFreezePosition(Node* node) { _buttonsFreezePosition = Handle<Node>(node); }

    // The screen size read at creation.
    int ScreenWidth() const { return _sWidth; }
    int ScreenHeight() const { return _sHeight; }

    void Awake() override;
    void Start() override;

private:
    int _sWidth = 0;
    int _sHeight = 0;
    Handle<Node> _textLevelObject;
    Handle<Node> _textLevelPosition;
    Handle<Node> _buttonPauseObject;
    Handle<Node> _buttonPausePosition;
    Handle<Node> _timerObject;
    Handle<Node> _timerPosition;
    Handle<Node> _starObject;
    Handle<Node> _starPosition;
    Handle<Node> _buttonHelpObject;
    Handle<Node> _buttonsHelpPosition;
    Handle<Node> _buttonFreezeObject;
    Handle<Node> _buttonsFreezePosition;
};

}  // namespace orvia
