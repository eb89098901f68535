#include "mainscreen/LevelInfoPopup.h"

#include "engine/LayoutElement.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/ShapeTextures.h"
#include "engine/VerticalLayoutGroup.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

#include <string>

namespace orvia {

namespace {

using Localization::Texts;

constexpr float TallPreviewHeight = 640.0f;
constexpr float WidePreviewHeight = 460.0f;
constexpr int PreviewRadius = 32;
constexpr float ProgressSize = 46.0f;
// The sheet reaches this far below the screen's bottom edge, so that only its top corners are
// rounded; its padding keeps the buttons above the edge.
constexpr float SheetOverhang = static_cast<float>(Theme::PanelRadius);

Text* LabelOf(UIButton* button) {
    Node* label = button ? button->GetNode()->Find("Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

// The preview's place: a soft rounded placeholder with a picture glyph, and the picture itself
// over it, kept in proportion and off until there is one.
Image* AddPreviewArea(Node& parent, float height) {
    Node* area = parent.CreateChild("Preview");
    area->AddComponent<LayoutElement>()->SetPreferredHeight(height);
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

VariableViews<View> LevelInfoPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &LevelInfoPopup::BuildTall),
                               LayoutTemplate(TemplateName, &LevelInfoPopup::BuildTall),
                               LayoutTemplate(TemplateName, &LevelInfoPopup::BuildWide));
}

void LevelInfoPopup::BuildTall(Node& root) { Build(root, LevelInfoPresentation::Tall); }

void LevelInfoPopup::BuildWide(Node& root) { Build(root, LevelInfoPresentation::Wide); }

void LevelInfoPopup::Build(Node& root, LevelInfoPresentation presentation) {
    auto* popup = root.AddComponent<LevelInfoPopup>();
    popup->SetPresentation(presentation);
    const bool isTall = presentation == LevelInfoPresentation::Tall;

    // The progress heads the panel, level with the close button; the preview follows.
    Theme::PopupFrameLayout layout;
    layout.title = Texts::Message_YouFoundObjects(0);
    layout.primaryLabel = Texts::Button_Continue();
    layout.secondaryLabel = Texts::Button_Restart();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    if (isTall) {
        // A sheet across the bottom of the screen, as wide as the screen.
        Node* sheet = frame.frame;
        sheet->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
        sheet->SetPivot({0.5f, 0.0f});
        sheet->SetSizeDelta({0.0f, 0.0f});
        sheet->SetAnchoredPosition({0.0f, -SheetOverhang});
        const int padding = static_cast<int>(Theme::PanelPadding);
        sheet->GetComponent<VerticalLayoutGroup>()->SetPadding(
            RectOffset{padding, padding, padding + 16, padding + static_cast<int>(SheetOverhang)});
    }

    Node* content = frame.content;
    content->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = content->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(Theme::PanelSpacing * 0.5f);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    popup->SetPreview(AddPreviewArea(*content, isTall ? TallPreviewHeight : WidePreviewHeight));
    Text* progress = frame.title;
    progress->SetFontSize(ProgressSize);

    popup->SetButtonClose(frame.close);
    popup->SetButtons(frame.primary, frame.secondary);
    popup->SetTexts(progress, LabelOf(frame.primary), LabelOf(frame.secondary));
}

std::string LevelInfoPopup::ProgressText(const ILevelProgress& progress) {
    const std::int32_t total = progress.TotalCount();
    if (total <= 0) {
        return Texts::Message_YouFoundObjects(progress.FoundedCount());
    }
    const std::string count = std::to_string(progress.FoundedCount()) + " / " + std::to_string(total);
    return Texts::Format(Texts::Message_YouFoundObjects(), {count});
}

void LevelInfoPopup::SetButtons(UIButton* play, UIButton* restart) {
    _playButton = play;
    _restartButton = restart;
}

void LevelInfoPopup::SetTexts(Text* progress, Text* playLabel, Text* restartLabel) {
    _progress = progress;
    _playLabel = playLabel;
    _restartLabel = restartLabel;
}

void LevelInfoPopup::OnCreate() {
    Handle<LevelInfoPopup> self(this);
    if (UIButton* play = _playButton.Get()) {
        play->Click.Subscribe([self] {
            if (LevelInfoPopup* popup = self.Get()) {
                popup->OnPlayClick();
            }
        });
    } else {
        Log::Error("[LevelInfoPopup] No play button");
    }
    if (UIButton* restart = _restartButton.Get()) {
        restart->Click.Subscribe([self] {
            if (LevelInfoPopup* popup = self.Get()) {
                popup->OnRestartClick();
            }
        });
    } else {
        Log::Error("[LevelInfoPopup] No restart button");
    }
}

void LevelInfoPopup::OnOpenStart() {
    if (Text* progress = _progress.Get()) {
        progress->SetText(Data() ? ProgressText(Data()->Progress()) : std::string());
    }
    if (Text* label = _playLabel.Get()) {
        label->SetText(Texts::Button_Continue());
    }
    if (Text* label = _restartLabel.Get()) {
        label->SetText(Texts::Button_Restart());
    }
}

void LevelInfoPopup::OnPlayClick() {
    PlayClick.Invoke(Data());
    Close();
}

void LevelInfoPopup::OnRestartClick() {
    RestartClick.Invoke(Data());
    Close();
}

}  // namespace orvia
