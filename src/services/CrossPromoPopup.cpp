#include "services/CrossPromoPopup.h"

#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

#include <utility>

namespace orvia {

namespace {

constexpr float RowHeight = 184.0f;
constexpr float RowSpacing = 20.0f;
constexpr int RowRadius = 32;
constexpr float RowInset = 24.0f;
constexpr float IconSide = RowHeight - 2.0f * RowInset;
constexpr int IconRadius = 28;
constexpr float NameSize = 44.0f;
constexpr float NameHeight = 56.0f;
constexpr float DescriptionSize = 32.0f;

}  // namespace

VariableViews<View> CrossPromoPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &CrossPromoPopup::Build));
}

void CrossPromoPopup::Build(Node& root) {
    auto* popup = root.AddComponent<CrossPromoPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x8E\xAE";  // game controller
    layout.title = Localization::Texts::Label_MoreGames();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetContainer(frame.frame);
    popup->SetTitle(frame.title);

    // The column grows with its rows, and the panel with it.
    Node* list = frame.content;
    list->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(RowSpacing);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    column->SetForcesChildExpandHeight(false);
    popup->SetList(list);
}

Node* CrossPromoPopup::AddRow(Node& list, std::string name, std::string description) {
    Node* row = list.CreateChild("Game");
    row->AddComponent<LayoutElement>()->SetPreferredHeight(RowHeight);
    auto* background = row->AddComponent<Image>(ShapeTextures::RoundedRect(RowRadius));
    background->SetType(Image::Type::Sliced);
    background->SetColor(Theme::Background);

    Node* icon = row->CreateChild("Icon");
    icon->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    icon->SetPivot({0.0f, 0.5f});
    icon->SetAnchoredPosition({RowInset, 0.0f});
    icon->SetSizeDelta(Vec2(IconSide));
    auto* iconImage = icon->AddComponent<Image>(ShapeTextures::RoundedRect(IconRadius));
    iconImage->SetType(Image::Type::Sliced);
    iconImage->SetColor(Theme::AccentSoft);
    iconImage->SetRaycastTarget(false);

    // The name on the first line, the description below it on up to two lines.
    const float textLeft = RowInset * 2.0f + IconSide;
    const float nameBottom = RowHeight - RowInset - NameHeight;
    Text* header = Theme::AddText(*row, "Name", std::move(name), NameSize, FontFace::Bold, Theme::Ink,
                                  TextAnchor::MiddleLeft);
    header->GetNode()->SetOffsets({textLeft, nameBottom}, {-RowInset, -RowInset});
    header->SetBestFit(true);
    header->SetBestFitMinSize(28.0f);
    Text* body = Theme::AddText(*row, "Description", std::move(description), DescriptionSize, FontFace::Regular,
                                Theme::InkSoft, TextAnchor::UpperLeft);
    body->GetNode()->SetOffsets({textLeft, RowInset * 0.5f}, {-RowInset, nameBottom - RowHeight});
    body->SetBestFit(true);
    body->SetBestFitMinSize(24.0f);
    return row;
}

void CrossPromoPopup::OnOpenStart() {
    if (Text* title = _title.Get()) {
        title->SetText(Localization::Texts::Label_MoreGames());
    }
}

}  // namespace orvia
