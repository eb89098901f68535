/*
 * Checks how a level's progress is started, changed, saved on a worker and read back. Init,
 * SetItem and Reset act on memory and notify at once while the file follows later, so tests wait
 * with FlushSaves or Settle before looking at the disk directly. Several LevelProgress objects on
 * one path play the part of a restart or of a second view of the same level. The failure tests
 * keep two cases apart: a damaged file is set aside and the level starts afresh, while a file that
 * cannot be read is left as it is and the progress stays in memory.
 */
#include "save/LevelProgress.h"

#include "content/CatalogTestSupport.h"
#include "save/SaveManager.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;

class LevelProgressTest : public testing::StorageFixture {
protected:
    std::filesystem::path PathOf(const std::string& name) {
        return DataStorage::LevelProgressPath(name);
    }

    // Records the progress's notifications in the order they arrive.
    void Watch(LevelProgress& progress) {
        // The callbacks write into the fixture, which outlives the progress objects local to a
        // test. Notifications from before this call are not recorded, so tests call it after the
        // setup they do not want counted.
        progress.Inited().Subscribe([this] { events.push_back("Inited"); });
        progress.Changed().Subscribe([this] { events.push_back("Changed"); });
        progress.Resetted().Subscribe([this] { events.push_back("Resetted"); });
    }

    std::vector<std::string> events;
};

TEST_F(LevelProgressTest, LevelNeverOpenedHasNothing) {
    LevelProgress progress(PathOf("tower"));
    // A missing file is not an error: the load ends normally and leaves zeros, an empty id and the
    // earliest possible time as the start date.
    Await(progress.Load());
    EXPECT_FALSE(progress.IsInited());
    EXPECT_FALSE(progress.IsComplete());
    EXPECT_EQ(progress.FoundedCount(), 0);
    EXPECT_EQ(progress.TotalCount(), 0);
    EXPECT_EQ(progress.ContentVersion(), 0);
    EXPECT_EQ(progress.DateStarted(), IClock::WallTime::min());
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "");
    EXPECT_FALSE(progress.Item("a"));
}

TEST_F(LevelProgressTest, InitCreatesTheFileAndFirstNotFoundFollowsItemOrder) {
    LevelProgress progress(PathOf("tower"));
    Watch(progress);
    progress.Init({"a", "b", "c"}, 4);

    // Starting a level announces Inited alone, without a Changed beside it.
    EXPECT_EQ(events, std::vector<std::string>{"Inited"});
    // Started at once; the file follows as soon as a worker has written it.
    EXPECT_TRUE(progress.IsInited());
    EXPECT_TRUE(loop->Settle([&] { return std::filesystem::exists(PathOf("tower")); }));
    EXPECT_EQ(progress.TotalCount(), 3);
    EXPECT_EQ(progress.FoundedCount(), 0);
    EXPECT_EQ(progress.ContentVersion(), 4);
    // The test clock moves only when a test advances it, so the two times can be compared exactly.
    EXPECT_EQ(progress.DateStarted(), clock.WallNow());
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "a");

    // Finding "b" leaves "a" as the first missing item. Once "a" is found too, the search passes
    // over both and stops at "c".
    progress.SetItem("b", true);
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "a");
    progress.SetItem("a", true);
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "c");
    EXPECT_EQ(progress.FoundedCount(), 2);
    EXPECT_FALSE(progress.IsComplete());
    // Each save replaced the file whole and left nothing else behind.
    FlushSaves(PathOf("tower"));
    // A temporary file left by a save would raise the count to 2. The flush before this matters,
    // since a save still running could be caught halfway.
    const auto files = std::distance(std::filesystem::directory_iterator(root / "Data"),
                                     std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1);
}

TEST_F(LevelProgressTest, LastItemFoundCompletesWithOneChange) {
    LevelProgress progress(PathOf("tower"));
    progress.Init({"a", "b"}, 1);
    progress.SetItem("a", true);
    Watch(progress);
    // The last find sends the same single Changed as any other; completion has no notification of
    // its own in this list.
    progress.SetItem("b", true);
    EXPECT_TRUE(progress.IsComplete());
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "");
    EXPECT_EQ(events, std::vector<std::string>{"Changed"});
}

