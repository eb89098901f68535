/*
 * Builds the shared picture of the start-up scenes as a node tree: a canvas, a background
 * stretched over it, and a title holding a glyph above a name. Build runs BuildBase first and
 * AddTitle second, which keeps the title the canvas's last child.
 */
#include "app/StartScreens.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "ui/Theme.h"

namespace orvia {

namespace {

constexpr float TitleY = 420.0f;
constexpr float NameSize = 104.0f;
constexpr float GlyphSize = 170.0f;

}  // namespace

Node* StartScreens::BuildBase(Node& root) {
    Node* canvas = Theme::BuildSceneCanvas(root);
    Node* background = canvas->CreateChild("Background");
    background->StretchToParent();
    background->AddComponent<Image>()->SetColor(Theme::Background);
    return canvas;
}

void StartScreens::AddTitle(Node& canvas) {
    Node* title = canvas.CreateChild("Title");
    title->SetSizeDelta({Theme::ReferenceResolution.x, 520.0f});
    title->SetAnchoredPosition({0.0f, TitleY});

    Node* glyph = title->CreateChild("Glyph");
    glyph->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    glyph->SetPivot({0.5f, 1.0f});
    // Room for the colour glyph's whole box, which is taller than a letter's.
    glyph->SetSizeDelta({GlyphSize * 1.7f, GlyphSize * 1.7f});
    Theme::AddText(*glyph, "Text", "\xF0\x9F\x94\x8D", GlyphSize);  // magnifying glass

    // The name wraps onto two lines on a narrow screen.
    Node* name = title->CreateChild("Name");
    name->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    name->SetPivot({0.5f, 0.0f});
    // The anchors span the title's full width, so -160 is relative: the name is 160 units narrower
    // than the title, 80 on either side with the centred pivot.
    name->SetSizeDelta({-160.0f, 280.0f});
    // The key goes along with the text, so the label stays tied to its table entry.
    Localization::UITextLocalizer::Bind(Theme::AddText(*name, "Text", Localization::Texts::AppName(), NameSize, FontFace::Bold),
                                        Localization::Keys::AppName);
}

Node* StartScreens::Build(Node& root) {
    Node* canvas = BuildBase(root);
    AddTitle(*canvas);
    return canvas;
}

}  // namespace orvia
