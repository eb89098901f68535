/*
 * Checks the player's hint count from the first run through restarts, damage and unreadable files.
 * PlayerData is used through static calls, so its state outlasts a single object, and Unload
 * followed by Init plays the part of a restart. Init takes the count from the file or, without a
 * usable one, from the start hints in the remote settings. SetHintsCount changes memory and
 * announces the count at once, and OnDisk shows what reached the file after the saves queued so
 * far.
 */
#include "save/PlayerData.h"

#include "app/ConfigManager.h"
#include "save/BinaryRecord.h"
#include "save/PlayerDataProgress.h"
#include "save/SaveManager.h"
#include "save/SaveTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvia {
namespace {

namespace fs = std::filesystem;

class PlayerDataTest : public testing::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        // HintsChanged belongs to PlayerData and not to the fixture, so the subscription has to be
        // removed in TearDown. Left in place, it would call into a fixture that no longer exists.
        changed = PlayerData::HintsChanged().Subscribe([this](std::int32_t count) { announced.push_back(count); });
    }
    void TearDown() override {
        PlayerData::HintsChanged().Unsubscribe(changed);
        SaveFixture::TearDown();
    }

    // What the file holds now, read through the service's queue, so behind every save started
    // before.
    std::optional<PlayerDataProgress> OnDisk() {
        return Await(SaveManager::ReadAsync<PlayerDataProgress>(PlayerData::SavePath()));
    }

    // Puts settings in place as if they had been fetched. A test that needs them calls this before
    // Init, which reads the number for a new player.
    void UseStartHints(std::int32_t hints) {
        FirebaseConfig::ConfigData data;
        data.StartHints = hints;
        ConfigManager::FirebaseConfig().SetData(data);
    }

    SubscriptionId changed = 0;
    std::vector<std::int32_t> announced;
};

TEST_F(PlayerDataTest, ANewPlayerGetsTheStartHintsInANewFile) {
    EXPECT_EQ(PlayerData::SavePath(), root / "PlayerData" / "PlayerData.bytes");
    UseStartHints(5);
    Await(PlayerData::Init());
    EXPECT_TRUE(PlayerData::IsInited());
    EXPECT_EQ(PlayerData::HintsCount(), 5);
    ASSERT_TRUE(fs::exists(PlayerData::SavePath()));
    EXPECT_EQ(OnDisk(), PlayerDataProgress{5});
    // The first count is not announced; listeners hear only of later changes.
    EXPECT_TRUE(announced.empty());
}

TEST_F(PlayerDataTest, WithoutRemoteSettingsANewPlayerGetsTheDefaultStartHints) {
    Await(PlayerData::Init());
    // With no settings the built-in 3 is used, and the log says so.
    EXPECT_EQ(PlayerData::HintsCount(), 3);
    EXPECT_TRUE(log->Contains("Firebase config not inited"));
}

TEST_F(PlayerDataTest, AnExistingFileIsRead) {
    fs::create_directories(PlayerData::SavePath().parent_path());
    SaveManager::Save(PlayerData::SavePath(), PlayerDataProgress{7});
    UseStartHints(5);
    Await(PlayerData::Init());
    // The 7 in the file wins over the 5 in the settings, which are meant for new players.
    EXPECT_EQ(PlayerData::HintsCount(), 7);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PlayerDataTest, TheCountSurvivesARestart) {
    Await(PlayerData::Init());
    PlayerData::SetHintsCount(9);
    EXPECT_EQ(announced, std::vector<std::int32_t>{9});
    EXPECT_EQ(PlayerData::HintsCount(), 9);
    EXPECT_EQ(OnDisk(), PlayerDataProgress{9});

    // Unload drops the count from memory, so the 9 below can only come from the file.
    PlayerData::Unload();
    UseStartHints(5);  // not used: the player exists
    Await(PlayerData::Init());
    EXPECT_EQ(PlayerData::HintsCount(), 9);
}

