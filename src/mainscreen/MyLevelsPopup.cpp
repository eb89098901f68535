#include "mainscreen/MyLevelsPopup.h"

#include "engine/ContentSizeFitter.h"
#include "engine/LayoutElement.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

namespace orvia {

namespace {

// Room left above and below the panel, so the backdrop still shows (and takes taps) there.
constexpr float ScreenMargin = 120.0f;
constexpr float EmptyGlyphSize = 200.0f;

}  // namespace

VariableViews<View> MyLevelsPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &MyLevelsPopup::Build));
}

void MyLevelsPopup::Build(Node& root) {
    auto* popup = root.AddComponent<MyLevelsPopup>();
    Theme::PopupFrameLayout layout;
    layout.title = Localization::Texts::Label_LevelsGallery();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetTitle(frame.title);

    // The panel takes the screen's height instead of its content's: the grid scrolls inside it.
    Node* panel = frame.frame;
    panel->GetComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::Unconstrained);
    panel->SetAnchors({0.5f, 0.0f}, {0.5f, 1.0f});
    panel->SetSizeDelta({Theme::PopupWidth, -2.0f * ScreenMargin});
    panel->SetAnchoredPosition({0.0f, 0.0f});
    popup->SetContainer(panel);

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetFlexibleHeight(1.0f);

    Node* levels = content->CreateChild("Levels");
    levels->StretchToParent();
    levels->AddComponent<RectMask>();
    popup->SetLevelsArea(levels);

    Node* empty = content->CreateChild("Empty");
    empty->StretchToParent();
    Text* glyph = Theme::AddText(*empty, "Glyph", "\xF0\x9F\x96\xBC\xEF\xB8\x8F",  // framed picture
                                 EmptyGlyphSize, FontFace::Regular, Theme::Ink);
    glyph->SetAlpha(0.45f);
    popup->SetDefaultStateContainer(empty);
}

void MyLevelsPopup::OnOpenStart() {
    if (Text* title = _title.Get()) {
        title->SetText(Localization::Texts::Label_LevelsGallery());
    }
    if (Node* empty = _defaultStateContainer.Get()) {
        empty->SetActive(!Data() || Data()->empty());
    }
}

}  // namespace orvia