TEST_F(LevelProgressTest, LevelWithoutItemsIsCompleteAtOnce) {
    LevelProgress progress(PathOf("empty"));
    progress.Init({}, 1);
    // Zero of zero found counts as complete here because the level was started. A level never
    // opened also has zero items, yet it is not complete.
    EXPECT_TRUE(progress.IsComplete());
    EXPECT_EQ(progress.TotalCount(), 0);
}

TEST_F(LevelProgressTest, ResetAfterCompletionKeepsTheLevelStarted) {
    LevelProgress progress(PathOf("tower"));
    progress.Init({"a", "b"}, 1);
    const auto started = progress.DateStarted();
    progress.SetItem("a", true);
    progress.SetItem("b", true);
    // The clock moves on so that a reset which took a new start date would show up in the
    // comparison below.
    clock.Advance(5min);
    Watch(progress);

    progress.Reset();
    // Changed comes before Resetted, and listeners may rely on that order.
    EXPECT_EQ(events, (std::vector<std::string>{"Changed", "Resetted"}));
    EXPECT_FALSE(progress.IsComplete());
    EXPECT_EQ(progress.FoundedCount(), 0);
    EXPECT_EQ(progress.TotalCount(), 2);
    EXPECT_TRUE(progress.IsInited());
    EXPECT_EQ(progress.DateStarted(), started);

    // There is no flush before this load, so the read itself has to come after the saves already
    // started. Otherwise it could still find the old marks.
    LevelProgress reread(PathOf("tower"));
    Await(reread.Load());
    EXPECT_EQ(reread.TotalCount(), 2);
    EXPECT_EQ(reread.FoundedCount(), 0);
}

TEST_F(LevelProgressTest, LoadBringsBackEverySavedChange) {
    const auto started = clock.WallNow();
    {
        // The progress goes out of scope with no flush, so its saves must reach the file without
        // the object that started them.
        LevelProgress progress(PathOf("tower"));
        progress.Init({"a", "b", "c"}, 2);
        progress.SetItem("c", true);
        progress.SetItem("a", true);
        progress.UpdateVersion(5);
    }
    // Three hours pass so that the start date can only match if it came from the file.
    clock.Advance(3h);

    LevelProgress progress(PathOf("tower"));
    Watch(progress);
    bool changedOnMainThread = false;
    progress.Changed().Subscribe([&] { changedOnMainThread = MainThreadHelper::IsMainThread(); });
    // The load is started but not awaited, which lets the next check see that nothing is announced
    // before the main loop runs again.
    const Task<> loading = progress.Load();
    EXPECT_TRUE(events.empty()) << "the file is read on a worker";
    Await(loading);
    EXPECT_EQ(events, std::vector<std::string>{"Changed"});
    EXPECT_TRUE(changedOnMainThread);
    EXPECT_TRUE(progress.Item("a"));
    EXPECT_FALSE(progress.Item("b"));
    EXPECT_TRUE(progress.Item("c"));
    EXPECT_EQ(progress.ContentVersion(), 5);
    EXPECT_EQ(progress.GetFirstNotFoundedItem(), "b");
    EXPECT_EQ(progress.DateStarted(), started);
}

// A level list initialises the level of every button it binds: what a read found holds until a
// file is written, and then a save by anyone (the same level of another catalogue) is seen.
TEST_F(LevelProgressTest, ALoadReadsTheFileAgainOnlyAfterAWrite) {
    // Both objects use one path. The first one loads while there is no file, then the second one
    // writes it.
    const auto path = PathOf("tower");
    LevelProgress shown(path);
    Watch(shown);
    Await(shown.Load());
    EXPECT_FALSE(shown.IsInited());

    LevelProgress other(path);
    other.Init({"a", "b"}, 1);
    other.SetItem("b", true);
    FlushSaves(path);
    // IsInited already answers true before the new load, while the items themselves arrive only
    // with that load.
    EXPECT_TRUE(shown.IsInited()) << "a write was made since the read: the disk is asked";
    Await(shown.Load());
    EXPECT_EQ(events, std::vector<std::string>{"Changed"});
    EXPECT_TRUE(shown.Item("b"));
    EXPECT_EQ(shown.TotalCount(), 2);

    events.clear();
    Await(shown.Load());
    EXPECT_TRUE(events.empty()) << "nothing written since: the record is not read and decoded again";
    EXPECT_TRUE(shown.IsInited());

    // A file changed some other way is read again all the same.
    const auto record = LevelProgressData({"a", "b", "c"}, 1).ToRecord();
    // These bytes go to the file without passing through a progress, so no save tells the reader
    // about them. The third item makes the new content visible as a total of 3.
    WriteFile(path, std::string(record.begin(), record.end()));
    Await(shown.Load());
    EXPECT_EQ(events, std::vector<std::string>{"Changed"});
    EXPECT_EQ(shown.TotalCount(), 3);
    // Init replaces the three-item file with a two-item one, so the total has to fall back to 2.
    other.Init({"a", "b"}, 1);
    other.SetItem("b", true);
    FlushSaves(path);
    Await(shown.Load());
    EXPECT_EQ(shown.TotalCount(), 2);

    // A change here is saved; the other progress reads it, and this one keeps what it holds.
    shown.SetItem("a", true);
    FlushSaves(path);
    // The file now has "a" from one object and "b" from the other, so the second object finds the
    // level complete.
    Await(other.Load());
    EXPECT_TRUE(other.IsComplete());
    events.clear();
    Await(shown.Load());
    EXPECT_TRUE(shown.IsComplete());
    EXPECT_EQ(shown.TotalCount(), 2);
}

