/*
 * Answers the personalisation page's links and Accept. Accept passes the stored choice to the ad
 * network and ends the flow, while the options link switches to the advertising page, where that
 * choice can be changed.
 */
#include "services/GDPRPersonalize.h"

#include "ads/Advertisement.h"
#include "analytics/AnalyticsEvents.h"
#include "app/GameSettings.h"
#include "engine/core/Log.h"
#include "platform/UrlOpener.h"
#include "services/GDPRAdvertising.h"
#include "services/GDPRContext.h"
#include "services/GDPRSettings.h"
#include "services/Hyperlinks.h"

namespace orvia {

void GDPRPersonalize::SetParts(UIButton* accept, const std::vector<Localization::HyperlinkClicker*>& links) {
    _buttonAccept = accept;
    if (accept) {
        accept->Click.Subscribe(WhileAlive(this, &GDPRPersonalize::OnAccept));
    }
    for (Localization::HyperlinkClicker* clicker : links) {
        if (clicker) {
            clicker->HyperlinkClick.Subscribe(WhileAlive(this, &GDPRPersonalize::OnLink));
            _hyperlinkClicker.emplace_back(clicker);
        }
    }
}

void GDPRPersonalize::OnLink(const std::string& id) {
    if (id == Hyperlinks::Networks) {
        UrlOpener::Open(GameSettings::AdvertisingPartnersUrl());
    } else if (id == Hyperlinks::Options) {
        // Without a context there is no flow to move, so neither the page change nor its analytics
        // event happens.
        if (const auto context = Context()) {
            context->SwitchStateTo<GDPRAdvertising>();
            AnalyticsEvents::GDPRAdvertising();
        }
    }
}

void GDPRPersonalize::OnAccept() {
    const auto context = Context();
    if (!context) {
        return;
    }
    // The network hears the choice before the flow ends. A missing network is only logged, so the
    // player can still get past the page.
    if (const std::shared_ptr<IAdsSdk> sdk = Advertisement::Sdk()) {
        sdk->SetHasUserConsent(GDPRSettings::TrackingEnabled());
    } else {
        Log::Warning("[GDPR] No ad network to tell the consent choice");
    }
    context->CompleteFlow();
    AnalyticsEvents::GDPRAccepted();
}

}  // namespace orvia
