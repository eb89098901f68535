/*
 * Builds the settings dialog from code and keeps its switches in step with the stored player
 * settings. Build creates the rows and hands the controls over through the Set methods, which has
 * to happen before OnCreate subscribes to them. OnOpenStart copies the stored values into the
 * switches under a flag that mutes the change handlers; after that a flip by the player runs a
 * handler that writes the setting. The rate button follows its own setting through a subscription
 * that lasts from opening to the end of closing.
 */
#include "services/SettingsPopup.h"

#include "analytics/AnalyticsEvents.h"
#include "app/GameSettings.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutElement.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/layout/VerticalLayoutGroup.h"
#include "localization/Keys.h"
#include "localization/Texts.h"
#include "localization/UITextLocalizer.h"
#include "save/PlayerGlobalSettings.h"
#include "platform/UrlOpener.h"
#include "services/ContactUsManager.h"
#include "services/CrossPromoPopup.h"
#include "services/RateUsManager.h"
#include "ui/LayoutTemplate.h"
#include "ui/PopupManager.h"
#include "ui/Theme.h"
#include "ui/UIToggle.h"

#include <cmath>
#include <utility>

namespace orvia {

namespace {

using Localization::Keys;
using Localization::Texts;
using Localization::UITextLocalizer;

constexpr float RowHeight = 96.0f;
constexpr float RowSpacing = 16.0f;
constexpr int RowRadius = 28;
constexpr float RowInset = 36.0f;
constexpr Vec2 SwitchSize{124.0f, 70.0f};
constexpr float KnobSize = 54.0f;
constexpr float ButtonRowHeight = 104.0f;
constexpr float ButtonLabelSize = 40.0f;
constexpr float VersionHeight = 40.0f;
constexpr float VersionSize = 30.0f;
// A stored volume this close to 1 counts as on.
constexpr float VolumeOnTolerance = 0.01f;

// Fixes just the height of the row; its width comes from the vertical group that Build puts on the
// list.
Node* AddRow(Node& parent, std::string name, float height) {
    Node* row = parent.CreateChild(std::move(name));
    row->AddComponent<LayoutElement>()->SetPreferredHeight(height);
    return row;
}

// Shows the switch's state: the accent track with the knob on the right when on, the grey track
// with the knob on the left when off.
void ShowSwitch(Image* track, Node* knob, bool isOn) {
    if (track) {
        track->SetColor(isOn ? Theme::Accent : Theme::Track);
    }
    if (knob) {
        // Distance of the knob's centre from the middle of the track, chosen so that the gap at
        // the end equals the gap above and below. With a 124 by 70 track and a 54 knob it is 35 -
        // 8 = 27, which leaves 8 units on those sides.
        const float travel = (SwitchSize.x - KnobSize) * 0.5f - (SwitchSize.y - KnobSize) * 0.5f;
        knob->SetAnchoredPosition({isOn ? travel : -travel, 0.0f});
    }
}

}  // namespace

// The toggle component sits on the row while its graphics are the track and the knob inside it.
// Callers work with the returned ToggleItem, which joins the toggle, the label and the text key.
ToggleItem* SettingsPopup::BuildToggleRow(Node& list, std::string name, std::string_view key) {
    Node* row = AddRow(list, std::move(name), RowHeight);
    auto* background = row->AddComponent<Image>(ShapeTextures::RoundedRect(RowRadius));
    background->SetType(Image::Type::Sliced);
    background->SetColor(Theme::Background);

    // The raw key is a first text; the ToggleItem replaces it with the localized one when its
    // value is set.
    Text* label = Theme::AddText(*row, "Label", std::string(key), Theme::BodySize, FontFace::Regular, Theme::Ink,
                                 TextAnchor::MiddleLeft);
    label->SetBestFit(true);
    label->SetBestFitMinSize(26.0f);
    // The right offset keeps long names off the switch. It is 36 * 2 + 124 = 196 from the row's
    // edge, while the switch reaches in to 27 + 124 = 151, so 45 units stay free between them.
    label->GetNode()->SetOffsets({RowInset, 0.0f}, {-(RowInset * 2.0f + SwitchSize.x), 0.0f});

    Node* switchNode = row->CreateChild("Switch");
    switchNode->SetAnchors({1.0f, 0.5f}, {1.0f, 0.5f});
    switchNode->SetPivot({1.0f, 0.5f});
    switchNode->SetAnchoredPosition({-RowInset * 0.75f, 0.0f});
    switchNode->SetSizeDelta(SwitchSize);
    // A radius of half the height, 35 for a height of 70, makes the ends full half circles.
    const auto pill = ShapeTextures::RoundedRect(static_cast<int>(SwitchSize.y * 0.5f));
    auto* track = switchNode->AddComponent<Image>(pill);
    track->SetType(Image::Type::Sliced);
    // Neither the track nor the knob takes the pointer, which leaves the tap to the row behind
    // them.
    track->SetRaycastTarget(false);
    Node* knob = switchNode->CreateChild("Knob");
    knob->SetSizeDelta(Vec2(KnobSize));
    auto* knobImage = knob->AddComponent<Image>(ShapeTextures::Circle(static_cast<int>(KnobSize)));
    knobImage->SetColor(Theme::Surface);
    knobImage->SetRaycastTarget(false);

    auto* toggle = row->AddComponent<UIToggle>();
    toggle->SetTargetGraphic(track);
    track->SetMinTouchSize(Theme::FingerSize);
    // Pressing shows as a change of scale; the colour of the track is left to ShowSwitch.
    toggle->SetTransition(SelectableTransition::None);
    toggle->SetPressScale(Theme::ButtonPressScale);
    // The track keeps its pill either way; the state shows in its colour and the knob.
    toggle->SetOnSprite(pill);
    toggle->SetOffSprite(pill);
    toggle->SetTargetImage(track);
    // Drawn once by hand, since the subscription below reports later changes and would leave a new
    // switch without its colour and knob position.
    ShowSwitch(track, knob, toggle->IsOn());
    // The handler can run long after this function has returned, so it holds handles. ShowSwitch
    // skips whichever part comes back null.
    toggle->Changed.Subscribe([trackHandle = Handle<Image>(track), knobHandle = Handle<Node>(knob)](bool isOn) {
        ShowSwitch(trackHandle.Get(), knobHandle.Get(), isOn);
    });

    auto* item = row->AddComponent<ToggleItem>();
    item->SetLocalizationKey(std::string(key));
    item->SetLabel(label);
    item->SetToggle(toggle);
    return item;
}

namespace {

// A row of buttons that share its width equally.
Node* AddButtonRow(Node& list, std::string name) {
    Node* row = AddRow(list, std::move(name), ButtonRowHeight);
    auto* buttons = row->AddComponent<HorizontalLayoutGroup>();
    buttons->SetSpacing(RowSpacing);
    buttons->SetControlsChildWidth(true);
    buttons->SetControlsChildHeight(true);
    buttons->SetForcesChildExpandWidth(true);
    buttons->SetForcesChildExpandHeight(true);
    return row;
}

UIButton* AddButton(Node& row, std::string name, std::string label, Theme::ButtonStyle style) {
    UIButton* button = Theme::BuildButton(row, std::move(name), std::move(label), style);
    // The same flexible width for each button is what makes the shares in a row equal, whatever
    // the length of the labels.
    button->GetNode()->AddComponent<LayoutElement>()->SetFlexibleWidth(1.0f);
    if (Text* text = Theme::ButtonLabel(button)) {
        // Some languages have long words for these; they shrink rather than spill out.
        text->SetFontSize(ButtonLabelSize);
        text->SetBestFit(true);
        text->SetBestFitMinSize(24.0f);
        text->GetNode()->SetOffsets({20.0f, 0.0f}, {-20.0f, 0.0f});
    }
    return button;
}

}  // namespace

VariableViews<View> SettingsPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &SettingsPopup::Build));
}