TEST_F(LevelProgressTest, EverySaveWritesTheStateOfItsMomentAndTheLastOneWins) {
    const auto path = PathOf("tower");
    LevelProgress progress(path);
    progress.Init({"a", "b", "c"}, 1);
    // Two finds in quick succession: both reach the file.
    progress.SetItem("a", true);
    progress.SetItem("b", true);
    FlushSaves(path);
    auto saved = SaveManager::Read<LevelProgressData>(path, SaveManager::CorruptRecord::Fail);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Map.size(), 3u);
    EXPECT_TRUE(saved->Map[0].IsFound);
    EXPECT_TRUE(saved->Map[1].IsFound);
    EXPECT_FALSE(saved->Map[2].IsFound);

    // Changes made faster than the worker writes: no earlier save overtakes a later one, so the
    // file ends with the latest state.
    progress.SetItem("c", true);
    // Reset falls between two finds. If the saves kept their order only "b" is marked; if an
    // earlier one landed last, "a" or "c" would be marked as well.
    progress.Reset();
    progress.SetItem("b", true);
    FlushSaves(path);
    saved = SaveManager::Read<LevelProgressData>(path, SaveManager::CorruptRecord::Fail);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Map, (std::vector<LevelProgressEntry>{{"a", false}, {"b", true}, {"c", false}}));
}

TEST_F(LevelProgressTest, AFindDuringALoadIsNotUndoneByTheOlderFile) {
    LevelProgress progress(PathOf("tower"));
    progress.Init({"a", "b"}, 1);
    FlushSaves(PathOf("tower"));
    // The level list initialises the level again while the player is already finding items.
    const Task<> loading = progress.Load();
    // The file being read still says that "a" is not found. The find comes after the load was
    // started, so it has to win in memory and also in the file, which the second progress checks.
    progress.SetItem("a", true);
    Await(loading);
    EXPECT_TRUE(progress.Item("a"));
    FlushSaves(PathOf("tower"));
    LevelProgress reread(PathOf("tower"));
    Await(reread.Load());
    EXPECT_TRUE(reread.Item("a"));
}

TEST_F(LevelProgressTest, UpdateVersionWithoutProgressCreatesNoFile) {
    LevelProgress progress(PathOf("tower"));
    // Neither call may start a level by itself: without an Init there is nothing to save, and the
    // version stays 0.
    progress.UpdateVersion(3);
    progress.Reset();
    EXPECT_FALSE(std::filesystem::exists(PathOf("tower")));
    EXPECT_EQ(progress.ContentVersion(), 0);
}

TEST_F(LevelProgressTest, SettingAnItemBeforeAnyProgressChangesNothing) {
    LevelProgress progress(PathOf("tower"));
    Watch(progress);
    // An item cannot be set before Init or a load has given the level its data. The call is
    // dropped with a log entry and no notification.
    progress.SetItem("a", true);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(progress.IsInited());
    EXPECT_FALSE(progress.Item("a"));
    EXPECT_TRUE(log->Contains("[LevelProgress]"));
}

