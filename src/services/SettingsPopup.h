#pragma once

#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/Popup.h"
#include "ui/ToggleItem.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class Node;

// The settings the main screen's gear opens: switches for music, sounds, vibration and hiding
// finished pictures, the more-games, rate, contact, terms and privacy buttons, and the game's
// version. Each switch shows its stored setting (PlayerGlobalSettings) when the popup opens and
// writes it when the player flips it; the sound player and the haptics follow the stored values
// through their own bindings. More games opens the cross-promotion popup above this one; rate
// asks for the store's review (RateUsManager) and hides itself for good; contact us starts the
// support mail (ContactUsManager); terms and privacy open their pages in the browser. Opening,
// closing and each of the player's choices are reported to analytics. Every text follows the
// current language in place (bound to their keys). The popup manager builds its one instance from Template; the main screen opens
// it with PopupManager::Open<SettingsPopup>(true). Main thread only.
class SettingsPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "SettingsPopup";
    // The build number the version label and the support mail report.
    static constexpr std::string_view BuildNumber = "43";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with the title, the four switch rows, the
    // buttons and the version label.
    static void Build(Node& root);

    // One switch row at the end of `list`, named `name`: the whole row is the toggle (a tap
    // anywhere on it flips the switch), its label on the left reads the setting's name (the text
    // of `key`) and state, the switch sits on the right. Other popups with a switch use it too.
    static ToggleItem* BuildToggleRow(Node& list, std::string name, std::string_view key);

    // "version: <version>; build: 43".
    static std::string VersionText(std::string_view version);

    ToggleItem* MusicToggle() const { return _musicToggle.Get(); }
    ToggleItem* SoundsToggle() const { return _soundsToggle.Get(); }
    ToggleItem* VibroToggle() const { return _vibroToggle.Get(); }
    ToggleItem* HidePassedLevelsToggle() const { return _hidePassedLevelsToggle.Get(); }
    void SetToggles(ToggleItem* music, ToggleItem* sounds, ToggleItem* vibro, ToggleItem* hidePassedLevels);

    UIButton* MoreGamesButton() const { return _moreGamesButton.Get(); }
    UIButton* RateButton() const { return _rateButton.Get(); }
    UIButton* ContactUsButton() const { return _contactUsButton.Get(); }
    UIButton* TermsButton() const { return _termsButton.Get(); }
    UIButton* PrivacyButton() const { return _privacyButton.Get(); }
    void SetButtons(UIButton* moreGames, UIButton* rate, UIButton* contactUs, UIButton* terms, UIButton* privacy);

    Text* LabelVersion() const { return _labelVersion.Get(); }
    void SetLabelVersion(Text* label) { _labelVersion = label; }

protected:
    // Connects the switches and the buttons and writes the version label.
    void OnCreate() override;
    // Shows the stored settings, the texts of the moment and the rate button when it applies.
    void OnOpenStart() override;
    void OnCloseComplete() override;

private:
    void OnMusicChanged(bool isOn);
    void OnSoundsChanged(bool isOn);
    void OnVibroChanged(bool isOn);
    void OnHidePassedLevelsChanged(bool isOn);
    void OnMoreGamesClick();
    void OnRateClick();
    void OnContactUsClick();
    void OnTermsClick();
    void OnPrivacyClick();
    void ShowRateButton(bool rateUsShown);

    Handle<UIButton> _moreGamesButton;
    Handle<UIButton> _rateButton;
    Handle<UIButton> _contactUsButton;
    Handle<UIButton> _termsButton;
    Handle<UIButton> _privacyButton;
    Handle<ToggleItem> _musicToggle;
    Handle<ToggleItem> _soundsToggle;
    Handle<ToggleItem> _vibroToggle;
    Handle<ToggleItem> _hidePassedLevelsToggle;
    Handle<Text> _labelVersion;
    // Set while OnOpenStart shows the stored values, so that showing them writes nothing back.
    bool _isShowingSettings = false;
    SubscriptionId _rateUsShownSubscription = 0;
};

}  // namespace orvia