// The vertical group stacks its children in the order they are created, so the order of the calls
// below is the order on screen.
void SettingsPopup::Build(Node& root) {
    auto* popup = root.AddComponent<SettingsPopup>();
    Theme::PopupFrameLayout layout;
    layout.title = Texts::Label_Settings();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    UITextLocalizer::Bind(frame.title, Keys::Label_Settings);

    Node* list = frame.content;
    // A negative value removes the fixed content height, so that the rows added below decide how
    // tall the content is.
    list->GetComponent<LayoutElement>()->SetPreferredHeight(-1.0f);
    auto* column = list->AddComponent<VerticalLayoutGroup>();
    column->SetSpacing(RowSpacing);
    column->SetControlsChildWidth(true);
    column->SetControlsChildHeight(true);
    column->SetForcesChildExpandWidth(true);
    // Spare height is not shared out among the rows; they keep the heights given to AddRow.
    column->SetForcesChildExpandHeight(false);

    ToggleItem* music = BuildToggleRow(*list, "Music", Keys::Label_Music);
    ToggleItem* sounds = BuildToggleRow(*list, "Sounds", Keys::Label_Sounds);
    ToggleItem* vibro = BuildToggleRow(*list, "Vibration", Keys::Label_Vibration);
    ToggleItem* hidePassed = BuildToggleRow(*list, "HidePassedLevels", Keys::Label_ShowPassedLevels);
    // The arguments all have the same type, so a swapped pair would compile and make a switch
    // write another one's setting.
    popup->SetToggles(music, sounds, vibro, hidePassed);

    // A little air between the switches and the buttons.
    AddRow(*list, "Gap", 4.0f);

    using Style = Theme::ButtonStyle;
    Node* first = AddButtonRow(*list, "Games");
    UIButton* moreGames = AddButton(*first, "MoreGames", Texts::Label_MoreGames(), Style::Primary);
    Node* second = AddButtonRow(*list, "Feedback");
    UIButton* rate = AddButton(*second, "Rate", Texts::Button_rate(), Style::Secondary);
    UIButton* contactUs = AddButton(*second, "ContactUs", Texts::Button_contactUs(), Style::Secondary);
    Node* third = AddButtonRow(*list, "Documents");
    UIButton* terms = AddButton(*third, "Terms", Texts::Label_TermsOfUse(), Style::Secondary);
    UIButton* privacy = AddButton(*third, "Privacy", Texts::Label_Policy(), Style::Secondary);
    popup->SetButtons(moreGames, rate, contactUs, terms, privacy);
    // The buttons' labels are bound to their keys here. The switch rows need no such call, because
    // each ToggleItem holds its own key.
    UITextLocalizer::Bind(Theme::ButtonLabel(moreGames), Keys::Label_MoreGames);
    UITextLocalizer::Bind(Theme::ButtonLabel(rate), Keys::Button_rate);
    UITextLocalizer::Bind(Theme::ButtonLabel(contactUs), Keys::Button_contactUs);
    UITextLocalizer::Bind(Theme::ButtonLabel(terms), Keys::Label_TermsOfUse);
    UITextLocalizer::Bind(Theme::ButtonLabel(privacy), Keys::Label_Policy);

    Node* version = AddRow(*list, "Version", VersionHeight);
    // Starts empty and has no key to bind; OnCreate writes the text.
    popup->SetLabelVersion(Theme::AddText(*version, "Label", "", VersionSize, FontFace::Regular, Theme::InkSoft));
}

