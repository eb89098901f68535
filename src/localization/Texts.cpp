/*
 * Turns text keys into translated strings from one lazily built table, falling back to the key
 * itself when a lookup fails. Lookups reach the table through Document, which makes a single build
 * attempt and keeps the outcome in a state shared by the whole class; Get reads the language from
 * Settings on each call unless one is passed. The per-key functions go through Get, and the groups
 * hold keys rather than texts, so a language change leaves nothing here to refresh.
 */
#include "localization/Texts.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "localization/Settings.h"

#include <set>
#include <stdexcept>

namespace orvia::Localization {

namespace {

struct State {
    std::unique_ptr<LocalizationDocument> document;
    // This flag, not the pointer, decides whether a build is due: a null document with the flag
    // set means the build failed or SetDocument was given nullptr.
    bool buildAttempted = false;
    // Keys already reported, so a missing text on a screen that redraws does not flood the log.
    std::set<std::string, std::less<>> reportedKeys;
};

State& Current() {
    static State state;
    return state;
}

// An absent asset and a table that throws while it is built both end in nullptr, so callers have
// one failure to test for.
std::unique_ptr<LocalizationDocument> Build() {
    const std::optional<std::string> text = Resources::LoadText(Texts::AssetName);
    if (!text) {
        Log::Error("[Localization] Text asset is missing ({})", Texts::AssetName);
        return nullptr;
    }
    try {
        auto document = std::make_unique<LocalizationDocument>(*text, std::string(Texts::AssetName));
        Log::Info("[Localization] {} texts in {} languages", document->OrderedKeys().size(),
                  document->Languages().size());
        return document;
    } catch (const std::exception& error) {
        Log::Error("[Localization] The localization table can't be built: {}", error.what());
        return nullptr;
    }
}

// Shares reportedKeys with the catch in Get, so a key is logged once whichever failure came first.
std::string Missing(std::string_view key, bool hasTable) {
    State& state = Current();
    if (state.reportedKeys.find(key) == state.reportedKeys.end()) {
        state.reportedKeys.emplace(key);
        if (hasTable) {
            Log::Error("[Localization] No text with the key '{}'; showing the key", key);
        } else {
            Log::Error("[Localization] No localization table for the key '{}'; showing the key", key);
        }
    }
    return std::string(key);
}

// Position is the index TextArray reads by, so reordering changes what an index means. The
// descriptions below follow another order and cover fewer categories: index 4 is animals here but
// user_choice there. Match the two by name, not by index.
constexpr std::string_view CategoryNameKeys[] = {
    Keys::CategoryName_all,       Keys::CategoryName_city,        Keys::CategoryName_nature,
    Keys::CategoryName_flowers,   Keys::CategoryName_animals,     Keys::CategoryName_user_choice,
    Keys::CategoryName_places,    Keys::CategoryName_interior,    Keys::CategoryName_fantasy,
    Keys::CategoryName_birds,     Keys::CategoryName_people,      Keys::CategoryName_editor_choice,
    Keys::CategoryName_other,     Keys::CategoryName_cartoon,     Keys::CategoryName_rare,
    Keys::CategoryName_popart,    Keys::CategoryName_noir,        Keys::CategoryName_wild,
};

constexpr std::string_view CategoryDescriptionKeys[] = {
    Keys::CategoryDescription_all,         Keys::CategoryDescription_city,
    Keys::CategoryDescription_nature,      Keys::CategoryDescription_flowers,
    Keys::CategoryDescription_user_choice, Keys::CategoryDescription_interior,
    Keys::CategoryDescription_animals,     Keys::CategoryDescription_places,
    Keys::CategoryDescription_fantasy,     Keys::CategoryDescription_birds,
    Keys::CategoryDescription_cartoon,     Keys::CategoryDescription_rare,
};

// Kept in step with NotificationMessageKeys, so that one index gives the title and the message of
// the same notification.
constexpr std::string_view NotificationTitleKeys[] = {
    Keys::LocalNotificationsTitles_Notification1_title,
    Keys::LocalNotificationsTitles_Notification2_title,
    Keys::LocalNotificationsTitles_Notification3_title,
};

constexpr std::string_view NotificationMessageKeys[] = {
    Keys::LocalNotificationsMessages_Notification1_subtitle,
    Keys::LocalNotificationsMessages_Notification2_subtitle,
    Keys::LocalNotificationsMessages_Notification3_subtitle,
};

}  // namespace

// The table stays owned by the state; the pointer is good until SetDocument or Unload.
const LocalizationDocument* Texts::Document() {
    State& state = Current();
    if (!state.buildAttempted) {
        state.buildAttempted = true;
        state.document = Build();
    }
    return state.document.get();
}

void Texts::SetDocument(std::unique_ptr<LocalizationDocument> document) {
    State& state = Current();
    state.document = std::move(document);
    // Counts as an attempt even for nullptr; otherwise the next read would build the shipped table
    // over it.
    state.buildAttempted = true;
    state.reportedKeys.clear();
}

void Texts::Rebuild() {
    Document();
}

bool Texts::ContainsLanguage(SystemLanguage language) {
    const LocalizationDocument* document = Document();
    return document && document->ContainsLanguage(language);
}

// False for every key when there is no table, which makes TextLocalizer::SetKey refuse new keys
// and keep its old text.
bool Texts::ContainsKey(std::string_view key) {
    const LocalizationDocument* document = Document();
    return document && document->ContainsKey(key);
}

SystemLanguage Texts::Language() {
    return Settings::Language();
}

void Texts::SetLanguage(SystemLanguage language) {
    Settings::SetLanguage(language);
}

std::string Texts::Get(std::string_view key) {
    return Get(key, Settings::Language());
}

std::string Texts::Get(std::string_view key, SystemLanguage language) {
    const LocalizationDocument* document = Document();
    if (!document) {
        return Missing(key, false);
    }
    if (!document->ContainsKey(key)) {
        return Missing(key, true);
    }
    try {
        return document->Item(key, language);
    } catch (const std::out_of_range& error) {
        // Only a table without an English column gets here; say so once per key.
        State& state = Current();
        if (state.reportedKeys.emplace(key).second) {
            Log::Error("{}", error.what());
        }
        return std::string(key);
    }
}

std::string Texts::Format(std::string_view text, std::initializer_list<std::string_view> args) {
    return Format(text, std::span<const std::string_view>(args.begin(), args.size()));
}

// Scans the text once from left to right and never rescans an inserted argument, so an argument
// containing "{0}" appears literally. With the one argument "7", "{{0}" becomes "{7": the first
// brace encloses "{0", which is no number, so it is copied and the search resumes at the second.
std::string Texts::Format(std::string_view text, std::span<const std::string_view> args) {
    std::string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        if (open == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find('}', open + 1);
        if (close == std::string_view::npos) {
            break;
        }
        result.append(text.substr(at, open - at));
        const std::string_view inside = text.substr(open + 1, close - open - 1);
        std::size_t index = 0;
        // Three digits at most keep an accepted index within 999, so a long run of digits can't
        // wrap round to a valid one. Leading zeros pass: "{01}" means args[1].
        bool isNumber = !inside.empty() && inside.size() <= 3;
        for (const char c : inside) {
            if (c < '0' || c > '9') {
                isNumber = false;
                break;
            }
            index = index * 10 + static_cast<std::size_t>(c - '0');
        }
        // An index without an argument is left visible: "{2}" with two arguments stays "{2}".
        if (isNumber && index < args.size()) {
            result.append(*(args.begin() + index));
            at = close + 1;
        } else {
            // Not a placeholder we fill: keep the brace and look again just after it.
            result += '{';
            at = open + 1;
        }
    }
    // Copies what follows the last placeholder, including a "{" that has no closing brace. When
    // the text ends in a placeholder, at equals its size and substr gives an empty view.
    result.append(text.substr(at));
    return result;
}

const TextArray& Texts::CategoryName() {
    // Created on the first call. The group keeps only views of the prefix and the keys, so both
    // need static storage, as the literal and the constexpr array have.
    static const TextArray group("CategoryName_", CategoryNameKeys);
    return group;
}

const TextArray& Texts::CategoryDescription() {
    static const TextArray group("CategoryDescription_", CategoryDescriptionKeys);
    return group;
}

const TextArray& Texts::LocalNotificationsTitles() {
    static const TextArray group("LocalNotificationsTitles_", NotificationTitleKeys);
    return group;
}

const TextArray& Texts::LocalNotificationsMessages() {
    static const TextArray group("LocalNotificationsMessages_", NotificationMessageKeys);
    return group;
}

// Expands the same key list as the declarations in Texts.h, so a key added there gets its
// declaration and its body together.
#define ORVIA_LOCALIZATION_TEXT_PROPERTY(name) \
    std::string Texts::name() { return Get(Keys::name); }
ORVIA_LOCALIZATION_TEXT_KEYS(ORVIA_LOCALIZATION_TEXT_PROPERTY)
#undef ORVIA_LOCALIZATION_TEXT_PROPERTY

std::string Texts::Message_YouFoundObjects(int value) {
    // The argument list holds views, so this string has to outlive the Format call. If the lookup
    // falls back to the key, the result has no number unless the key contains "{0}".
    const std::string number = std::to_string(value);
    return Format(Get(Keys::Message_YouFoundObjects), {number});
}

void Texts::Unload() {
    State& state = Current();
    state.document.reset();
    // Without this the next read would take the null document for a failed build and not load the
    // table again.
    state.buildAttempted = false;
    state.reportedKeys.clear();
}

}  // namespace orvia::Localization
