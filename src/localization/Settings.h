#pragma once

#include "engine/core/Event.h"
#include "localization/SupportLanguage.h"
#include "localization/SystemLanguage.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace orvia::Localization {

// The localization settings asset ("Localization/Settings", resources/Localization/Settings.json)
// and the process-wide current language. The asset says which languages the game supports and
// which one it falls back to; it also carries the spreadsheet ids of the tool that exports the
// localization file, which the game itself never reads:
//
//   {"googleSpreadsheetId": "", "sheetId": "",
//    "supportLanguage": {"defaultLanguage": "English", "languageList": ["English", "Russian"]}}
//
// Languages are written by name. The language is chosen from the device on first use and kept
// for the run; nothing stores it. Setting it to another value raises ChangeLanguage, which bound
// texts use to refresh themselves. Main thread.
class Settings {
public:
    static constexpr std::string_view AssetName = "Localization/Settings";

    // Defaults: English, no supported languages, empty tooling ids.
    Settings() = default;
    // Reads the keys it finds; a value of the wrong kind or an unknown language name is logged
    // with `assetName` and the key, and left at its default (an unknown name in the list is
    // dropped).
    explicit Settings(const nlohmann::json& asset, std::string_view assetName = AssetName);

    // Loaded from the resources folder on first use; when the asset is missing or unreadable, the
    // defaults are used and an error says that the localization settings were not found.
    static const Settings& Instance();
    // Puts these settings in place of the loaded ones (tests, tools).
    static void SetInstance(Settings settings);

    // The current language: the one set or chosen before, else chosen now from the device's
    // preferred locales (DeviceLocale) by the asset's supported languages, and remembered.
    static SystemLanguage Language();
    // Stores the language and raises ChangeLanguage, when it differs from the current one.
    // Unknown makes the next read choose from the device again.
    static void SetLanguage(SystemLanguage language);
    static Event<SystemLanguage>& ChangeLanguage();
    // Drops every handler of ChangeLanguage.
    static void ResetChangeLanguage();

    const orvia::Localization::SupportLanguage& SupportLanguage() const { return _supportLanguage; }
    const std::string& GoogleSpreadsheetId() const { return _googleSpreadsheetId; }
    const std::string& SheetId() const { return _sheetId; }
    // Where the export tool writes the localization file in the source tree.
    static std::filesystem::path FilePath();

    // Forgets the loaded asset and the current language (not the ChangeLanguage handlers); the
    // next use loads and chooses again. For tests.
    static void Unload();

private:
    std::string _googleSpreadsheetId;
    std::string _sheetId;
    orvia::Localization::SupportLanguage _supportLanguage;
};

}  // namespace orvia::Localization
