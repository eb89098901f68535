#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/UIToggle.h"

#include <string>

namespace orvia {

// A settings row: a UIToggle with a label that reads the setting's localized name and the word
// for its state ("Sound On"). A click on the toggle flips it, refreshes the label and raises
// Changed once; SetValue with a new value does the same from code, SetValue with the current
// value only refreshes the picture and the label, without events. The label follows the current
// language each time it is set, and in place when the language changes while the row is enabled. Lives on the row's node; the toggle and label are set by the
// screen's builder. Main thread only.
class ToggleItem final : public Component {
public:
    ToggleItem() = default;
    ~ToggleItem() override;

    // The toggle's state (off without a toggle).
    bool IsOn() const;
    // Shows `isOn` and raises Changed with it.
    void SetIsOn(bool isOn);
    // Shows `value` on the toggle and the label, raising nothing of its own.
    void SetValue(bool value);

    // The state changed (by a click or SetIsOn), with the new state.
    Event<bool> Changed;

    const std::string& LocalizationKey() const { return _localizationKey; }
    void SetLocalizationKey(std::string key);
    Text* Label() const { return _label.Get(); }
    void SetLabel(Text* label);
    UIToggle* Toggle() const { return _toggle.Get(); }
    // Follows this toggle's Changed from now on (and no longer the previous toggle's).
    void SetToggle(UIToggle* toggle);

    // While enabled, the label follows a change of language in place.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void ShowLabel(bool value);

    std::string _localizationKey;
    Handle<Text> _label;
    Handle<UIToggle> _toggle;
    SubscriptionId _toggleChanged = 0;
    SubscriptionId _languageChanged = 0;
};

}  // namespace orvia
