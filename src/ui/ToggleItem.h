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
// language each time it is set. Lives on the row's node; the toggle and label are set by the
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
    void SetLocalizationKey(std::string key) { _localizationKey = std::move(key); }
    Text* Label() const { return _label.Get(); }
    void SetLabel(Text* label) { _label = Handle<Text>(label); }
    UIToggle* Toggle() const { return _toggle.Get(); }
    // Follows this toggle's Changed from now on (and no longer the previous toggle's).
    void SetToggle(UIToggle* toggle);

    void OnDestroy() override;

private:
    void Unsubscribe();

    std::string _localizationKey;
    Handle<Text> _label;
    Handle<UIToggle> _toggle;
    SubscriptionId _toggleChanged = 0;
};

}  // namespace orvia
