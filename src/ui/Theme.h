#pragma once

#include "engine/core/Geometry.h"
#include "engine/io/Resources.h"
#include "engine/widgets/Text.h"

#include <string>

namespace orvia {

class Image;
class Node;
class UIButton;

// The look of the game in one place: a calm, clean flat style of warm paper backgrounds, white
// rounded panels with a soft shadow, one blue accent, readable Noto Sans (or DejaVu) type and
// colour emoji where an icon helps. Colours, sizes and durations are the constants below (canvas
// units of the 1080 x 1920 reference screen); the builders make the templates of the ui's own
// elements (the popup manager's object with its backdrop, the transition shield, the loading
// indicator) and the parts every popup is made of (frame, title, buttons, close button). Static;
// the builders run on the main thread.
class Theme {
public:
    // --- Palette -------------------------------------------------------------------------
    static constexpr Color Background = Color::Rgb(244, 241, 235);
    static constexpr Color Surface = Color::Rgb(255, 255, 255);
    static constexpr Color Ink = Color::Rgb(44, 52, 70);
    static constexpr Color InkSoft = Color::Rgb(104, 114, 134);
    static constexpr Color Accent = Color::Rgb(74, 128, 208);
    static constexpr Color AccentSoft = Color::Rgb(230, 238, 250);
    static constexpr Color Track = Color::Rgb(224, 229, 237);
    static constexpr Color CloseFill = Color::Rgb(240, 242, 246);
    // The backdrop's colour; the popup manager animates only its alpha (to 0.4).
    static constexpr Color Backdrop = Color::Rgb(16, 22, 36, 0.0f);
    static constexpr Color Shadow = Color::Rgb(20, 28, 48, 0.22f);

    // --- Sizes ---------------------------------------------------------------------------
    // The least size, in millimetres on the display, of anything a finger taps: the items of a
    // picture, buttons, tabs (their touch targets, not what they draw).
    static constexpr float FingerSize = 7.0f;
    static constexpr Vec2 ReferenceResolution{1080.0f, 1920.0f};
    static constexpr float CanvasMatch = 0.5f;
    static constexpr int PopupSortingOrder = 100;
    static constexpr float PopupWidth = 880.0f;
    static constexpr int PanelRadius = 48;
    static constexpr int ShadowBlur = 36;
    static constexpr float ShadowDrop = 14.0f;
    static constexpr float PanelPadding = 64.0f;
    static constexpr float PanelSpacing = 28.0f;
    static constexpr float IconSize = 128.0f;
    static constexpr float TitleSize = 60.0f;
    static constexpr float BodySize = 42.0f;
    static constexpr float ButtonHeight = 128.0f;
    static constexpr int ButtonRadius = 40;
    static constexpr int PreviewRadius = 32;
    static constexpr float ButtonLabelSize = 46.0f;
    static constexpr float ButtonSpacing = 24.0f;
    static constexpr float ButtonPressScale = 0.96f;
    static constexpr float CloseButtonSize = 88.0f;
    static constexpr float CloseButtonInset = 24.0f;
    static constexpr float SpinnerSize = 150.0f;
    static constexpr int SpinnerDots = 8;
    static constexpr float SpinnerDotSize = 30.0f;
    static constexpr Vec2 ProgressBarSize{560.0f, 16.0f};

    // --- Template names (as the pool asset names them) -----------------------------------
    static constexpr const char* BlockerTemplate = "Blocker";
    static constexpr const char* LoadingBlockerTemplate = "LoadingBlocker";

    enum class ButtonStyle {
        Primary,    // filled with the accent, white label
        Secondary,  // soft accent fill, accent label
    };

    // What a popup frame shows; empty texts leave their part out (no buttons: no button row).
    struct PopupFrameLayout {
        std::string icon;  // an emoji above the title
        std::string title;
        std::string message;
        std::string primaryLabel;
        std::string secondaryLabel;  // shown left of the primary button
        bool hasCloseButton = true;
        float width = PopupWidth;
    };

    // The parts of a built frame (null for the parts left out).
    struct PopupFrame {
        Node* frame = nullptr;    // centred, sized to its content
        Node* panel = nullptr;    // the white rounded surface
        Node* content = nullptr;  // between the message and the buttons: room for a popup's own parts
        Text* title = nullptr;
        Text* message = nullptr;
        UIButton* close = nullptr;
        UIButton* primary = nullptr;
        UIButton* secondary = nullptr;
    };

    // A text node stretched over `parent`, not tappable.
    static Text* AddText(Node& parent, std::string name, std::string text, float size,
                         FontFace face = FontFace::Regular, Color color = Ink,
                         TextAnchor alignment = TextAnchor::MiddleCenter);
    // A rounded button with a label, as a child of `parent` (place and size it afterwards).
    static UIButton* BuildButton(Node& parent, std::string name, std::string label, ButtonStyle style);
    // The label text of a button BuildButton made; null for none.
    static Text* ButtonLabel(const UIButton* button);
    // A level preview's place under `parent`, `height` tall: a soft rounded placeholder with a
    // picture glyph and, over it, the picture's image (kept in proportion, off until there is a
    // picture), which it returns.
    static Image* AddPreviewArea(Node& parent, float height);
    // The round close button with a drawn cross.
    static UIButton* BuildCloseButton(Node& parent);
    // The standard popup: a centred rounded panel with its shadow and, top to bottom, the icon,
    // the title, the message, an empty content node and the button row, with the close button
    // in the top-right corner. `root` is the popup's own (full-screen) node; it gets the popups'
    // sizing rule (PopupFitter) for the frame.
    static PopupFrame BuildPopupFrame(Node& root, const PopupFrameLayout& layout);

    // A scene's camera ("Main Camera", the paper background) and its root canvas ("Canvas", scaled
    // from the reference screen); returns the canvas.
    static Node* BuildSceneCanvas(Node& root);

    // The popup manager's object: a root canvas above the scenes and the backdrop as its first
    // child. The PopupManager component is added by PopupManager::Create.
    static void BuildPopupManager(Node& node);
    // The transition shield: transparent and tappable, with its Blocker.
    static void BuildBlocker(Node& node);
    // The loading indicator: opaque cover, spinner of dots, progress bar, with its LoadingBlocker.
    static void BuildLoadingBlocker(Node& node);
};

}  // namespace orvia
