/*
 * Builds one category tab and keeps its look in step with its selected state. That state shows in
 * two places: the button's interactable flag drives the pill's fill, and ShowSelected sets the
 * label's colour. A tap marks the tab itself and then raises Selected, while SetSelected changes
 * the look without raising anything. The name is written when data is bound, when the tab is
 * enabled and when the language changes.
 */
#include "mainscreen/NavigationBarButton.h"

#include "content/Category.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Node.h"
#include "engine/widgets/Selectable.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Text.h"
#include "localization/Settings.h"
#include "localization/Texts.h"
#include "ui/Theme.h"

namespace orvia {

namespace {

// The name of a selected tab, on the accent.
constexpr Color SelectedLabel = Color::White();
// The name of the other tabs: the theme's black.
constexpr Color UnselectedLabel = Theme::Ink;

}  // namespace

void NavigationBarButton::Build(Node& node) {
    node.SetSizeDelta({240.0f, Height});
    // Half of the height of 96 gives 48, which rounds the ends fully; slicing keeps them round
    // however wide the name makes the pill.
    auto* pill = node.AddComponent<Image>(ShapeTextures::RoundedRect(static_cast<int>(Height * 0.5f)));
    pill->SetType(Image::Type::Sliced);
    pill->SetColor(Theme::Surface);

    // The pill is as wide as its name and the padding on both sides.
    auto* row = node.AddComponent<HorizontalLayoutGroup>();
    row->SetPadding(RectOffset{SidePadding, SidePadding, 0, 0});
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleCenter);
    row->SetControlsChildWidth(true);
    row->SetControlsChildHeight(true);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    auto* size = node.AddComponent<LayoutElement>();
    // The bar's row controls its children's height, so the tab states its own here instead of
    // shrinking to its label.
    size->SetMinHeight(Height);
    size->SetPreferredHeight(Height);

    Text* label = Theme::AddText(node, "Label", "", LabelSize, FontFace::Bold, UnselectedLabel);
    // A long name stays on one line and widens the pill instead of wrapping.
    label->SetHorizontalOverflow(HorizontalWrapMode::Overflow);

    auto* button = node.AddComponent<UIButton>();
    button->SetTargetGraphic(pill);
    pill->SetMinTouchSize(Theme::FingerSize);
    button->SetPressScale(Theme::ButtonPressScale);
    // The selected tab is the one that is not interactive: its "disabled" tint is the accent,
    // which turns the white pill blue.
    ColorBlock colors;
    colors.normalColor = Color::White();
    colors.pressedColor = Theme::AccentSoft;
    colors.disabledColor = Theme::Accent;
    colors.fadeDuration = 0.12f;
    button->SetColors(colors);

    auto* element = node.AddComponent<NavigationBarButton>();
    element->SetLabel(label);
}

void NavigationBarButton::SetLabel(Text* label) { _label = label; }

std::string NavigationBarButton::Id() const {
    const std::shared_ptr<Category>& category = Data();
    return category ? category->Id() : std::string();
}

// Raises no event, so the bar can call it while handling Selected without starting another
// selection.
void NavigationBarButton::SetSelected(bool isSelected) {
    if (UIButton* toggle = Button()) {
        toggle->SetInteractable(!isSelected);
    }
    ShowSelected(isSelected);
}

void NavigationBarButton::OnClick() {
    if (UIButton* toggle = Button()) {
        // Set before the event, so handlers find the tab already selected; the bar's later
        // SetSelected(true) only repeats it.
        toggle->SetInteractable(false);
    }
    ShowSelected(true);
    Selected.Invoke(this);
}

// The button and the label's colour keep their last look here; the next OnSetData resets them.
void NavigationBarButton::OnRelease() {
    Selected.Clear();
    _isSelected = false;
}

void NavigationBarButton::OnSetData(const std::shared_ptr<Category>& data) {
    if (data) {
        GetNode()->SetName("Category " + data->Id());
        ShowName();
    }
    // Runs for null data too, so a reused tab starts unselected whatever its last use left behind.
    SetSelected(false);
}

void NavigationBarButton::ShowName() {
    const std::shared_ptr<Category>& data = Data();
    if (Text* label = _label.Get(); label && data) {
        label->SetText(Localization::Texts::CategoryName()[data->Id()]);
    }
}

void NavigationBarButton::OnEnable() {
    // The tab's name follows a change of language in place.
    _languageChanged = Localization::Settings::ChangeLanguage().Subscribe(
        [self = Handle<NavigationBarButton>(this)](SystemLanguage) {
            if (NavigationBarButton* button = self.Get()) {
                button->ShowName();
            }
        });
    // Catches up with a language change missed while disabled. Before data is bound this does
    // nothing, and OnSetData writes the name later.
    ShowName();
}

void NavigationBarButton::OnDisable() {
    Localization::Settings::ChangeLanguage().Unsubscribe(_languageChanged);
    _languageChanged = 0;
}

// Leaves the pill's fill alone: callers set the interactable flag themselves, and both must agree.
void NavigationBarButton::ShowSelected(bool isSelected) {
    _isSelected = isSelected;
    if (Text* label = _label.Get()) {
        label->SetColor(isSelected ? SelectedLabel : UnselectedLabel);
    }
}

}  // namespace orvia
