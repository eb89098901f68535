/*
 * Converts between language values and their names through one table fixed at compile time. Both
 * directions scan that table from the start, and the list of real languages is derived from it, so
 * the three cannot disagree. Static checks tie the table to the enum. A new language therefore
 * needs an enumerator and a table row at the same position, before Unknown.
 */
#include "localization/SystemLanguage.h"

#include <array>
#include <utility>

namespace orvia {

namespace {

// A row's position equals its enumerator's value: Afrikaans is 0, Arabic 1. The names are string
// literals, so the views handed out stay valid for the whole run.
constexpr std::pair<SystemLanguage, std::string_view> Names[] = {
    {SystemLanguage::Afrikaans, "Afrikaans"},
    {SystemLanguage::Arabic, "Arabic"},
    {SystemLanguage::Basque, "Basque"},
    {SystemLanguage::Belarusian, "Belarusian"},
    {SystemLanguage::Bulgarian, "Bulgarian"},
    {SystemLanguage::Catalan, "Catalan"},
    {SystemLanguage::Chinese, "Chinese"},
    {SystemLanguage::Czech, "Czech"},
    {SystemLanguage::Danish, "Danish"},
    {SystemLanguage::Dutch, "Dutch"},
    {SystemLanguage::English, "English"},
    {SystemLanguage::Estonian, "Estonian"},
    {SystemLanguage::Faroese, "Faroese"},
    {SystemLanguage::Finnish, "Finnish"},
    {SystemLanguage::French, "French"},
    {SystemLanguage::German, "German"},
    {SystemLanguage::Greek, "Greek"},
    {SystemLanguage::Hebrew, "Hebrew"},
    {SystemLanguage::Hungarian, "Hungarian"},
    {SystemLanguage::Icelandic, "Icelandic"},
    {SystemLanguage::Indonesian, "Indonesian"},
    {SystemLanguage::Italian, "Italian"},
    {SystemLanguage::Japanese, "Japanese"},
    {SystemLanguage::Korean, "Korean"},
    {SystemLanguage::Latvian, "Latvian"},
    {SystemLanguage::Lithuanian, "Lithuanian"},
    {SystemLanguage::Norwegian, "Norwegian"},
    {SystemLanguage::Polish, "Polish"},
    {SystemLanguage::Portuguese, "Portuguese"},
    {SystemLanguage::Romanian, "Romanian"},
    {SystemLanguage::Russian, "Russian"},
    {SystemLanguage::SerboCroatian, "SerboCroatian"},
    {SystemLanguage::Slovak, "Slovak"},
    {SystemLanguage::Slovenian, "Slovenian"},
    {SystemLanguage::Spanish, "Spanish"},
    {SystemLanguage::Swedish, "Swedish"},
    {SystemLanguage::Thai, "Thai"},
    {SystemLanguage::Turkish, "Turkish"},
    {SystemLanguage::Ukrainian, "Ukrainian"},
    {SystemLanguage::Vietnamese, "Vietnamese"},
    {SystemLanguage::ChineseSimplified, "ChineseSimplified"},
    {SystemLanguage::ChineseTraditional, "ChineseTraditional"},
    {SystemLanguage::Hindi, "Hindi"},
    {SystemLanguage::Unknown, "Unknown"},
};
constexpr std::size_t NameCount = sizeof(Names) / sizeof(Names[0]);
// Catches an enumerator added without a row. The table has 44 rows and Unknown is 43; one more
// enumerator before Unknown would make it 44 and break the build.
static_assert(Names[NameCount - 1].first == SystemLanguage::Unknown &&
                  static_cast<std::size_t>(SystemLanguage::Unknown) == NameCount - 1,
              "every language has its name, in declaration order, Unknown last");
// The check above would still pass with two middle rows swapped; this one compares each row with
// its position.
static_assert([] {
    for (std::size_t i = 0; i < NameCount; ++i) {
        if (static_cast<std::size_t>(Names[i].first) != i) {
            return false;
        }
    }
    return true;
}(), "the names are listed in declaration order");

// One element shorter than the table, which leaves out exactly the last row, shown above to be
// Unknown.
constexpr std::array<SystemLanguage, NameCount - 1> Languages = [] {
    std::array<SystemLanguage, NameCount - 1> languages{};
    for (std::size_t i = 0; i < languages.size(); ++i) {
        languages[i] = Names[i].first;
    }
    return languages;
}();

}  // namespace

std::string_view LanguageName(SystemLanguage language) {
    for (const auto& [value, name] : Names) {
        if (value == language) {
            return name;
        }
    }
    // Reached only for a value that is no enumerator, such as one cast from an out-of-range
    // integer.
    return "Unknown";
}

std::optional<SystemLanguage> ParseLanguage(std::string_view name) {
    for (const auto& [value, text] : Names) {
        // The comparison is exact, so "english" or "English " finds nothing.
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

std::span<const SystemLanguage> AllLanguages() {
    // The span views a constant with static lifetime, so callers may keep it.
    return Languages;
}

}  // namespace orvia
