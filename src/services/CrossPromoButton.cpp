/*
 * Builds the row's node tree once as a template and fills it with a game's data each time the row
 * is used. Build hands the parts it made to the component through SetParts; OnSetData then sets
 * the icon and leaves the texts to ShowTexts, which also runs on a language change. The language
 * subscription lasts from OnEnable to OnDisable, and a tap opens the link of the item held at that
 * moment.
 */
#include "services/CrossPromoButton.h"

#include "engine/core/Node.h"
#include "engine/layout/LayoutElement.h"
#include "engine/render/ShapeTextures.h"
#include "localization/Settings.h"
#include "localization/Texts.h"
#include "platform/UrlOpener.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

namespace orvia {

namespace {

constexpr int RowRadius = 32;
constexpr float RowInset = 24.0f;
// 184 high less 24 above and below leaves an icon of 136.
constexpr float IconSide = CrossPromoButton::Height - 2.0f * RowInset;
constexpr int IconRadius = 32;
constexpr float NameSize = 44.0f;
constexpr float NameHeight = 56.0f;
constexpr float DescriptionSize = 32.0f;

}  // namespace

void CrossPromoButton::Build(Node& node) {
    node.SetSizeDelta({800.0f, Height});
    node.AddComponent<LayoutElement>()->SetPreferredHeight(Height);
    auto* background = node.AddComponent<Image>(ShapeTextures::RoundedRect(RowRadius));
    background->SetType(Image::Type::Sliced);
    background->SetColor(Theme::Background);
    auto* button = node.AddComponent<UIButton>();
    button->SetTargetGraphic(background);
    button->SetPressScale(Theme::ButtonPressScale);

    Node* icon = node.CreateChild("Icon");
    icon->SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    icon->SetPivot({0.0f, 0.5f});
    icon->SetAnchoredPosition({RowInset, 0.0f});
    icon->SetSizeDelta(Vec2(IconSide));
    auto* tile = icon->AddComponent<Image>(ShapeTextures::RoundedRect(IconRadius));
    tile->SetType(Image::Type::Sliced);
    // The tile lets taps through, so they reach the row's own button behind it.
    tile->SetRaycastTarget(false);
    Text* glyph = Theme::AddText(*icon, "Glyph", "", IconSide * 0.6f);

    // The name on the first line, the description below it on up to two lines.
    const float textLeft = RowInset * 2.0f + IconSide;
    // 184 - 24 - 56 = 104, measured from the row's bottom edge; textLeft is 48 + 136 = 184, a gap
    // of 24 after the icon.
    const float nameBottom = Height - RowInset - NameHeight;
    Text* header = Theme::AddText(node, "Name", "", NameSize, FontFace::Bold, Theme::Ink, TextAnchor::MiddleLeft);
    header->GetNode()->SetOffsets({textLeft, nameBottom}, {-RowInset, -RowInset});
    header->SetBestFit(true);
    header->SetBestFitMinSize(28.0f);
    Text* description = Theme::AddText(node, "Description", "", DescriptionSize, FontFace::Regular, Theme::InkSoft,
                                       TextAnchor::UpperLeft);
    // The upper offset counts down from the row's top: 104 - 184 = -80, which is where the name
    // ends. The lower edge sits at 12, leaving 92 for the description.
    description->GetNode()->SetOffsets({textLeft, RowInset * 0.5f}, {-RowInset, nameBottom - Height});
    description->SetBestFit(true);
    description->SetBestFitMinSize(24.0f);

    node.AddComponent<CrossPromoButton>()->SetParts(tile, glyph, header, description);
}

void CrossPromoButton::SetParts(Image* icon, Text* glyph, Text* header, Text* description) {
    _imageButton = icon;
    _glyph = glyph;
    _tmpHeader = header;
    _tmpDescription = description;
}

void CrossPromoButton::OnSetData(const CrossPromoItem& data) {
    if (Image* icon = _imageButton.Get()) {
        icon->SetColor(data.IconColor);
    }
    if (Text* glyph = _glyph.Get()) {
        glyph->SetText(data.IconGlyph);
    }
    ShowTexts();
}

// Reads the item from Data() rather than from a parameter, so a language change can call it with
// no new data. An empty key gives an empty text and is not looked up.
void CrossPromoButton::ShowTexts() {
    const CrossPromoItem& item = Data();
    if (Text* header = _tmpHeader.Get()) {
        header->SetText(item.NameKey.empty() ? std::string() : Localization::Texts::Get(item.NameKey));
    }
    if (Text* description = _tmpDescription.Get()) {
        description->SetText(item.DescriptionKey.empty() ? std::string() : Localization::Texts::Get(item.DescriptionKey));
    }
}

void CrossPromoButton::OnEnable() {
    // The callback holds a Handle instead of a bare this, so a call that comes after the button is
    // gone finds null and does nothing.
    _languageChanged = Localization::Settings::ChangeLanguage().Subscribe(
        [self = Handle<CrossPromoButton>(this)](SystemLanguage) {
            if (CrossPromoButton* button = self.Get()) {
                button->ShowTexts();
            }
        });
}

void CrossPromoButton::OnDisable() {
    Localization::Settings::ChangeLanguage().Unsubscribe(_languageChanged);
    _languageChanged = 0;
}

void CrossPromoButton::OnClick() { UrlOpener::Open(Data().Link()); }

// An empty item replaces the last game's, so a row waiting in the pool does not hold on to its
// texts or link.
void CrossPromoButton::OnRelease() { SetData(CrossPromoItem{}); }

}  // namespace orvia
