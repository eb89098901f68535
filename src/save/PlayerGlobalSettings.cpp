/*
 * Keeps the settings in one Instance, made on first use, that the setting accessors reach through
 * Get. That first call creates the settings, compares the stored version with the running one,
 * clears the prompt flags when they differ and records the running version. Later calls return the
 * same object until Unload drops it.
 */
#include "save/PlayerGlobalSettings.h"

#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"

#include <memory>

namespace orvia {

// Defined in GameVersion.cpp, the one place the version lives.
const char* GameVersion();

// The members are declared in the inventory's order: that is the order they are created and
// their defaults written.
struct PlayerGlobalSettings::Instance {
    FloatSetting musicVolume{"MusicVolume", 1.0f};
    FloatSetting soundVolume{"IsSound", 1.0f};
    BoolSetting isVibration{"IsVibration", true};
    BoolSetting isGDPRAccepted{"IsGDPRAccepted", false};
    BoolSetting hidePassedLevels{"HidePassedLevels", false};
    BoolSetting isAdsOff{"IsAdsOff", false};
    BoolSetting settingsCTAShown{"SettingsCTAShown", false};
    BoolSetting rateUsShown{"RateUsShown", false};
    bool isFirstLaunch = false;
};

std::unique_ptr<PlayerGlobalSettings::Instance>& PlayerGlobalSettings::Slot() {
    static std::unique_ptr<Instance> instance;
    return instance;
}

PlayerGlobalSettings::Instance& PlayerGlobalSettings::Get() {
    auto& slot = Slot();
    if (slot) {
        return *slot;
    }
    // The slot is filled before the version steps, so a call to Get made during them would find
    // this instance and not start over.
    slot = std::make_unique<Instance>();
    Instance& settings = *slot;
    const std::string stored = PreferenceStore::GetString(VersionKey, "");
    const std::string current = CurrentVersion();
    settings.isFirstLaunch = stored.empty();
    // Any difference counts, an older version too: going from 1.2 to 1.1 logs and clears, while an
    // empty stored version clears without logging.
    if (stored != current) {
        if (!stored.empty()) {
            Log::Info("[Settings] Updated from version {} to {}", stored, current);
        }
        ClearForNewVersion(settings);
    }
    // Written last, since the comparison above needs the version recorded before this use.
    PreferenceStore::SetString(VersionKey, current);
    return settings;
}

void PlayerGlobalSettings::ClearForNewVersion(Instance& settings) {
    settings.rateUsShown.SetValue(false);
    settings.settingsCTAShown.SetValue(false);
}

FloatSetting& PlayerGlobalSettings::MusicVolume() { return Get().musicVolume; }
FloatSetting& PlayerGlobalSettings::SoundVolume() { return Get().soundVolume; }
BoolSetting& PlayerGlobalSettings::IsVibration() { return Get().isVibration; }
BoolSetting& PlayerGlobalSettings::IsGDPRAccepted() { return Get().isGDPRAccepted; }
BoolSetting& PlayerGlobalSettings::HidePassedLevels() { return Get().hidePassedLevels; }
BoolSetting& PlayerGlobalSettings::IsAdsOff() { return Get().isAdsOff; }
BoolSetting& PlayerGlobalSettings::SettingsCTAShown() { return Get().settingsCTAShown; }
BoolSetting& PlayerGlobalSettings::RateUsShown() { return Get().rateUsShown; }

bool PlayerGlobalSettings::IsFirstLaunch() { return Get().isFirstLaunch; }
// Get runs first, so the version check cannot overwrite the new value later unless Unload comes
// between.
void PlayerGlobalSettings::SetIsFirstLaunch(bool value) { Get().isFirstLaunch = value; }

std::string PlayerGlobalSettings::CurrentVersion() { return GameVersion(); }

// The next use reads the version again; if the store still holds one, IsFirstLaunch is then false.
void PlayerGlobalSettings::Unload() { Slot().reset(); }

}  // namespace orvia
