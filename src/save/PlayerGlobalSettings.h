#pragma once

#include "save/BoolSetting.h"
#include "save/FloatSetting.h"

#include <memory>
#include <string>
#include <string_view>

namespace orvia {

// The player's settings for the whole process, each an observable value in the preference store.
// They are created together, in a fixed order, the first time any of them is used (the splash
// scene does that early in start-up); that first use also does the version bookkeeping: it
// decides IsFirstLaunch from the "Version" preference, resets the prompts that must show again
// after an update, and records the current version.
//
// Keys and defaults (what a first start writes):
//   MusicVolume      "MusicVolume"       1      SoundVolume      "IsSound"          1
//   IsVibration      "IsVibration"       true   IsGDPRAccepted   "IsGDPRAccepted"   false
//   HidePassedLevels "HidePassedLevels"  false  IsAdsOff         "IsAdsOff"         false
//   SettingsCTAShown "SettingsCTAShown"  false  RateUsShown      "RateUsShown"      false
//
// Other preference keys, owned by their features, so that the store has one inventory:
// "IsZoomTutorialComplete" and "TotalCompletedZoomTutorial" (zoom tutorial), "completedLevels"
// and "showedRateUs" (rate prompt), "Notifications" (local notifications). Main thread only.
class PlayerGlobalSettings {
public:
    static constexpr std::string_view VersionKey = "Version";

    static FloatSetting& MusicVolume();
    // The sound-effects volume; its key is "IsSound", kept from earlier versions of the game.
    static FloatSetting& SoundVolume();
    static BoolSetting& IsVibration();
    static BoolSetting& IsGDPRAccepted();
    static BoolSetting& HidePassedLevels();
    static BoolSetting& IsAdsOff();
    static BoolSetting& SettingsCTAShown();
    static BoolSetting& RateUsShown();

    // True when no version was recorded before this run (the store's "Version" was empty or
    // missing). The setter changes only the flag in memory.
    static bool IsFirstLaunch();
    static void SetIsFirstLaunch(bool value);

    // The version string the bookkeeping records: the game's own.
    static std::string CurrentVersion();

    // Forgets the settings (without touching the store); the next use creates them again from the
    // store of that moment. For tests and a change of data folder; nothing may hold a reference.
    static void Unload();

private:
    struct Instance;
    static Instance& Get();
    static std::unique_ptr<Instance>& Slot();
    // After an update the player should see the rate and settings prompts again.
    static void ClearForNewVersion(Instance& settings);
};

}  // namespace orvia
