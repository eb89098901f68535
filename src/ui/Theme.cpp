/*
 * Builds the interface's node trees in code: texts, buttons, the popup frame, canvases and
 * blockers. Small local helpers give a node its look or its role in a layout, and the public
 * builders combine them and return the parts that callers go on to fill or listen to. The order of
 * creation matters throughout: it decides how a layout group lines up its children and which
 * sibling is drawn on top, and some components expect others to be on their node already.
 */
#include "ui/Theme.h"

#include "engine/widgets/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/CanvasScaler.h"
#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "ui/Blocker.h"
#include "ui/LoadingBlocker.h"
#include "ui/PopupBlocker.h"
#include "ui/PopupFitter.h"
#include "ui/UIButton.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace orvia {

namespace {

// Sliced drawing keeps the corners at their radius while the middle stretches, so the texture
// needn't match the node's size.
Image* AddRounded(Node& node, int radius, Color color) {
    auto* image = node.AddComponent<Image>(ShapeTextures::RoundedRect(radius));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return image;
}

// A node that stretches over its parent and stays out of the parent's layout group.
Node* AddOverlay(Node& parent, std::string name) {
    Node* node = parent.CreateChild(std::move(name));
    node->StretchToParent();
    node->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    return node;
}

// A row of the frame's vertical layout with a fixed height.
Node* AddRow(Node& parent, std::string name, float height) {
    Node* node = parent.CreateChild(std::move(name));
    node->AddComponent<LayoutElement>()->SetPreferredHeight(height);
    return node;
}

// A text for the frame's column. Unlike AddText it doesn't stretch its node over the parent,
// because the column sets the width and height of its children.
Text* AddFrameText(Node& frame, std::string name, std::string text, float size, FontFace face, Color color) {
    Node* node = frame.CreateChild(std::move(name));
    auto* label = node->AddComponent<Text>(std::move(text));
    label->SetFontSize(size);
    label->SetFontFace(face);
    label->SetColor(color);
    label->SetAlignment(TextAnchor::UpperCenter);
    label->SetRaycastTarget(false);
    return label;
}

}  // namespace

// The label fills its parent and ignores taps; otherwise the text on a button would take the tap
// meant for the button's image.
Text* Theme::AddText(Node& parent, std::string name, std::string text, float size, FontFace face, Color color,
                     TextAnchor alignment) {
    Node* node = parent.CreateChild(std::move(name));
    node->StretchToParent();
    auto* label = node->AddComponent<Text>(std::move(text));
    label->SetFontSize(size);
    label->SetFontFace(face);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetRaycastTarget(false);
    return label;
}

UIButton* Theme::BuildButton(Node& parent, std::string name, std::string label, ButtonStyle style) {
    Node* node = parent.CreateChild(std::move(name));
    // This width counts where the button stands alone; in the popup frame's button row the layout
    // group sets the size instead.
    node->SetSizeDelta({360.0f, ButtonHeight});
    const bool primary = style == ButtonStyle::Primary;
    Image* image = AddRounded(*node, ButtonRadius, primary ? Accent : AccentSoft);
    image->SetMinTouchSize(FingerSize);
    auto* button = node->AddComponent<UIButton>();
    button->SetTargetGraphic(image);
    button->SetPressScale(ButtonPressScale);
    // ButtonLabel finds this text by the name "Label", so the two must change together.
    AddText(*node, "Label", std::move(label), ButtonLabelSize, FontFace::Bold, primary ? Surface : Accent);
    return button;
}

