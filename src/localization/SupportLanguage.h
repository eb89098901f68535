#pragma once

#include "localization/SystemLanguage.h"

#include <span>
#include <string>
#include <vector>

namespace orvia::Localization {

// Which languages the game offers and which one it falls back to, as the localization settings
// asset lists them, and the choice of the player's language from what the device prefers.
// A plain value held by Settings; any thread.
class SupportLanguage {
public:
    // English by default, and no supported languages: every device gets the default.
    SupportLanguage() = default;
    SupportLanguage(SystemLanguage defaultLanguage, std::vector<SystemLanguage> languageList);

    SystemLanguage Default() const { return _defaultLanguage; }
    void SetDefault(SystemLanguage language) { _defaultLanguage = language; }
    const std::vector<SystemLanguage>& List() const { return _languageList; }
    void SetList(std::vector<SystemLanguage> languages) { _languageList = std::move(languages); }
    // A new list: the supported languages followed by the default one.
    std::vector<SystemLanguage> All() const;
    // The language to use when the device's is not supported: the default, or English when the
    // asset left the default unset (Unknown).
    SystemLanguage DefaultAuto() const;

    bool IsSupported(SystemLanguage language) const;

    // The language for a device that prefers these locales, most preferred first ("ru_RU",
    // "en-US", "de"): the first one whose language is supported, else DefaultAuto. A Chinese
    // locale also matches plain Chinese when only that is supported.
    SystemLanguage Choose(std::span<const std::string> locales) const;

private:
    SystemLanguage _defaultLanguage = SystemLanguage::English;
    std::vector<SystemLanguage> _languageList;
};

}  // namespace orvia::Localization
