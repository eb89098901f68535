#pragma once

#include "engine/core/Object.h"
#include "localization/HyperlinkClicker.h"
#include "services/GDPRStateView.h"
#include "ui/UIButton.h"

#include <string>
#include <vector>

namespace orvia {

// The consent popup's page for players the consent rules apply to: what personalised ads are,
// a link to the advertising partners and one to the advertising options, and Accept, which hands
// the player's choice (GDPRSettings::TrackingEnabled) to the ad network as its user-consent flag
// and ends the flow. Main thread only.
class GDPRPersonalize final : public GDPRStateView {
public:
    UIButton* ButtonAccept() const { return _buttonAccept.Get(); }
    // Sets and connects the page's parts (once, from the popup's template).
    void SetParts(UIButton* accept, const std::vector<Localization::HyperlinkClicker*>& links);

private:
    void OnAccept();
    void OnLink(const std::string& id);

    Handle<UIButton> _buttonAccept;
    std::vector<Handle<Localization::HyperlinkClicker>> _hyperlinkClicker;
};

}  // namespace orvia
