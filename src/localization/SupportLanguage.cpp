/*
 * Picks the game's language by turning the device's locales into languages in order of preference
 * and testing each against the supported list.
 */
#include "localization/SupportLanguage.h"

#include "localization/DeviceLocale.h"

#include <algorithm>

namespace orvia::Localization {

SupportLanguage::SupportLanguage(SystemLanguage defaultLanguage, std::vector<SystemLanguage> languageList)
    : _defaultLanguage(defaultLanguage), _languageList(std::move(languageList)) {}

// The default is appended without a check for repeats: a list of English and Russian with English
// as default gives English, Russian, English.
std::vector<SystemLanguage> SupportLanguage::All() const {
    std::vector<SystemLanguage> all = _languageList;
    all.push_back(_defaultLanguage);
    return all;
}

SystemLanguage SupportLanguage::DefaultAuto() const {
    return _defaultLanguage == SystemLanguage::Unknown ? SystemLanguage::English : _defaultLanguage;
}

bool SupportLanguage::IsSupported(SystemLanguage language) const {
    // Unknown is refused even if the list holds it, so Choose can never return it.
    return language != SystemLanguage::Unknown &&
           std::find(_languageList.begin(), _languageList.end(), language) != _languageList.end();
}

SystemLanguage SupportLanguage::Choose(std::span<const std::string> locales) const {
    for (const std::string& locale : locales) {
        const SystemLanguage language = DeviceLocale::LanguageOf(locale);
        if (IsSupported(language)) {
            return language;
        }
        const bool chinese =
            language == SystemLanguage::ChineseSimplified || language == SystemLanguage::ChineseTraditional;
        // Tried only after the exact variant, but before the next locale, so plain Chinese wins
        // over a supported language the device prefers less.
        if (chinese && IsSupported(SystemLanguage::Chinese)) {
            return SystemLanguage::Chinese;
        }
    }
    return DefaultAuto();
}

}  // namespace orvia::Localization
