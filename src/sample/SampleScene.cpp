/*
 * Builds a canvas scene with a title, a picture beside a button, a caption and a scrolling list,
 * placed from the top down. The small helpers create the text, panels and full-width rows, and
 * Build puts them together and calls BuildList last. Register only stores Build under the scene's
 * name, so the nodes come into being when that scene is loaded. After that the one piece of
 * behaviour defined here is the button's click handler, which animates the picture.
 */
#include "sample/SampleScene.h"

#include "engine/widgets/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/layout/ContentSizeFitter.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/render/RectMask.h"
#include "engine/core/SceneManager.h"
#include "engine/widgets/ScrollView.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "engine/tween/Tweens.h"
#include "engine/layout/VerticalLayoutGroup.h"

#include <string>

namespace orvia {

namespace {

const Color Backdrop = Color::Rgb(246, 241, 232);
const Color Ink = Color::Rgb(52, 64, 84);
const Color Accent = Color::Rgb(86, 140, 214);
const Color Card = Color::Rgb(255, 255, 255);

// The text fills its parent, so the parent's rectangle decides where it sits. It takes no
// raycasts, which leaves taps to whatever lies behind it, such as the button under its label.
Text* AddText(Node* parent, const std::string& name, const std::string& content, float size,
              TextAnchor alignment, Color color = Ink) {
    Node* node = parent->CreateChild(name);
    node->StretchToParent();
    auto* text = node->AddComponent<Text>();
    text->SetText(content);
    text->SetFontSize(size);
    text->SetAlignment(alignment);
    text->SetColor(color);
    text->SetRaycastTarget(false);
    return text;
}

Image* AddPanel(Node* node, Color color, int radius = 36) {
    auto* image = node->AddComponent<Image>(ShapeTextures::RoundedRect(radius));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return image;
}

// Anchors a node to the top of its parent, full width minus margins, at the given top offset.
void PlaceRow(Node* node, float top, float height, float margin = 60.0f) {
    // With the anchors spread along the parent's top edge, the width is given as a difference from
    // the parent's: a margin of 60 makes it -120. Up is positive, so an offset of 60 down from the
    // top becomes -60.
    node->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    node->SetPivot({0.5f, 1.0f});
    node->SetSizeDelta({-2.0f * margin, height});
    node->SetAnchoredPosition({0.0f, -top});
}

void BuildList(Node* canvas) {
    Node* list = canvas->CreateChild("List");
    list->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    // Keeps 60 units free at the left, right and bottom, and 900 at the top. The caption placed in
    // Build ends at 620 + 120 = 740, so the list starts 160 below it.
    list->SetOffsets({60.0f, 60.0f}, {-60.0f, -900.0f});
    AddPanel(list, Card);
    list->AddComponent<RectMask>();
    auto* scroll = list->AddComponent<ScrollView>();
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollMovementType::Elastic);

    Node* content = list->CreateChild("Content");
    content->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    // Zero width here means as wide as the list, because the anchors span it. The zero height is
    // only a start, since the fitter below sets it from the rows.
    content->SetSizeDelta({0.0f, 0.0f});
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    layout->SetPadding(RectOffset{24, 24, 24, 24});
    layout->SetSpacing(12.0f);
    layout->SetControlsChildWidth(true);
    layout->SetControlsChildHeight(true);
    layout->SetForcesChildExpandWidth(true);
    // Rows keep their preferred height instead of sharing out spare space. Three rows, for
    // example, would need 24 + 3 * 110 + 2 * 12 + 24 = 402 units, and the fitter gives the content
    // that height.
    layout->SetForcesChildExpandHeight(false);
    auto* fitter = content->AddComponent<ContentSizeFitter>();
    fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    scroll->SetContent(content);

    for (int i = 0; i < SampleScene::RowCount; ++i) {
        Node* row = content->CreateChild("Row" + std::to_string(i));
        auto* element = row->AddComponent<LayoutElement>();
        element->SetPreferredHeight(110.0f);
        AddPanel(row, i % 2 == 0 ? Color::Rgb(236, 242, 250) : Color::Rgb(244, 247, 251), 24);
        // Node names count from 0 and labels from 1, so "Row0" shows "Row 1".
        Text* label = AddText(row, "Label", "Row " + std::to_string(i + 1), 48.0f, TextAnchor::MiddleLeft);
        label->GetNode()->SetOffsets({36.0f, 0.0f}, {-36.0f, 0.0f});
    }
}

}  // namespace

void SampleScene::Build(Node& root) {
    Node* cameraNode = root.CreateChild("Main Camera");
    cameraNode->AddComponent<Camera>()->SetBackgroundColor(Backdrop);

    Node* canvas = root.CreateChild("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);

    Node* title = canvas->CreateChild("Title");
    PlaceRow(title, 60.0f, 140.0f);
    Text* titleText = AddText(title, "Text", "Orvia Hidden Objects", 88.0f, TextAnchor::MiddleCenter);
    titleText->SetFontFace(FontFace::Bold);

    Node* picture = canvas->CreateChild("Picture");
    picture->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    picture->SetSizeDelta({300.0f, 300.0f});
    picture->SetAnchoredPosition({-200.0f, -420.0f});
    auto* pictureImage = picture->AddComponent<Image>(ShapeTextures::Circle(256));
    pictureImage->SetColor(Color::Rgb(240, 176, 92));
    pictureImage->SetRaycastTarget(false);
    Text* emoji = AddText(picture, "Glyph", "\xF0\x9F\x94\x8D", 150.0f, TextAnchor::MiddleCenter);
    emoji->SetColor(Color::White());

    Node* buttonNode = canvas->CreateChild("PlayButton");
    buttonNode->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    buttonNode->SetSizeDelta({420.0f, 150.0f});
    buttonNode->SetAnchoredPosition({210.0f, -420.0f});
    Image* buttonImage = AddPanel(buttonNode, Accent, 48);
    auto* button = buttonNode->AddComponent<Button>();
    button->SetTargetGraphic(buttonImage);
    AddText(buttonNode, "Label", "Play", 64.0f, TextAnchor::MiddleCenter, Color::White())
        ->SetFontFace(FontFace::Bold);

    // The click handler outlives this function, so it holds a handle rather than the raw pointer
    // and does nothing once the picture is gone.
    Handle<Node> pictureHandle(picture);
    button->OnClick += [pictureHandle] {
        Node* target = pictureHandle.Get();
        if (!target) {
            return;
        }
        // A tap restarts the pop even when the previous one is still playing.
        Tweens::Kill(target);
        // Each tap starts again from the same pose. The scale jumps to 0.6 and OutBack carries it
        // slightly past 1 before it settles.
        target->SetLocalScale(0.6f);
        Tweens::Scale(target, 1.0f, 0.45f).SetEase(Ease::OutBack);
        // The turn ends at 360, so without this reset the next tap would begin where the tween is
        // meant to finish.
        target->SetRotation(0.0f);
        Tweens::Rotation(target, 360.0f, 0.6f).SetEase(Ease::OutCubic);
    };

    Node* caption = canvas->CreateChild("Caption");
    PlaceRow(caption, 620.0f, 120.0f);
    AddText(caption, "Text", "Tap Play, then scroll the list", 48.0f, TextAnchor::MiddleCenter);

    BuildList(canvas);
}

void SampleScene::Register() { SceneManager::Register(SceneName, &SampleScene::Build); }

}  // namespace orvia
