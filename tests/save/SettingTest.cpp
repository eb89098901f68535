/*
 * Runs the on/off and float settings against a real preference store and checks three things: what
 * a construction reads or writes, which changes count as changes, and who hears of them in what
 * order. Each test starts from the empty store and captured log that SaveFixture provides. The
 * tests compare Value() with the raw stored number as well, because the two may differ: a stored 7
 * reads as false and stays 7 until a real change replaces it.
 */
#include "save/BoolSetting.h"
#include "save/FloatSetting.h"

#include "engine/io/PreferenceStore.h"
#include "save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvia {
namespace {

class SettingTest : public testing::SaveFixture {};

TEST_F(SettingTest, BoolSettingWritesItsDefaultOnlyWhenTheKeyIsMissing) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool defaultValue;
        bool expected;
        int storedAfter;
    };
    // std::nullopt means the key is absent before construction. The last column shows that reading
    // does not tidy the store: 2 and -1 both read as false and are still 2 and -1 afterwards.
    const Case cases[] = {
        {"missing, default true", std::nullopt, true, true, 1},
        {"missing, default false", std::nullopt, false, false, 0},
        {"stored 0 beats default true", 0, true, false, 0},
        {"stored 1 beats default false", 1, false, true, 1},
        {"only 1 reads as true", 2, true, false, 2},
        {"negative reads as false", -1, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one key, so it has to go between them. Otherwise the second case would
        // find the 1 written by the first and read true instead of its default false.
        PreferenceStore::DeleteAll();
        if (c.stored) {
            PreferenceStore::SetInt("Flag", *c.stored);
        }
        BoolSetting setting("Flag", c.defaultValue);
        EXPECT_EQ(setting.Value(), c.expected);
        EXPECT_EQ(setting.Key(), "Flag");
        EXPECT_TRUE(PreferenceStore::HasKey("Flag"));
        // The fallback 99 is no case's expected number, so a value that was never written cannot
        // pass for a stored one.
        EXPECT_EQ(PreferenceStore::GetInt("Flag", 99), c.storedAfter);
    }
}

TEST_F(SettingTest, FloatSettingWritesItsDefaultOnlyWhenTheKeyIsMissing) {
    {
        FloatSetting setting("Volume", 1.0f);
        EXPECT_EQ(setting.Value(), 1.0f);
        EXPECT_EQ(PreferenceStore::GetFloat("Volume", -1.0f), 1.0f);
    }
    // The default stays 1.0 while the store now holds 0.25, so the value read below can only have
    // come from the store.
    PreferenceStore::SetFloat("Volume", 0.25f);
    FloatSetting setting("Volume", 1.0f);
    EXPECT_EQ(setting.Value(), 0.25f);
}

TEST_F(SettingTest, AnAcceptedChangeCallsObserversInOrderThenChanged) {
    FloatSetting volume("MusicVolume", 1.0f);
    std::vector<std::string> calls;
    volume.AddObserver([&](float v) { calls.push_back("first " + std::to_string(v)); });
    volume.AddObserver([&](float v) { calls.push_back("second " + std::to_string(v)); });
    volume.Changed().Subscribe([&](float v) { calls.push_back("changed " + std::to_string(v)); });
    calls.clear();  // AddObserver's own calls are checked elsewhere

    // The step is 0.00005, small enough to count as no change: the value and the store both keep
    // exactly 1.0 rather than drifting along with tiny updates.
    volume.SetValue(1.00005f);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(volume.Value(), 1.0f);
    EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume"), 1.0f);

    volume.SetValue(0.9f);
    // Built with the same std::to_string as the observers use, so both sides are rounded to the
    // same six decimals.
    const std::string nine = std::to_string(0.9f);
    EXPECT_EQ(calls, (std::vector<std::string>{"first " + nine, "second " + nine, "changed " + nine}));
    EXPECT_EQ(volume.Value(), 0.9f);
    EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume"), 0.9f);
}