TEST_F(LevelProgressTest, UnknownItemReadsAsNotFoundAndSettingItAddsIt) {
    LevelProgress progress(PathOf("tower"));
    progress.Init({"a"}, 1);
    EXPECT_FALSE(progress.Item("renamed"));
    // Reading an unknown id adds nothing, but setting it does, so the total grows from 1 to 2.
    progress.SetItem("renamed", true);
    EXPECT_TRUE(progress.Item("renamed"));
    EXPECT_EQ(progress.TotalCount(), 2);
}

TEST_F(LevelProgressTest, DamagedFileIsSetAsideAndTheLevelStartsAfresh) {
    const auto path = PathOf("tower");
    const auto record = LevelProgressData({"a", "b"}, 1).ToRecord();
    const std::string valid(record.begin(), record.end());
    // The size case is one byte over the limit, the smallest file that is too large.
    const std::vector<std::pair<const char*, std::string>> damages{
        {"empty", ""},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"garbage", "not a record"},
        {"another record", std::string("\x82\xA4Type\xA9PlayerData", 16)},
        {"too large", std::string(LevelProgressData::MaxRecordBytes + 1, '\0')},
        {"nested deep", std::string(1'000'000, '\x91') + '\x01'},
    };
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        // The cases share one fixture, so the log and the file set aside by the previous case are
        // cleared first. Otherwise their traces could satisfy the checks of this case.
        log->Clear();
        std::filesystem::remove(path.string() + ".corrupt");
        WriteFile(path, damage);
        LevelProgress progress(path);
        Watch(progress);
        Await(progress.Load());

        EXPECT_FALSE(progress.HasData());
        EXPECT_FALSE(progress.IsInited()) << "the level counts as never started";
        EXPECT_FALSE(std::filesystem::exists(path));
        // The damaged bytes are moved and not lost: the file set aside holds exactly what was
        // written.
        EXPECT_EQ(ReadFile(path.string() + ".corrupt"), damage);
        EXPECT_TRUE(log->Contains(path.string())) << ::testing::PrintToString(log->Messages());
        EXPECT_TRUE(events.empty());

        // Opening the level starts it afresh, and its finds are saved again.
        progress.Init({"a", "b"}, 1);
        progress.SetItem("a", true);
        progress.SetItem("b", true);
        EXPECT_TRUE(progress.IsComplete());
        // The flush also keeps a save of this case from landing on the damaged file that the next
        // case writes.
        FlushSaves(path);
        const auto saved = SaveManager::Read<LevelProgressData>(path, SaveManager::CorruptRecord::Fail);
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->Map.size(), 2u);
        events.clear();
    }
}

TEST_F(LevelProgressTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    const auto path = PathOf("tower");
    LevelProgress saved(path);
    saved.Init({"a", "b"}, 1);
    saved.SetItem("a", true);
    FlushSaves(path);
    const std::string before = ReadFile(path);

    // A folder where the file should be cannot be read the way a file that lost its permissions
    // cannot (the tests may run as root, who reads any file).
    std::filesystem::rename(path, path.string() + ".kept");
    std::filesystem::create_directory(path);
    LevelProgress progress(path);
    // Unlike damage, a failed read is passed on to the caller as an exception.
    EXPECT_THROW(Await(progress.Load()), std::runtime_error);
    // This remove works only on an empty folder, so it also relies on nothing having been written
    // into it.
    std::filesystem::remove(path);
    std::filesystem::rename(path.string() + ".kept", path);

    // The level plays on in memory, but what could not be read is kept as it was.
    progress.Init({"a", "b"}, 1);
    progress.SetItem("b", true);
    EXPECT_TRUE(progress.Item("b"));
    FlushSaves(path);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_TRUE(log->Contains("not saved")) << ::testing::PrintToString(log->Messages());
}

TEST_F(LevelProgressTest, FailedSaveKeepsTheProgressInMemory) {
    LevelProgress progress(PathOf("tower"));
    progress.Init({"a", "b"}, 1);
    // The first save has to be finished before the folder goes, so that the failure below belongs
    // to the find.
    FlushSaves(PathOf("tower"));
    std::filesystem::remove_all(root / "Data");
    Watch(progress);
    progress.SetItem("a", true);
    EXPECT_TRUE(progress.Item("a"));
    EXPECT_EQ(events, std::vector<std::string>{"Changed"});
    // The save failed on its worker; the failure reaches the log by itself.
    EXPECT_TRUE(loop->Settle([&] { return log->Contains("Can't save " + PathOf("tower").string()); }))
        << ::testing::PrintToString(log->Messages());
}

}  // namespace
}  // namespace orvia