// Plain text in all languages: a version of "1.2" gives "version: 1.2; build: 43".
std::string SettingsPopup::VersionText(std::string_view version) {
    std::string text = "version: ";
    text.append(version);
    text.append("; build: ");
    text.append(BuildNumber);
    return text;
}

// Call it before OnCreate, which subscribes once to the toggles held at that moment. A null is
// accepted here and logged there.
void SettingsPopup::SetToggles(ToggleItem* music, ToggleItem* sounds, ToggleItem* vibro,
                               ToggleItem* hidePassedLevels) {
    _musicToggle = music;
    _soundsToggle = sounds;
    _vibroToggle = vibro;
    _hidePassedLevelsToggle = hidePassedLevels;
}

void SettingsPopup::SetButtons(UIButton* moreGames, UIButton* rate, UIButton* contactUs, UIButton* terms,
                               UIButton* privacy) {
    _moreGamesButton = moreGames;
    _rateButton = rate;
    _contactUsButton = contactUs;
    _termsButton = terms;
    _privacyButton = privacy;
}

void SettingsPopup::OnCreate() {
    Handle<SettingsPopup> self(this);
    // Wires one switch to its handler. A missing switch is logged by name and skipped, so the
    // others still get connected.
    const auto connectToggle = [&](ToggleItem* toggle, void (SettingsPopup::*handler)(bool), const char* name) {
        if (!toggle) {
            Log::Error("[Settings] No {0} toggle", name);
            return;
        }
        // self and handler are captured by value because this lambda outlives OnCreate, unlike the
        // outer one, which can capture by reference.
        toggle->Changed.Subscribe([self, handler](bool isOn) {
            if (SettingsPopup* popup = self.Get()) {
                (popup->*handler)(isOn);
            }
        });
    };
    connectToggle(_musicToggle.Get(), &SettingsPopup::OnMusicChanged, "music");
    connectToggle(_soundsToggle.Get(), &SettingsPopup::OnSoundsChanged, "sounds");
    connectToggle(_vibroToggle.Get(), &SettingsPopup::OnVibroChanged, "vibration");
    connectToggle(_hidePassedLevelsToggle.Get(), &SettingsPopup::OnHidePassedLevelsChanged, "hide-finished");

    // The same pattern for buttons, whose handlers take no argument.
    const auto connectButton = [&](UIButton* button, void (SettingsPopup::*handler)(), const char* name) {
        if (!button) {
            Log::Error("[Settings] No {0} button", name);
            return;
        }
        button->Click.Subscribe([self, handler] {
            if (SettingsPopup* popup = self.Get()) {
                (popup->*handler)();
            }
        });
    };
    connectButton(_moreGamesButton.Get(), &SettingsPopup::OnMoreGamesClick, "more-games");
    connectButton(_rateButton.Get(), &SettingsPopup::OnRateClick, "rate");
    connectButton(_contactUsButton.Get(), &SettingsPopup::OnContactUsClick, "contact");
    connectButton(_termsButton.Get(), &SettingsPopup::OnTermsClick, "terms");
    connectButton(_privacyButton.Get(), &SettingsPopup::OnPrivacyClick, "privacy");

    if (Text* version = _labelVersion.Get()) {
        version->SetText(VersionText(PlayerGlobalSettings::CurrentVersion()));
    }
}

