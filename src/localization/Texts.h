#pragma once

#include "localization/Keys.h"
#include "localization/LocalizationDocument.h"
#include "localization/SystemLanguage.h"
#include "localization/TextArray.h"

#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace orvia::Localization {

// Every text the player reads, in the current language (Settings::Language), from the one
// localization table the game ships ("Localization/Localization", resources/Localization/
// Localization.csv). A translation left empty shows the English text. A key the table lacks, or
// any key when the table could not be built, shows the key itself and is logged once per key, so
// a gap is visible on screen and in the log without stopping the game. The table is built once
// per run (Rebuild at start-up, or on the first read) and kept. Static; main thread only.
class Texts {
public:
    static constexpr std::string_view AssetName = "Localization/Localization";

    // The table, built on first use; nullptr when the asset is missing ("Text asset is missing" in
    // the log) or malformed (the error names the file and line). A failed build is not retried.
    static const LocalizationDocument* Document();
    // Replaces the table (tests, tools); nullptr leaves the game without one.
    static void SetDocument(std::unique_ptr<LocalizationDocument> document);
    // Builds the table if no build was attempted yet; the start-up sequence calls it early so the
    // first screen does not pay for it.
    static void Rebuild();

    static bool ContainsLanguage(SystemLanguage language);
    static bool ContainsKey(std::string_view key);

    // Settings::Language, and setting it (which raises Settings::ChangeLanguage when it changes):
    // the override for tests and for a language chosen on the command line.
    static SystemLanguage Language();
    static void SetLanguage(SystemLanguage language);

    // The key's text in the current language or in the given one.
    static std::string Get(std::string_view key);
    static std::string Get(std::string_view key, SystemLanguage language);

    // Puts args[i] in place of every "{i}" in the text; other braces are left alone, so a
    // translation cannot break the formatting.
    static std::string Format(std::string_view text, std::initializer_list<std::string_view> args);
    static std::string Format(std::string_view text, std::span<const std::string_view> args);

    // The groups, read by index or by the part of the key after the prefix.
    static const TextArray& CategoryName();
    static const TextArray& CategoryDescription();
    static const TextArray& LocalNotificationsTitles();
    static const TextArray& LocalNotificationsMessages();

    // One property per text key, named like the key: Texts::Button_Ok().
#define ORVIA_LOCALIZATION_TEXT_PROPERTY(name) static std::string name();
    ORVIA_LOCALIZATION_TEXT_KEYS(ORVIA_LOCALIZATION_TEXT_PROPERTY)
#undef ORVIA_LOCALIZATION_TEXT_PROPERTY

    // "Message_YouFoundObjects" with its "{0}" replaced by the value.
    static std::string Message_YouFoundObjects(int value);

    // Drops the table and the record of keys already reported missing; the next read builds the
    // table again. For tests.
    static void Unload();
};

}  // namespace orvia::Localization
