/*
 * Keeps a row's toggle, its label and its own Changed event in step. A click arrives through the
 * toggle's Changed, subscribed in SetToggle, and runs SetIsOn, which refreshes the label through
 * SetValue before it raises Changed. A language change, followed between OnEnable and OnDisable,
 * rewrites only the label.
 */
#include "ui/ToggleItem.h"

#include "localization/Settings.h"
#include "localization/Texts.h"

namespace orvia {

ToggleItem::~ToggleItem() { Unsubscribe(); }

bool ToggleItem::IsOn() const {
    const UIToggle* toggle = _toggle.Get();
    return toggle && toggle->IsOn();
}

void ToggleItem::SetIsOn(bool isOn) {
    SetValue(isOn);
    Changed.Invoke(isOn);
}

void ToggleItem::SetValue(bool value) {
    // A change of the toggle comes back through its Changed to SetIsOn, which raises ours.
    if (UIToggle* toggle = _toggle.Get()) {
        toggle->SetIsOn(value);
    }
    ShowLabel(value);
}

void ToggleItem::ShowLabel(bool value) {
    Text* label = _label.Get();
    // Without a key the label keeps the text it has.
    if (!label || _localizationKey.empty()) {
        return;
    }
    using Localization::Texts;
    label->SetText(Texts::Get(_localizationKey) + " " + (value ? Texts::Message_On() : Texts::Message_Off()));
}

void ToggleItem::SetLocalizationKey(std::string key) {
    _localizationKey = std::move(key);
    ShowLabel(IsOn());
}

void ToggleItem::SetLabel(Text* label) {
    _label = Handle<Text>(label);
    ShowLabel(IsOn());
}

void ToggleItem::OnEnable() {
    _languageChanged = Localization::Settings::ChangeLanguage().Subscribe(
        [self = Handle<ToggleItem>(this)](SystemLanguage) {
            if (ToggleItem* item = self.Get()) {
                item->ShowLabel(item->IsOn());
            }
        });
    ShowLabel(IsOn());
}

void ToggleItem::OnDisable() {
    Localization::Settings::ChangeLanguage().Unsubscribe(_languageChanged);
    _languageChanged = 0;
}

void ToggleItem::SetToggle(UIToggle* toggle) {
    // Must run before _toggle is replaced, because Unsubscribe reaches the old toggle through that
    // handle.
    Unsubscribe();
    _toggle = Handle<UIToggle>(toggle);
    if (toggle) {
        // The lambda holds a bare this, so both OnDestroy and the destructor drop the
        // subscription.
        _toggleChanged = toggle->Changed.Subscribe([this](bool isOn) { SetIsOn(isOn); });
    }
}

void ToggleItem::OnDestroy() {
    Unsubscribe();
    OnDisable();
}

void ToggleItem::Unsubscribe() {
    if (UIToggle* toggle = _toggle.Get()) {
        toggle->Changed.Unsubscribe(_toggleChanged);
    }
    _toggleChanged = 0;
}

}  // namespace orvia