void SettingsPopup::OnOpenStart() {
    // SetValue also refreshes each label in the language of the moment.
    _isShowingSettings = true;
    if (ToggleItem* music = _musicToggle.Get()) {
        // Volumes are stored as numbers but shown as on or off. A stored 0.995 is 0.005 away from
        // 1 and counts as on; 0.5 shows as off, and stays stored until the player flips the
        // switch.
        music->SetValue(std::abs(PlayerGlobalSettings::MusicVolume().Value() - 1.0f) < VolumeOnTolerance);
    }
    if (ToggleItem* sounds = _soundsToggle.Get()) {
        sounds->SetValue(std::abs(PlayerGlobalSettings::SoundVolume().Value() - 1.0f) < VolumeOnTolerance);
    }
    if (ToggleItem* vibro = _vibroToggle.Get()) {
        vibro->SetValue(PlayerGlobalSettings::IsVibration().Value());
    }
    if (ToggleItem* hidePassed = _hidePassedLevelsToggle.Get()) {
        hidePassed->SetValue(PlayerGlobalSettings::HidePassedLevels().Value());
    }
    // Cleared after the last SetValue and before the player can act; left set, it would make the
    // handlers ignore real flips.
    _isShowingSettings = false;

    BoolSetting& rateUsShown = PlayerGlobalSettings::RateUsShown();
    // Sets the button for the value as it is now; the subscription below covers changes while the
    // popup is open, such as the one OnRateClick makes.
    ShowRateButton(rateUsShown.Value());
    AnalyticsEvents::SettingOpen();
    // Drops a subscription that an earlier opening may have left, so that repeated openings never
    // add up to several.
    rateUsShown.Changed().Unsubscribe(_rateUsShownSubscription);
    _rateUsShownSubscription = rateUsShown.Changed().Subscribe(WhileAlive(this, &SettingsPopup::ShowRateButton));
}

