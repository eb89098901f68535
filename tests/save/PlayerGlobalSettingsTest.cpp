/*
 * Checks how the player settings are stored: what a first start writes, what a changed version
 * resets, and what outlives a restart. The tests read PlayerGlobalSettings and the raw keys in
 * PreferenceStore side by side, so a value that is right in memory but wrong in the store still
 * fails. Tests that play an earlier run fill the store before they first ask PlayerGlobalSettings
 * about the launch, because its answer comes from what the store holds then. A restart is played
 * by saving the store and then unloading both layers.
 */
#include "save/PlayerGlobalSettings.h"

#include "engine/io/PreferenceStore.h"
#include "save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

class PlayerGlobalSettingsTest : public testing::SaveFixture {};

// Integer settings keep their default as a float too; 0 and 1 convert exactly, so the cast in the
// check loses nothing.
struct Inventory {
    const char* key;
    bool isFloat;
    float defaultValue;
};

// Every persisted member with the key and the default a first start writes.
const std::vector<Inventory>& Table() {
    static const std::vector<Inventory> table{
        {"MusicVolume", true, 1.0f},      {"IsSound", true, 1.0f},       {"IsVibration", false, 1.0f},
        {"IsGDPRAccepted", false, 0.0f},  {"HidePassedLevels", false, 0.0f}, {"IsAdsOff", false, 0.0f},
        {"SettingsCTAShown", false, 0.0f}, {"RateUsShown", false, 0.0f},
    };
    return table;
}

TEST_F(PlayerGlobalSettingsTest, FirstStartWritesEveryKeyWithItsDefault) {
    // This call comes before the raw key checks, which need the defaults to have been written
    // already.
    EXPECT_TRUE(PlayerGlobalSettings::IsFirstLaunch());
    for (const auto& entry : Table()) {
        SCOPED_TRACE(entry.key);
        ASSERT_TRUE(PreferenceStore::HasKey(entry.key));
        if (entry.isFloat) {
            // No entry has -1 as its default, so a lookup that fell back to it cannot pass for a
            // stored 0 or 1.
            EXPECT_EQ(PreferenceStore::GetFloat(entry.key, -1.0f), entry.defaultValue);
        } else {
            EXPECT_EQ(PreferenceStore::GetInt(entry.key, -1), static_cast<int>(entry.defaultValue));
        }
    }
    EXPECT_EQ(PreferenceStore::GetString("Version"), PlayerGlobalSettings::CurrentVersion());
    EXPECT_FALSE(PlayerGlobalSettings::CurrentVersion().empty());

    EXPECT_EQ(PlayerGlobalSettings::MusicVolume().Value(), 1.0f);
    EXPECT_EQ(PlayerGlobalSettings::SoundVolume().Value(), 1.0f);
    // The key reads like a switch but holds a float volume; changing either would orphan the
    // values players already have.
    EXPECT_EQ(PlayerGlobalSettings::SoundVolume().Key(), "IsSound");
    EXPECT_TRUE(PlayerGlobalSettings::IsVibration().Value());
    EXPECT_FALSE(PlayerGlobalSettings::IsGDPRAccepted().Value());
    EXPECT_FALSE(PlayerGlobalSettings::HidePassedLevels().Value());
    EXPECT_FALSE(PlayerGlobalSettings::IsAdsOff().Value());
    EXPECT_FALSE(PlayerGlobalSettings::SettingsCTAShown().Value());
    EXPECT_FALSE(PlayerGlobalSettings::RateUsShown().Value());
}

// What the store held before the start, written straight into it.
void StoreEarlierRun(const std::string& version) {
    // The values below are the opposite of the first-start defaults (IsVibration 0 against 1,
    // RateUsShown 1 against 0), so a kept value can be told from a rewritten default.
    PreferenceStore::SetString("Version", version);
    PreferenceStore::SetInt("RateUsShown", 1);
    PreferenceStore::SetInt("SettingsCTAShown", 1);
    PreferenceStore::SetInt("IsVibration", 0);
    PreferenceStore::SetInt("IsGDPRAccepted", 1);
    PreferenceStore::SetInt("IsAdsOff", 1);
    PreferenceStore::SetFloat("MusicVolume", 0.0f);
}

