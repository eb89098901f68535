#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "localization/Settings.h"
#include "localization/SystemLanguage.h"
#include "localization/Texts.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia::Localization {

// Binds a text element to a key of the localization table: while the component is enabled the
// element shows the key's translation in the current language, and shows it again whenever the
// language changes (Settings::ChangeLanguage), so a screen refreshes in place. A disabled binding
// does not listen; it catches up when it is enabled again. The element is the one on the same
// node (added when the node has none). The two forms differ only in how they write the element:
// UITextLocalizer for plain texts, RichTextLocalizer for texts with markup. A text with numbers
// in it ("Objects found: {0}") is bound with its arguments, so the new language's sentence is
// formatted with the same values. Main thread only.
template <typename TText>
class TextLocalizer : public Component {
public:
    const std::string& Key() const { return _key; }
    // Accepted only when the table holds `key`: the element then shows its translation at once,
    // formatted with `arguments` (what goes in place of "{0}", "{1}"...; none for a plain text).
    // An unknown key is ignored; the previous key, arguments and text stay.
    void SetKey(std::string_view key, std::vector<std::string> arguments = {}) {
        if (!Texts::ContainsKey(key)) {
            Log::Warning("[TextLocalizer] No text for the key '{0}'; the binding keeps '{1}'", key, _key);
            return;
        }
        _key = std::string(key);
        _arguments = std::move(arguments);
        Refresh();
    }
    const std::vector<std::string>& Arguments() const { return _arguments; }
    // New values for the same sentence.
    void SetArguments(std::vector<std::string> arguments) {
        _arguments = std::move(arguments);
        Refresh();
    }

    // Unbinds the element: it keeps its text, and a language change no longer writes it.
    void ClearKey() {
        _key.clear();
        _arguments.clear();
    }

    // The element's text.
    virtual std::string GetText() = 0;
    virtual void SetText(std::string text) = 0;

    // The element written to: the one on this node, added when there is none.
    TText* TextMesh() {
        if (!_textMesh.Get() && GetNode()) {
            _textMesh = GetNode()->template GetOrAddComponent<TText>();
        }
        return _textMesh.Get();
    }

    void OnEnable() override {
        _languageSubscription = Settings::ChangeLanguage().Subscribe(
            WhileAlive(this, &TextLocalizer::Settings_ChangeLanguage));
        Refresh();
    }

    void OnDisable() override {
        Settings::ChangeLanguage().Unsubscribe(_languageSubscription);
        _languageSubscription = 0;
    }

    void OnDestroy() override { OnDisable(); }

protected:
    virtual void Settings_ChangeLanguage(SystemLanguage language) { Refresh(); }
    // Tooling hooks of the authoring editor; nothing in the game calls them.
    virtual void UpdateKey_DontCall() {}
    virtual void Preview_DontCall(SystemLanguage language) {}

private:
    void Refresh() {
        if (_key.empty()) {
            return;
        }
        try {
            std::string text = Texts::Get(_key);
            if (!_arguments.empty()) {
                std::vector<std::string_view> arguments(_arguments.begin(), _arguments.end());
                text = Texts::Format(text, arguments);
            }
            SetText(std::move(text));
        } catch (const std::exception& error) {
            Log::Error("[TextLocalizer] System exception {0}: {1}", _key, error.what());
        }
    }

    Handle<TText> _textMesh;
    std::string _key;
    std::vector<std::string> _arguments;
    SubscriptionId _languageSubscription = 0;
};

}  // namespace orvia::Localization