TEST_F(SettingTest, SettingTheCurrentValueStoresNothingAndNotifiesNobody) {
    // The store is changed behind the settings' backs: if a no-change wrote anything, these odd
    // stored values would be replaced.
    PreferenceStore::SetInt("IsVibration", 7);
    PreferenceStore::SetFloat("IsSound", 0.50002f);
    BoolSetting vibration("IsVibration", true);
    FloatSetting sound("IsSound", 1.0f);
    int notified = 0;
    vibration.Changed().Subscribe([&](bool) { ++notified; });
    sound.Changed().Subscribe([&](float) { ++notified; });

    vibration.SetValue(false);  // 7 reads as false already
    sound.SetValue(0.5f);       // within the tolerance
    // This is 0.00009 from the held 0.50002 but 0.00011 from the 0.5 refused just before. The
    // comparison is with the held value; a refused one must not become the new reference.
    sound.SetValue(0.50011f);

    EXPECT_EQ(notified, 0);
    EXPECT_EQ(PreferenceStore::GetInt("IsVibration"), 7);
    EXPECT_EQ(PreferenceStore::GetFloat("IsSound"), 0.50002f);

    // Since 7 read as false, true is a real change and 1 replaces the 7. Going back to false
    // stores 0, which makes the two notifications counted below.
    vibration.SetValue(true);
    EXPECT_EQ(PreferenceStore::GetInt("IsVibration"), 1);
    vibration.SetValue(false);
    EXPECT_EQ(PreferenceStore::GetInt("IsVibration"), 0);
    EXPECT_EQ(notified, 2);
}

TEST_F(SettingTest, AddObserverCallsAtOnceAndRemoveObserverStopsTheCalls) {
    BoolSetting flag("HidePassedLevels", false);
    std::vector<bool> seen;
    const auto id = flag.AddObserver([&](bool v) { seen.push_back(v); });
    EXPECT_EQ(seen, std::vector<bool>{false});

    flag.SetValue(true);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    flag.RemoveObserver(id);
    flag.RemoveObserver(id);     // a second removal is harmless
    flag.RemoveObserver(12345);  // so is an id never handed out
    flag.SetValue(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(flag.ObserverCount(), 0u);
}

TEST_F(SettingTest, ObserversMayChangeTheListWhileBeingNotified) {
    BoolSetting flag("IsAdsOff", false);
    std::vector<std::string> calls;
    // Declared before the first observer because that lambda captures it by reference. The call
    // AddObserver makes at once passes false, so the id is not used until the registration below
    // has filled it in.
    Setting<bool>::ObserverId second = 0;
    flag.AddObserver({});  // an empty entry is skipped, not called
    flag.AddObserver([&](bool v) {
        calls.push_back("first");
        if (v) {
            flag.RemoveObserver(second);  // removed before its turn: not called this round
            flag.AddObserver([&](bool) { calls.push_back("added"); });
        }
    });
    second = flag.AddObserver([&](bool) { calls.push_back("second"); });
    calls.clear();

    flag.SetValue(true);
    // "added" is heard once, from AddObserver itself; the round that added it does not call it.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
    calls.clear();
    // With false the first observer leaves the list alone. The round shows what the previous one
    // left behind: "second" is gone for good and "added" now has a regular place after "first".
    flag.SetValue(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
}

TEST_F(SettingTest, NonFiniteVolumesAreRefused) {
    FloatSetting volume("MusicVolume", 0.5f);
    int notified = 0;
    volume.Changed().Subscribe([&](float) { ++notified; });
    // Each ordered comparison with NaN is false, so a plain tolerance check is no reliable guard
    // against it, and infinity is further away than any tolerance. The refusal leaves value and
    // store alone and logs the key.
    volume.SetValue(std::numeric_limits<float>::quiet_NaN());
    volume.SetValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(volume.Value(), 0.5f);
    EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume"), 0.5f);
    EXPECT_TRUE(log->Contains("MusicVolume"));
}

TEST_F(SettingTest, ValuesSurviveARestartOfTheStore) {
    {
        // Both new values differ from the defaults passed here and again after the restart, so a
        // setting that fell back to its default would fail the test.
        BoolSetting flag("IsGDPRAccepted", false);
        FloatSetting volume("MusicVolume", 1.0f);
        flag.SetValue(true);
        volume.SetValue(0.0f);
        ASSERT_TRUE(PreferenceStore::Save());
    }
    PreferenceStore::Unload();
    BoolSetting flag("IsGDPRAccepted", false);
    FloatSetting volume("MusicVolume", 1.0f);
    EXPECT_TRUE(flag.Value());
    EXPECT_EQ(volume.Value(), 0.0f);
}

}  // namespace
}  // namespace orvia
