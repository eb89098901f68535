/*
 * Lets the player edit a page-local copy of the consent choice. Opening the page loads the stored
 * value into the copy and the switch, moving the switch changes only the copy, and Save and exit
 * writes it back. A change left through Back is therefore dropped at the next opening.
 */
#include "services/GDPRAdvertising.h"

#include "analytics/AnalyticsEvents.h"
#include "app/GameSettings.h"
#include "platform/UrlOpener.h"
#include "services/GDPRContext.h"
#include "services/GDPRPersonalize.h"
#include "services/GDPRSettings.h"
#include "services/Hyperlinks.h"

namespace orvia {

void GDPRAdvertising::SetParts(UIButton* saveAndExit, UIButton* back, ToggleItem* toggle,
                               const std::vector<Localization::HyperlinkClicker*>& links) {
    _buttonSaveAndExit = saveAndExit;
    _buttonBack = back;
    _buttonToggle = toggle;
    // Missing parts are skipped. Calling this again with the same parts would subscribe a second
    // time, and one tap would then run its handler twice.
    if (saveAndExit) {
        saveAndExit->Click.Subscribe(WhileAlive(this, &GDPRAdvertising::OnSaveAndExit));
    }
    if (back) {
        back->Click.Subscribe(WhileAlive(this, &GDPRAdvertising::OnBack));
    }
    if (toggle) {
        toggle->Changed.Subscribe([self = Handle<GDPRAdvertising>(this)](bool isOn) {
            if (GDPRAdvertising* page = self.Get()) {
                page->_trackingEnabled = isOn;
            }
        });
    }
    for (Localization::HyperlinkClicker* clicker : links) {
        if (clicker) {
            clicker->HyperlinkClick.Subscribe(WhileAlive(this, &GDPRAdvertising::OnLink));
            _hyperlinkClickers.emplace_back(clicker);
        }
    }
}

void GDPRAdvertising::OpenStart() {
    _trackingEnabled = GDPRSettings::TrackingEnabled();
    if (ToggleItem* toggle = _buttonToggle.Get()) {
        toggle->SetValue(_trackingEnabled);
    }
}

void GDPRAdvertising::OnLink(const std::string& id) {
    // All the clickers share this handler; the link's id decides, and an unknown id does nothing.
    if (id == Hyperlinks::Networks) {
        UrlOpener::Open(GameSettings::AdvertisingPartnersUrl());
        AnalyticsEvents::GDPRTermsClick();
    } else if (id == Hyperlinks::Privacy) {
        UrlOpener::Open(GameSettings::PrivacyUrl());
        AnalyticsEvents::GDPRPolicyClick();
    }
}

void GDPRAdvertising::OnBack() {
    if (const auto context = Context()) {
        context->SwitchStateTo<GDPRPersonalize>();
        AnalyticsEvents::GDPRPersonalizeOpen();
    }
}

void GDPRAdvertising::OnSaveAndExit() {
    if (const auto context = Context()) {
        // Stored before the flow ends, so whatever FlowComplete wakes already reads the new
        // choice.
        GDPRSettings::SetTrackingEnabled(_trackingEnabled);
        context->CompleteFlow();
    }
}

}  // namespace orvia
