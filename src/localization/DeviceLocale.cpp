/*
 * Supplies the preferred locale names, from a fixed override or from SDL, and maps a locale name
 * to a game language. The two halves don't call each other: a caller takes the list and passes its
 * entries to LanguageOf. The override is static state shared by all callers and has no lock.
 */
#include "localization/DeviceLocale.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

namespace orvia::Localization {

namespace {

// An unset optional means the device is asked; a set but empty list is still an override and
// stands for a device that reports nothing.
std::optional<std::vector<std::string>>& Override() {
    static std::optional<std::vector<std::string>> locales;
    return locales;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which bytes of non-ASCII text can be where char is signed.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// ISO 639 codes (two letters, plus the older and three-letter forms devices still report) of the
// languages the game can name.
constexpr std::pair<std::string_view, SystemLanguage> Codes[] = {
    {"af", SystemLanguage::Afrikaans},   {"ar", SystemLanguage::Arabic},
    {"eu", SystemLanguage::Basque},      {"be", SystemLanguage::Belarusian},
    {"bg", SystemLanguage::Bulgarian},   {"ca", SystemLanguage::Catalan},
    {"cs", SystemLanguage::Czech},       {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},       {"en", SystemLanguage::English},
    {"et", SystemLanguage::Estonian},    {"fo", SystemLanguage::Faroese},
    {"fi", SystemLanguage::Finnish},     {"fr", SystemLanguage::French},
    {"de", SystemLanguage::German},      {"el", SystemLanguage::Greek},
    {"he", SystemLanguage::Hebrew},      {"iw", SystemLanguage::Hebrew},
    {"hu", SystemLanguage::Hungarian},   {"is", SystemLanguage::Icelandic},
    {"id", SystemLanguage::Indonesian},  {"in", SystemLanguage::Indonesian},
    {"it", SystemLanguage::Italian},     {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},      {"lv", SystemLanguage::Latvian},
    {"lt", SystemLanguage::Lithuanian},  {"no", SystemLanguage::Norwegian},
    {"nb", SystemLanguage::Norwegian},   {"nn", SystemLanguage::Norwegian},
    {"pl", SystemLanguage::Polish},      {"pt", SystemLanguage::Portuguese},
    {"ro", SystemLanguage::Romanian},    {"ru", SystemLanguage::Russian},
    {"sr", SystemLanguage::SerboCroatian}, {"hr", SystemLanguage::SerboCroatian},
    {"bs", SystemLanguage::SerboCroatian}, {"sh", SystemLanguage::SerboCroatian},
    {"sk", SystemLanguage::Slovak},      {"sl", SystemLanguage::Slovenian},
    {"es", SystemLanguage::Spanish},     {"sv", SystemLanguage::Swedish},
    {"th", SystemLanguage::Thai},        {"tr", SystemLanguage::Turkish},
    {"uk", SystemLanguage::Ukrainian},   {"vi", SystemLanguage::Vietnamese},
    {"hi", SystemLanguage::Hindi},       {"eng", SystemLanguage::English},
    {"rus", SystemLanguage::Russian},    {"deu", SystemLanguage::German},
};

}  // namespace

std::vector<std::string> DeviceLocale::PreferredLocales() {
    if (Override()) {
        return *Override();
    }
    std::vector<std::string> locales;
    // Whatever SDL failed at before is not the reason asked for below.
    SDL_ClearError();
    // SDL allocates the list and the caller frees it. It ends with an entry whose language is
    // null, which stops the loop below.
    SDL_Locale* list = SDL_GetPreferredLocales();
    if (!list) {
        // SDL has no reason to give when the environment simply names no locale (LANG=C).
        const std::string reason = SDL_GetError();
        if (reason.empty()) {
            Log::Warning("[Localization] The device reports no preferred language");
        } else {
            Log::Warning("[Localization] The device reports no preferred language: {}", reason);
        }
        return locales;
    }
    for (const SDL_Locale* entry = list; entry->language; ++entry) {
        // Copied into a std::string, because SDL's text is gone after SDL_free.
        std::string locale = entry->language;
        // The country may be null, and then the language stands alone: "en" with "US" gives
        // "en_US", without it "en".
        if (entry->country && *entry->country) {
            locale += '_';
            locale += entry->country;
        }
        locales.push_back(std::move(locale));
    }
    SDL_free(list);
    return locales;
}

// Affects later calls of PreferredLocales only; lists already returned are copies.
void DeviceLocale::SetPreferredLocalesOverride(std::optional<std::vector<std::string>> locales) {
    Override() = std::move(locales);
}

SystemLanguage DeviceLocale::LanguageOf(std::string_view locale) {
    const std::string lower = Lower(locale);
    // Cuts off the language code at the first separator: "pt_BR.UTF-8" splits into "pt" and
    // "br.utf-8". Without a separator the whole name is the code. Both views point into the
    // lowered string, so it has to outlive them.
    const std::size_t split = lower.find_first_of("_-.@");
    const std::string_view code = std::string_view(lower).substr(0, split);
    const std::string_view rest =
        split == std::string::npos ? std::string_view{} : std::string_view(lower).substr(split + 1);

    // Chinese is kept out of the Codes table because one code stands for two languages here, and
    // the remaining subtags decide between them.
    if (code == "zh" || code == "zho" || code == "chi") {
        // The script wins over the region: "zh-Hant" is Traditional wherever it is used.
        std::string_view subtags = rest;
        // Simplified is the default, so a bare "zh" and "zh_CN" both end up there.
        bool traditional = false;
        while (!subtags.empty()) {
            const std::size_t end = subtags.find_first_of("_-.@");
            const std::string_view subtag = subtags.substr(0, end);
            if (subtag == "hant") {
                traditional = true;
                break;
            }
            if (subtag == "hans") {
                traditional = false;
                break;
            }
            // No break here: a script named after the region can still overrule it. "zh_HK-Hans"
            // sets Traditional at "hk" and turns back to Simplified at "hans", while "zh-Hant-CN"
            // stops at "hant".
            if (subtag == "tw" || subtag == "hk" || subtag == "mo") {
                traditional = true;
            }
            // Steps past the separator; after the last subtag the view becomes empty and the loop
            // ends.
            subtags = end == std::string_view::npos ? std::string_view{} : subtags.substr(end + 1);
        }
        return traditional ? SystemLanguage::ChineseTraditional : SystemLanguage::ChineseSimplified;
    }
    // The whole code must match, so "en" and "eng" each need an entry of their own. The region
    // plays no part: "pt_BR" and "pt_PT" both give Portuguese.
    for (const auto& [name, language] : Codes) {
        if (name == code) {
            return language;
        }
    }
    return SystemLanguage::Unknown;
}

}  // namespace orvia::Localization
