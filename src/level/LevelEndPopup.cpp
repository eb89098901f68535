#include "level/LevelEndPopup.h"

#include "engine/HorizontalLayoutGroup.h"
#include "engine/LayoutElement.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/ShapeTextures.h"
#include "engine/VerticalLayoutGroup.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

namespace orvia {

namespace {

using Localization::Texts;

constexpr float PreviewHeight = 420.0f;
constexpr int PreviewRadius = 32;
constexpr float HeaderHeight = 52.0f;
constexpr float HeaderSize = 38.0f;
constexpr float RowHeight = 180.0f;
constexpr int RowRadius = 28;
constexpr int RowPadding = 16;

Text* LabelOf(UIButton* button) {
    Node* label = button ? button->GetNode()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

// The preview's place: a soft rounded placeholder with a picture glyph, and the picture itself
// over it, kept in proportion and off until there is one.
Image* AddPreviewArea(Node& parent) {
    Node* area = parent.CreateChild("Preview");
    area->AddComponent<LayoutElement>()->SetPreferredHeight(PreviewHeight);
    auto* placeholder = area->AddComponent<Image>(ShapeTextures::RoundedRect(PreviewRadius));
    placeholder->SetType(Image::Type::Sliced);
    placeholder->SetColor(Theme::Track);
    placeholder->SetRaycastTarget(false);
    Text* glyph = Theme::AddText(*area, "Glyph", "\xF0\x9F\x96\xBC\xEF\xB8\x8F",  // framed picture
                                 Theme::IconSize, FontFace::Regular, Theme::Ink);
    glyph->SetAlpha(0.5f);

    Node* picture = area->CreateChild("Picture");
    picture->StretchToParent();
    auto* image = picture->AddComponent<Image>();
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    image->SetEnabled(false);
    return image;
}

}  // namespace

VariableViews<View> LevelEndPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &LevelEndPopup::Build));
}

void LevelEndPopup::Build(Node& root) {
    auto* popup = root.AddComponent<LevelEndPopup>();
    Theme::PopupFrameLayout layout;
    layout.title = Texts::Message_WellDone();
    layout.primaryLabel = Texts::Button_Restart();
    layout.secondaryLabel = Texts::Button_MainScreen();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetContainer(frame.frame);
    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.secondary, frame.primary);

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(Theme::PanelSpacing * 0.5f);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    popup->SetPreview(AddPreviewArea(*content));

    Node* headerRow = content->CreateChild("SuggestionsHeader");
    headerRow->AddComponent<LayoutElement>()->SetPreferredHeight(HeaderHeight);
    Text* header = Theme::AddText(*headerRow, "Label", Texts::Label_RecommendedForYou(), HeaderSize, FontFace::Bold,
                                  Theme::InkSoft, TextAnchor::LowerLeft);

    // Room for SuggestionCount level buttons side by side; the row scrolls when they don't fit.
    Node* row = content->CreateChild("Suggestions");
    row->AddComponent<LayoutElement>()->SetPreferredHeight(RowHeight);
    auto* background = row->AddComponent<Image>(ShapeTextures::RoundedRect(RowRadius));
    background->SetType(Image::Type::Sliced);
    background->SetColor(Theme::Background);
    background->SetRaycastTarget(false);
    row->AddComponent<RectMask>();
    Node* levels = row->CreateChild("Levels");
    levels->StretchToParent();
    auto* cells = levels->AddComponent<HorizontalLayoutGroup>();
    cells->SetPadding(RectOffset{RowPadding, RowPadding, RowPadding, RowPadding});
    cells->SetSpacing(static_cast<float>(RowPadding));
    popup->SetLevelBarArea(levels);

    popup->SetTexts(frame.title, header, LabelOf(frame.secondary), LabelOf(frame.primary));
}

void LevelEndPopup::SetButtons(UIButton* home, UIButton* refresh) {
    _homeButton = home;
    _refreshButton = refresh;
}

void LevelEndPopup::SetTexts(Text* endText, Text* suggestionsHeader, Text* homeLabel, Text* refreshLabel) {
    _endText = endText;
    _suggestionsHeader = suggestionsHeader;
    _homeLabel = homeLabel;
    _refreshLabel = refreshLabel;
}

void LevelEndPopup::OnCreate() {
    Handle<LevelEndPopup> self(this);
    if (UIButton* home = _homeButton.Get()) {
        home->Click.Subscribe([self] {
            if (LevelEndPopup* popup = self.Get()) {
                popup->OnHomeClick();
            }
        });
    } else {
        Log::Error("[LevelEndPopup] No home button");
    }
    if (UIButton* refresh = _refreshButton.Get()) {
        refresh->Click.Subscribe([self] {
            if (LevelEndPopup* popup = self.Get()) {
                popup->OnRestartWithAdClick();
            }
        });
    } else {
        Log::Error("[LevelEndPopup] No restart button");
    }
}

void LevelEndPopup::OnOpenStart() {
    if (Text* endText = _endText.Get()) {
        const bool isComplete = Data() && Data()->Progress().IsComplete();
        endText->SetText(isComplete ? Texts::Message_WellDone() : Texts::Message_FindMore());
    }
    if (Text* header = _suggestionsHeader.Get()) {
        header->SetText(Texts::Label_RecommendedForYou());
    }
    if (Text* label = _homeLabel.Get()) {
        label->SetText(Texts::Button_MainScreen());
    }
    if (Text* label = _refreshLabel.Get()) {
        label->SetText(Texts::Button_Restart());
    }
}

void LevelEndPopup::OnRestartWithAdClick() {
    RestartClick.Invoke(Data());
    Close();
}

void LevelEndPopup::OnHomeClick() {
    HomeClick.Invoke(Data());
    Close();
}

}  // namespace orvia
