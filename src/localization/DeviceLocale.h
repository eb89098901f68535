#pragma once

#include "localization/SystemLanguage.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::Localization {

// The languages the device's user prefers, as SDL reports them (SDL_GetPreferredLocales: the
// system settings on a phone, LANGUAGE / LC_ALL / LC_MESSAGES / LANG on a desktop), and how a
// locale name maps to a language. Tests and the command line can put a fixed list in place of
// the device's. Main thread.
class DeviceLocale {
public:
    // Most preferred first, as "language" or "language_COUNTRY" ("ru_RU", "en"); empty when the
    // device reports nothing.
    static std::vector<std::string> PreferredLocales();

    // Replaces the device's answer until reset with nothing.
    static void SetPreferredLocalesOverride(std::optional<std::vector<std::string>> locales);

    // The language of a locale name, case-insensitive, with "_" or "-" before the region or script
    // ("pt_BR", "zh-Hant", "sr-Latn-RS"); Unknown for names it does not know ("C", "POSIX", "").
    // Chinese is Traditional for Taiwan, Hong Kong, Macao and the Hant script, else Simplified.
    static SystemLanguage LanguageOf(std::string_view locale);
};

}  // namespace orvia::Localization