UIButton* Theme::BuildCloseButton(Node& parent) {
    Node* node = parent.CreateChild("Close");
    node->SetSizeDelta(Vec2(CloseButtonSize));
    auto* image = node->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(CloseButtonSize)));
    image->SetColor(CloseFill);
    image->SetMinTouchSize(FingerSize);
    auto* button = node->AddComponent<UIButton>();
    button->SetTargetGraphic(image);
    button->SetPressScale(0.92f);
    // The cross is drawn, not a glyph: it looks the same whatever fonts are installed.
    for (const float angle : {45.0f, -45.0f}) {
        // Two equal bars turned by 45 and -45 degrees form the cross. They ignore taps, so the
        // circle beneath answers over its whole area.
        Node* bar = node->CreateChild(angle > 0.0f ? "Bar1" : "Bar2");
        bar->SetSizeDelta({CloseButtonSize * 0.42f, 6.0f});
        bar->SetRotation(angle);
        AddRounded(*bar, 3, InkSoft)->SetRaycastTarget(false);
    }
    return button;
}

// Builds the parts from back to front: shadow, panel, the column's rows, then the close button. An
// empty string in the layout skips its part and leaves the matching pointer in the result unset,
// so callers must know which parts they asked for. The fitter goes on the root, not on the frame,
// because it scales the node it lives on and only measures the frame.
Theme::PopupFrame Theme::BuildPopupFrame(Node& root, const PopupFrameLayout& layout) {
    PopupFrame parts;
    Node* frame = root.CreateChild("Frame");
    // Only the width is fixed. The ContentSizeFitter below replaces the zero height with what the
    // column prefers, so a longer message makes a taller panel.
    frame->SetSizeDelta({layout.width, 0.0f});
    auto* column = frame->AddComponent<VerticalLayoutGroup>();
    const int padding = static_cast<int>(PanelPadding);
    column->SetPadding(RectOffset{padding, padding, padding + 16, padding - 8});
    column->SetSpacing(PanelSpacing);
    column->SetControlsChildWidth(true);
    // Children fill the column's width but keep their preferred height; with the height expanded
    // too, spare room would be spread among the rows.
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    frame->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    parts.frame = frame;
    // The popup keeps a readable size and stays on the screen, whatever its shape.
    root.AddComponent<PopupFitter>()->SetFrame(frame);

    // Shadow and panel come before the rows so that they are drawn beneath them. As overlays they
    // follow the frame's size without adding to the column's height.
    Node* shadow = AddOverlay(*frame, "Shadow");
    const float blur = static_cast<float>(ShadowBlur);
    // The shadow reaches past the frame by the blur on each side and is then moved down by the
    // drop. With a blur of 40 and a drop of 10, for example, it extends 50 units below the frame,
    // 30 above it and 40 to the left and right.
    shadow->SetOffsets({-blur, -blur - ShadowDrop}, {blur, blur - ShadowDrop});
    auto* shadowImage = shadow->AddComponent<Image>(ShapeTextures::SoftShadow(PanelRadius, ShadowBlur));
    shadowImage->SetType(Image::Type::Sliced);
    shadowImage->SetColor(Shadow);
    shadowImage->SetRaycastTarget(false);

    parts.panel = AddOverlay(*frame, "Panel");
    // The panel takes the taps that land on it, so they don't fall through to the backdrop.
    AddRounded(*parts.panel, PanelRadius, Surface);

    if (!layout.icon.empty()) {
        Node* icon = AddRow(*frame, "Icon", IconSize);
        AddText(*icon, "Glyph", layout.icon, IconSize * 0.85f, FontFace::Regular, Ink);
    }
    if (!layout.title.empty()) {
        parts.title = AddFrameText(*frame, "Title", layout.title, TitleSize, FontFace::Bold, Ink);
    }
    if (!layout.message.empty()) {
        parts.message = AddFrameText(*frame, "Message", layout.message, BodySize, FontFace::Regular, InkSoft);
        parts.message->SetLineSpacing(1.1f);
    }
    // A slot for the popup's own parts, between the texts and the buttons. It is created even when
    // nothing fills it, and asks for no height until the caller sets one.
    parts.content = frame->CreateChild("Content");
    parts.content->AddComponent<LayoutElement>()->SetPreferredHeight(0.0f);

    const bool hasPrimary = !layout.primaryLabel.empty();
    const bool hasSecondary = !layout.secondaryLabel.empty();
    // Without either label there is no row at all, so the column keeps no empty strip for it. The
    // secondary button is created first and so comes before the primary one. Both have flexible
    // width 1: two buttons share the spare width equally, and a single one takes all of it.
    if (hasPrimary || hasSecondary) {
        Node* row = AddRow(*frame, "Buttons", ButtonHeight);
        auto* buttons = row->AddComponent<HorizontalLayoutGroup>();
        buttons->SetSpacing(ButtonSpacing);
        buttons->SetControlsChildWidth(true);
        buttons->SetControlsChildHeight(true);
        buttons->SetForcesChildExpandWidth(true);
        buttons->SetForcesChildExpandHeight(true);
        if (hasSecondary) {
            parts.secondary = BuildButton(*row, "Secondary", layout.secondaryLabel, ButtonStyle::Secondary);
            parts.secondary->GetNode()->AddComponent<LayoutElement>()->SetFlexibleWidth(1.0f);
        }
        if (hasPrimary) {
            parts.primary = BuildButton(*row, "Primary", layout.primaryLabel, ButtonStyle::Primary);
            parts.primary->GetNode()->AddComponent<LayoutElement>()->SetFlexibleWidth(1.0f);
        }
    }

    if (layout.hasCloseButton) {
        // Created last, so it lies above the panel and the rows.
        parts.close = BuildCloseButton(*frame);
        Node* close = parts.close->GetNode();
        // The button is a child of the frame but must not become a row of its column. With anchors
        // and pivot all in the upper right corner, the position below is measured from that
        // corner, and the negative values move the button inwards however tall the frame grows.
        close->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
        close->SetAnchors({1.0f, 1.0f}, {1.0f, 1.0f});
        close->SetPivot({1.0f, 1.0f});
        close->SetAnchoredPosition({-CloseButtonInset, -CloseButtonInset});
    }
    return parts;
}

