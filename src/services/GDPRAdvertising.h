#pragma once

#include "engine/core/Object.h"
#include "localization/HyperlinkClicker.h"
#include "services/GDPRStateView.h"
#include "ui/ToggleItem.h"
#include "ui/UIButton.h"

#include <string>
#include <vector>

namespace orvia {

// The consent popup's advertising options: one switch for personalised ads, links to the
// advertising partners and the privacy policy, Back to the personalisation page, and Save and
// exit, which keeps the switch's value as the choice (GDPRSettings::TrackingEnabled) and ends the
// flow. The ad network is not told here; it hears the choice on the next Accept of the
// personalisation page. Main thread only.
class GDPRAdvertising final : public GDPRStateView {
public:
    UIButton* ButtonSaveAndExit() const { return _buttonSaveAndExit.Get(); }
    UIButton* ButtonBack() const { return _buttonBack.Get(); }
    ToggleItem* ButtonToggle() const { return _buttonToggle.Get(); }
    bool TrackingEnabled() const { return _trackingEnabled; }
    // Sets and connects the page's parts (once, from the popup's template).
    void SetParts(UIButton* saveAndExit, UIButton* back, ToggleItem* toggle,
                  const std::vector<Localization::HyperlinkClicker*>& links);

    void OpenStart() override;

private:
    void OnLink(const std::string& id);
    void OnSaveAndExit();
    void OnBack();

    Handle<UIButton> _buttonSaveAndExit;
    Handle<UIButton> _buttonBack;
    Handle<ToggleItem> _buttonToggle;
    std::vector<Handle<Localization::HyperlinkClicker>> _hyperlinkClickers;
    bool _trackingEnabled = true;
};

}  // namespace orvia
