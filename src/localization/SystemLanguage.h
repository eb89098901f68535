#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace orvia {

// The languages a device can report as its own, and the names the localization file writes in
// its header row to say which language a column holds ("English", "Russian", "German"). Unknown
// means that no language has been chosen yet; it never names a column. The values are stable, but
// nothing stores them: files and settings assets use the names.
enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    ChineseSimplified,
    ChineseTraditional,
    Hindi,
    Unknown,
};

// The name of a language as files write it ("English"); "Unknown" for Unknown.
std::string_view LanguageName(SystemLanguage language);

// The language a name stands for, spelled exactly as LanguageName gives it (case matters, no
// spaces around it); nothing for any other text. "Unknown" parses, so callers that need a real
// language check for it.
std::optional<SystemLanguage> ParseLanguage(std::string_view name);

// Every language except Unknown, in declaration order.
std::span<const SystemLanguage> AllLanguages();

}  // namespace orvia