TEST_F(PlayerDataTest, QuickChangesLeaveTheLastCountOnDisk) {
    Await(PlayerData::Init());
    for (int count = 1; count <= 50; ++count) {
        PlayerData::SetHintsCount(count);
    }
    PlayerData::SetHintsCount(0);
    EXPECT_EQ(OnDisk(), PlayerDataProgress{0});
    // 50 changes in the loop and the final 0 make 51 announcements. None is skipped, even though
    // they come faster than the file is written.
    EXPECT_EQ(announced.size(), 51u);
    EXPECT_EQ(announced.back(), 0);
}

TEST_F(PlayerDataTest, ADamagedFileIsSetAsideAndThePlayerStartsWithTheStartHints) {
    const std::string valid = BinaryRecord::Encode(PlayerDataProgress{12});
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() - 2)},
        {"garbage", "\xc1\xc1\xc1 not a record"},
        {"another record", BinaryRecord::Wrap("ConfigData", {{"StartHints", 3}})},
        {"count of the wrong kind", BinaryRecord::Wrap("PlayerDataProgress", {{"HintCount", "12"}})},
        {"count missing", BinaryRecord::Wrap("PlayerDataProgress", nlohmann::ordered_json::object())},
    };
    const fs::path aside = root / "PlayerData" / "PlayerData.bytes.corrupt";
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The previous case left its count in memory and its file set aside. Both are removed so
        // that this case starts like a new run.
        PlayerData::Unload();
        log->Clear();
        fs::remove(aside);
        WriteBytes(PlayerData::SavePath(), bytes);
        UseStartHints(4);

        Await(PlayerData::Init());
        // 4 differs from the built-in 3 and from the 12 in the valid record, so it shows that the
        // settings were used.
        EXPECT_EQ(PlayerData::HintsCount(), 4);
        EXPECT_TRUE(log->Contains("PlayerData.bytes"));
        ASSERT_TRUE(fs::exists(aside));
        EXPECT_EQ(ReadBytes(aside), bytes);
        // After the damaged file is moved away, Init writes a new one in its place.
        EXPECT_EQ(OnDisk(), PlayerDataProgress{4});
    }
}

TEST_F(PlayerDataTest, AFileThatCannotBeReadIsNeverOverwrittenInThatRun) {
    const std::string stock = BinaryRecord::Encode(PlayerDataProgress{40});
    // A folder in the file's place reads as an I/O failure, not as damage.
    fs::create_directories(PlayerData::SavePath() / "x");
    UseStartHints(6);
    Await(PlayerData::Init());
    EXPECT_EQ(PlayerData::HintsCount(), 6);
    EXPECT_TRUE(fs::is_directory(PlayerData::SavePath()));
    EXPECT_TRUE(log->Contains("PlayerData.bytes"));

    // The device lets the file be read again (the folder stands for a file it could not read):
    // spending a hint in this run must not replace the stock that is in it.
    fs::remove_all(PlayerData::SavePath());
    WriteBytes(PlayerData::SavePath(), stock);
    // Memory goes from 6 to 5 while the file keeps its 40, because the failed read blocks saving
    // until the next Unload.
    PlayerData::SetHintsCount(5);
    EXPECT_EQ(PlayerData::HintsCount(), 5);
    EXPECT_EQ(OnDisk(), PlayerDataProgress{40});
    EXPECT_TRUE(log->Contains("not saved"));

    // The next run reads it.
    PlayerData::Unload();
    // With the state dropped, Init reads the file anew and the 40 hints are back.
    Await(PlayerData::Init());
    EXPECT_EQ(PlayerData::HintsCount(), 40);
}

TEST_F(PlayerDataTest, HintsBeforeInitReadAsNoneAndASetCountWins) {
    EXPECT_EQ(PlayerData::HintsCount(), 0);
    EXPECT_TRUE(log->Contains("before PlayerData.Init"));

    fs::create_directories(PlayerData::SavePath().parent_path());
    SaveManager::Save(PlayerData::SavePath(), PlayerDataProgress{7});
    // Init is started but not awaited, so the count is set while the read is still under way. The
    // 7 that arrives later must not replace the 2, in memory or in the file.
    const Task<> init = PlayerData::Init();
    PlayerData::SetHintsCount(2);  // while the file is being read
    Await(init);
    EXPECT_EQ(PlayerData::HintsCount(), 2);
    EXPECT_EQ(OnDisk(), PlayerDataProgress{2});
}

}  // namespace
}  // namespace orvia