TEST_F(PlayerGlobalSettingsTest, AnUpdateShowsThePromptsAgainAndKeepsEverythingElse) {
    StoreEarlierRun("0.0.1");
    // A recorded version, even an older one, means the game has run before.
    EXPECT_FALSE(PlayerGlobalSettings::IsFirstLaunch());
    EXPECT_FALSE(PlayerGlobalSettings::RateUsShown().Value());
    EXPECT_FALSE(PlayerGlobalSettings::SettingsCTAShown().Value());
    // The reset has to reach the store as well as the members in memory.
    EXPECT_EQ(PreferenceStore::GetInt("RateUsShown"), 0);
    EXPECT_EQ(PreferenceStore::GetInt("SettingsCTAShown"), 0);

    EXPECT_FALSE(PlayerGlobalSettings::IsVibration().Value());
    EXPECT_TRUE(PlayerGlobalSettings::IsGDPRAccepted().Value());
    EXPECT_TRUE(PlayerGlobalSettings::IsAdsOff().Value());
    EXPECT_EQ(PlayerGlobalSettings::MusicVolume().Value(), 0.0f);
    // With the new version recorded, the next start counts as the same version and leaves the
    // prompts alone.
    EXPECT_EQ(PreferenceStore::GetString("Version"), PlayerGlobalSettings::CurrentVersion());
}

TEST_F(PlayerGlobalSettingsTest, TheSameVersionKeepsThePromptsAnswered) {
    // The argument is evaluated before the store is filled, so this relies on CurrentVersion() not
    // deciding the launch state by itself.
    StoreEarlierRun(PlayerGlobalSettings::CurrentVersion());
    EXPECT_FALSE(PlayerGlobalSettings::IsFirstLaunch());
    EXPECT_TRUE(PlayerGlobalSettings::RateUsShown().Value());
    EXPECT_TRUE(PlayerGlobalSettings::SettingsCTAShown().Value());
}

TEST_F(PlayerGlobalSettingsTest, IsFirstLaunchCanBeClearedInMemoryOnly) {
    ASSERT_TRUE(PlayerGlobalSettings::IsFirstLaunch());
    PlayerGlobalSettings::SetIsFirstLaunch(false);
    EXPECT_FALSE(PlayerGlobalSettings::IsFirstLaunch());
    EXPECT_EQ(PreferenceStore::GetString("Version"), PlayerGlobalSettings::CurrentVersion());

    // The next process start sees the version it recorded.
    ASSERT_TRUE(PreferenceStore::Save());
    // Both layers are dropped, so the next call must work from what Save() kept and not from
    // memory.
    PreferenceStore::Unload();
    PlayerGlobalSettings::Unload();
    EXPECT_FALSE(PlayerGlobalSettings::IsFirstLaunch());
}

TEST_F(PlayerGlobalSettingsTest, ChangesPersistAcrossARestart) {
    PlayerGlobalSettings::HidePassedLevels().SetValue(true);
    PlayerGlobalSettings::SoundVolume().SetValue(0.0f);
    ASSERT_TRUE(PreferenceStore::Save());
    PreferenceStore::Unload();
    PlayerGlobalSettings::Unload();
    EXPECT_TRUE(PlayerGlobalSettings::HidePassedLevels().Value());
    EXPECT_EQ(PlayerGlobalSettings::SoundVolume().Value(), 0.0f);
    // Read as a float with a fallback of -1, so a stored zero differs from a lost key.
    EXPECT_EQ(PreferenceStore::GetFloat("IsSound", -1.0f), 0.0f);
}

}  // namespace
}  // namespace orvia
