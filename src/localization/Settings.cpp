/*
 * Reads the settings asset and holds the current language for the whole process. The static
 * functions share one State: Instance fills its settings on first use, and Language uses those
 * settings with the device's locales to fill the language. SetLanguage replaces that choice and
 * notifies the handlers. Bad values in the asset are logged and passed over, so loading still
 * gives a usable object.
 */
#include "localization/Settings.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/io/Resources.h"
#include "localization/DeviceLocale.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace orvia::Localization {

namespace {

// A null `instance` means not loaded yet and an Unknown `language` means not chosen yet; both are
// filled when first asked for.
struct State {
    std::unique_ptr<Settings> instance;
    SystemLanguage language = SystemLanguage::Unknown;
    Event<SystemLanguage> changeLanguage;
};

// A local static is built on the first call, so use during the start-up of other globals does not
// depend on initialisation order.
State& Current() {
    static State state;
    return state;
}

std::optional<SystemLanguage> ReadLanguage(const nlohmann::json& value, std::string_view assetName,
                                           std::string_view key) {
    // The type is checked first because get_ref throws on a value of another type.
    if (value.is_string()) {
        const auto language = ParseLanguage(value.get_ref<const std::string&>());
        if (language && *language != SystemLanguage::Unknown) {
            return language;
        }
    }
    Log::Error("[Localization] {}: {} is {}, which is not a language name", assetName, key, value.dump());
    return std::nullopt;
}

std::string ReadString(const nlohmann::json& asset, std::string_view assetName, const char* key) {
    const auto found = asset.find(key);
    // An absent key is normal and gives an empty text without a log entry; only a value of the
    // wrong type is reported.
    if (found == asset.end()) {
        return {};
    }
    if (!found->is_string()) {
        Log::Error("[Localization] {}: {} should be a text, not {}", assetName, key, found->dump());
        return {};
    }
    return found->get<std::string>();
}

std::string Describe(const std::vector<std::string>& locales) {
    std::string text;
    for (const auto& locale : locales) {
        // The separator goes before each locale but the first: "ru_RU" and "en-US" give "ru_RU,
        // en-US".
        text += text.empty() ? locale : ", " + locale;
    }
    return text.empty() ? "none" : text;
}

}  // namespace

Settings::Settings(const nlohmann::json& asset, std::string_view assetName) {
    if (!asset.is_object()) {
        Log::Error("[Localization] {}: the settings should be an object, not {}", assetName, asset.dump());
        return;
    }
    _googleSpreadsheetId = ReadString(asset, assetName, "googleSpreadsheetId");
    _sheetId = ReadString(asset, assetName, "sheetId");

    const auto support = asset.find("supportLanguage");
    if (support == asset.end()) {
        return;
    }
    if (!support->is_object()) {
        Log::Error("[Localization] {}: supportLanguage should be an object, not {}", assetName, support->dump());
        return;
    }
    if (const auto found = support->find("defaultLanguage"); found != support->end()) {
        if (const auto language = ReadLanguage(*found, assetName, "supportLanguage.defaultLanguage")) {
            _supportLanguage.SetDefault(*language);
        }
    }
    if (const auto found = support->find("languageList"); found != support->end()) {
        if (!found->is_array()) {
            Log::Error("[Localization] {}: supportLanguage.languageList should be a list, not {}", assetName,
                       found->dump());
            // The default language read above stays in force; only the list remains empty.
            return;
        }
        std::vector<SystemLanguage> languages;
        for (std::size_t i = 0; i < found->size(); ++i) {
            const std::string key = "supportLanguage.languageList[" + std::to_string(i) + "]";
            if (const auto language = ReadLanguage((*found)[i], assetName, key)) {
                languages.push_back(*language);
            }
        }
        // Keeps the asset's order without the rejected names, so a list with no valid name becomes
        // empty.
        _supportLanguage.SetList(std::move(languages));
    }
}

const Settings& Settings::Instance() {
    State& state = Current();
    if (!state.instance) {
        const std::optional<nlohmann::json> asset = Resources::LoadJson(AssetName);
        if (asset) {
            state.instance = std::make_unique<Settings>(*asset, AssetName);
        } else {
            Log::Error("[Localization] Localization settings not found ({}); using English only", AssetName);
            // Storing the defaults also means the load is not tried, nor the error logged, again
            // until Unload.
            state.instance = std::make_unique<Settings>();
        }
    }
    return *state.instance;
}

// Destroys the previous object, so a reference taken from Instance() must not be kept across this
// call. A language already chosen stays as it is, even if the new settings do not support it.
void Settings::SetInstance(Settings settings) {
    Current().instance = std::make_unique<Settings>(std::move(settings));
}

// Choosing here does not raise ChangeLanguage; only SetLanguage does.
SystemLanguage Settings::Language() {
    State& state = Current();
    if (state.language == SystemLanguage::Unknown) {
        const std::vector<std::string> locales = DeviceLocale::PreferredLocales();
        state.language = Instance().SupportLanguage().Choose(locales);
        Log::Info("[Localization] Language {} (the device prefers {})", LanguageName(state.language),
                  Describe(locales));
    }
    return state.language;
}

void Settings::SetLanguage(SystemLanguage language) {
    State& state = Current();
    // Compares with the stored value, so before the first choice any language except Unknown
    // counts as a change and raises the event.
    if (state.language == language) {
        return;
    }
    // Stored before the event is raised, so a handler that calls Language() gets the new value.
    state.language = language;
    state.changeLanguage.Invoke(language);
}

Event<SystemLanguage>& Settings::ChangeLanguage() {
    return Current().changeLanguage;
}

void Settings::ResetChangeLanguage() {
    Current().changeLanguage.Clear();
}

std::filesystem::path Settings::FilePath() {
    return Paths::ResourcesDir() / "Localization" / "Localization.csv";
}

// References from Instance() end here as well. Handlers stay subscribed and are not told that the
// language was forgotten.
void Settings::Unload() {
    State& state = Current();
    state.instance.reset();
    state.language = SystemLanguage::Unknown;
}

}  // namespace orvia::Localization