void SettingsPopup::OnCloseComplete() {
    PlayerGlobalSettings::RateUsShown().Changed().Unsubscribe(_rateUsShownSubscription);
    // Zero means that no subscription is held, as in a new popup.
    _rateUsShownSubscription = 0;
    AnalyticsEvents::SettingClose();
}

// The argument is the setting's value and not the wanted visibility: true hides the button. This
// lets the method serve directly as the handler of the setting's change.
void SettingsPopup::ShowRateButton(bool rateUsShown) {
    if (UIButton* rate = _rateButton.Get()) {
        rate->SetActive(!rateUsShown);
    }
}

void SettingsPopup::OnMusicChanged(bool isOn) {
    // Without this check, opening the popup could store a rounded volume and report a flip the
    // player never made.
    if (_isShowingSettings) {
        return;
    }
    // Writes full volume or silence, nothing between: a stored 0.5 shows as off and becomes 1 once
    // the player turns the switch on.
    PlayerGlobalSettings::MusicVolume().SetValue(isOn ? 1.0f : 0.0f);
    isOn ? AnalyticsEvents::MusicTurnOn() : AnalyticsEvents::MusicTurnOff();
}

void SettingsPopup::OnSoundsChanged(bool isOn) {
    if (_isShowingSettings) {
        return;
    }
    // Once SoundManager::BindSettings has run, its observer receives this value and multiplies it
    // by the sound modifier, so with a modifier of 0.5 a 1 here plays at 0.5.
    PlayerGlobalSettings::SoundVolume().SetValue(isOn ? 1.0f : 0.0f);
    isOn ? AnalyticsEvents::SoundTurnOn() : AnalyticsEvents::SoundTurnOff();
}

void SettingsPopup::OnVibroChanged(bool isOn) {
    if (_isShowingSettings) {
        return;
    }
    // If BindSettings was given a vibration switch, that callback observes this setting, so
    // nothing else has to be told here.
    PlayerGlobalSettings::IsVibration().SetValue(isOn);
    isOn ? AnalyticsEvents::VibroTurnOn() : AnalyticsEvents::VibroTurnOff();
}

void SettingsPopup::OnHidePassedLevelsChanged(bool isOn) {
    // The same guard as in the other switch handlers, with the test turned round.
    if (!_isShowingSettings) {
        PlayerGlobalSettings::HidePassedLevels().SetValue(isOn);
    }
}

void SettingsPopup::OnMoreGamesClick() {
    // Above this popup: closing the list comes back here.
    PopupManager::Open<CrossPromoPopup>(false);
    AnalyticsEvents::MoreGamesOpen();
    AnalyticsEvents::MoreGamesShown();
}

void SettingsPopup::OnRateClick() {
    RateUsManager::Execute();
    // The change reaches ShowRateButton through the subscription made on opening, which hides the
    // button at once. It is set whatever comes of the request, as Execute's outcome is not looked
    // at here.
    PlayerGlobalSettings::RateUsShown().SetValue(true);
    AnalyticsEvents::RateReviewClick();
}

void SettingsPopup::OnContactUsClick() {
    ContactUsManager::Execute();
    AnalyticsEvents::ContactUsOpen();
}

// The address is read at the click, and the popup stays open behind the page.
void SettingsPopup::OnTermsClick() { UrlOpener::Open(GameSettings::TermsUrl()); }

void SettingsPopup::OnPrivacyClick() { UrlOpener::Open(GameSettings::PrivacyUrl()); }

}  // namespace orvia