// Gives null for a null button, and also for one without a "Label" child or without a text on it.
Text* Theme::ButtonLabel(const UIButton* button) {
    Node* label = button ? button->GetNode()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

// Returns the image for the picture, not the placeholder's. It starts disabled, so the placeholder
// and its glyph show until the caller supplies a picture and enables the image; being created
// later, the picture then covers them.
Image* Theme::AddPreviewArea(Node& parent, float height) {
    Node* area = parent.CreateChild("Preview");
    area->AddComponent<LayoutElement>()->SetPreferredHeight(height);
    auto* placeholder = area->AddComponent<Image>(ShapeTextures::RoundedRect(PreviewRadius));
    placeholder->SetType(Image::Type::Sliced);
    placeholder->SetColor(Track);
    placeholder->SetRaycastTarget(false);
    Text* glyph = AddText(*area, "Glyph", "\xF0\x9F\x96\xBC\xEF\xB8\x8F", IconSize);  // framed picture
    glyph->SetAlpha(0.5f);

    Node* picture = area->CreateChild("Picture");
    picture->StretchToParent();
    auto* image = picture->AddComponent<Image>();
    // A picture of another shape than the area keeps its proportions, which leaves strips of the
    // placeholder visible beside it.
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    image->SetEnabled(false);
    return image;
}

// Adds a camera and a canvas under the root and returns the canvas node, the parent for the
// scene's interface. The scaler settings are the same as in BuildPopupManager, so a canvas unit
// has the same size in scenes and popups; change them together.
Node* Theme::BuildSceneCanvas(Node& root) {
    root.CreateChild("Main Camera")->AddComponent<Camera>()->SetBackgroundColor(Background);
    Node* canvas = root.CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution(ReferenceResolution);
    scaler->SetMatchWidthOrHeight(CanvasMatch);
    return canvas;
}

// Turns the given node itself into the popup canvas and adds the backdrop as its first child, so
// that popups added later are drawn above it.
void Theme::BuildPopupManager(Node& node) {
    auto* canvas = node.AddComponent<Canvas>();
    canvas->SetSortingOrder(PopupSortingOrder);
    auto* scaler = node.AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution(ReferenceResolution);
    scaler->SetMatchWidthOrHeight(CanvasMatch);

    Node* backdrop = node.CreateChild("Backdrop");
    backdrop->StretchToParent();
    auto* image = backdrop->AddComponent<Image>();
    image->SetColor(Backdrop);
    // Off until the first popup opens, so that taps reach the scene.
    image->SetEnabled(false);
    auto* button = backdrop->AddComponent<Button>();
    // Without a transition the button doesn't alter the image when pressed, which leaves its alpha
    // to the fades of PopupBlocker.
    button->SetTransition(SelectableTransition::None);
    // Added after the image and button because PopupBlocker's Awake looks for both on its own
    // node; added earlier, it could find neither and taps would go unreported.
    backdrop->AddComponent<PopupBlocker>();
}

// The clear image draws nothing visible but still covers the node, giving taps something to land
// on.
void Theme::BuildBlocker(Node& node) {
    node.StretchToParent();
    node.AddComponent<Image>()->SetColor(Color::Clear());
    node.AddComponent<Blocker>();
}

void Theme::BuildLoadingBlocker(Node& node) {
    node.StretchToParent();
    auto* group = node.AddComponent<CanvasGroup>();
    // Starts invisible. The group's alpha covers the background, spinner and bar together, so one
    // value fades the whole indicator.
    group->SetAlpha(0.0f);
    node.AddComponent<Image>()->SetColor(Background);

    Node* icon = node.CreateChild("Spinner");
    icon->SetSizeDelta(Vec2(SpinnerSize));
    icon->SetAnchoredPosition({0.0f, 60.0f});
    // Keeps the largest dot just inside the spinner's square: with a spinner of 120 and dots of
    // 20, the radius is 50, and half a dot more reaches the edge at 60.
    const float radius = (SpinnerSize - SpinnerDotSize) * 0.5f;
    for (int i = 0; i < SpinnerDots; ++i) {
        // Dots fade along the ring behind the leading one, so the clockwise turn reads as a
        // spinner.
        const float angle = 90.0f + 360.0f * static_cast<float>(i) / SpinnerDots;
        // Dot 0 stands at the top and the angle grows anticlockwise: with 8 dots, dot 2 is at 180
        // degrees, on the left. The paler dots therefore trail behind dot 0 when the ring turns
        // clockwise.
        const float radians = angle * std::numbers::pi_v<float> / 180.0f;
        Node* dot = icon->CreateChild("Dot" + std::to_string(i));
        // Each step takes off 5 percent of the full size, so dot 4 is drawn at 80 percent.
        dot->SetSizeDelta(Vec2(SpinnerDotSize * (1.0f - 0.05f * static_cast<float>(i))));
        dot->SetAnchoredPosition({radius * std::cos(radians), radius * std::sin(radians)});
        auto* image = dot->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(SpinnerDotSize)));
        // Dot 4 has alpha 0.56. The step keeps alpha above zero up to dot 9, at 0.01, so a ring of
        // more than ten dots would need a smaller one.
        image->SetColor(Accent.WithAlpha(1.0f - 0.11f * static_cast<float>(i)));
        image->SetRaycastTarget(false);
    }

    Node* bar = node.CreateChild("Progress");
    bar->SetSizeDelta(ProgressBarSize);
    bar->SetAnchoredPosition({0.0f, -110.0f});
    // A radius of half the bar's height makes its ends semicircles; the fill uses the same radius
    // so that its ends match.
    const int barRadius = static_cast<int>(ProgressBarSize.y * 0.5f);
    AddRounded(*bar, barRadius, Track)->SetRaycastTarget(false);
    Node* fill = bar->CreateChild("Fill");
    AddRounded(*fill, barRadius, Accent)->SetRaycastTarget(false);

    // Added once its parts exist; the setters below hand over the spinner to turn, the bar with
    // its fill, and the group that fades them.
    auto* blocker = node.AddComponent<LoadingBlocker>();
    blocker->SetIcon(icon);
    blocker->SetProgressSlider(bar, fill);
    blocker->SetCanvasGroup(group);
}

}  // namespace orvia
