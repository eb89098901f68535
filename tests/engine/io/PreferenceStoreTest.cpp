/*
 * Tests PreferenceStore as the game drives it: typed values are set, a delayed save follows at the
 * end of some frame, and pausing or quitting saves at once. The store, the clock and the data
 * folder are global, so the fixture points them at its own fake clock and temporary folder and
 * undoes that afterwards. Unload stands in for a restart, since the next access reads prefs.json
 * again. Later tests cover failed saves and damaged files.
 */
#include "engine/io/PreferenceStore.h"

#include "engine/core/Clock.h"
#include "engine/io/FileUtil.h"
#include "engine/core/FrameEvents.h"
#include "engine/io/Paths.h"
#include "engine/core/Time.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace orvia {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("orvia-prefs-" + std::to_string(std::random_device{}()));
        Paths::SetDataDir(dir);
        Time::SetClock(&clock);
        // Comes after the folder is set, so that values held from an earlier test are dropped and
        // the next access loads from this one. The folder itself is not created here; tests that
        // put something in it first create it.
        PreferenceStore::Unload();
    }
    void TearDown() override {
        PreferenceStore::Unload();
        // Time holds a pointer to the fixture's clock, so it must be let go before the fixture is
        // destroyed.
        Time::SetClock(nullptr);
        Paths::SetDataDir({});
        fs::remove_all(dir);
    }

    // One frame of the loop as far as the store sees it: time moves, the frame ends.
    void StepFrame(std::chrono::milliseconds span) {
        // The order matters: the clock moves first, BeginFrame picks up the new time, and only
        // then does the end of the frame let the store compare it with its deadline.
        clock.Advance(span);
        Time::BeginFrame();
        FrameEvents::EndOfFrame().Invoke();
    }
    void StepFor(std::chrono::milliseconds total, std::chrono::milliseconds frame = 100ms) {
        // Runs whole frames and rounds up: a total of 250 ms in frames of 100 ms takes three
        // frames, so 300 ms pass.
        for (auto passed = 0ms; passed < total; passed += frame) {
            StepFrame(frame);
        }
    }
    fs::path File() const { return dir / "prefs.json"; }
    // The file must exist, because the optional is dereferenced unchecked, and it must hold valid
    // JSON, or parse throws.
    nlohmann::json ReadBack() const { return nlohmann::json::parse(*FileUtil::ReadFile(File())); }

    FakeClock clock;
    fs::path dir;
};

TEST_F(PreferenceStoreTest, ValuesSurviveARestartWithTheirTypes) {
    PreferenceStore::SetInt("IsVibration", 1);
    PreferenceStore::SetInt("completedLevels", -7);
    PreferenceStore::SetFloat("MusicVolume", 0.7f);
    // A whole number stored as a float must come back as a float, not turn into an int on the way
    // through the file.
    PreferenceStore::SetFloat("IsSound", 1.0f);
    PreferenceStore::SetString("Notifications", "12,13,");
    PreferenceStore::SetString("Version", "Ünïcode ✓");
    ASSERT_TRUE(PreferenceStore::Save());

    PreferenceStore::Unload();
    EXPECT_EQ(PreferenceStore::GetInt("IsVibration"), 1);
    EXPECT_EQ(PreferenceStore::GetInt("completedLevels"), -7);
    // Compared exactly, so the saved text needs enough digits to give back the very same float.
    EXPECT_EQ(PreferenceStore::GetFloat("MusicVolume"), 0.7f);
    EXPECT_EQ(PreferenceStore::GetFloat("IsSound"), 1.0f);
    EXPECT_EQ(PreferenceStore::GetString("Notifications"), "12,13,");
    EXPECT_EQ(PreferenceStore::GetString("Version"), "Ünïcode ✓");
    // Loading by itself must not count as a change, or each start would cause a save.
    EXPECT_FALSE(PreferenceStore::HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneTypeAndOtherTypesReadAsTheDefault) {
    PreferenceStore::SetInt("Key", 3);
    EXPECT_EQ(PreferenceStore::GetFloat("Key", 0.5f), 0.5f);
    EXPECT_EQ(PreferenceStore::GetString("Key", "none"), "none");
    EXPECT_EQ(PreferenceStore::GetInt("Missing", 42), 42);

    // Setting another type replaces the old entry, so the int is gone and not merely hidden behind
    // the text.
    PreferenceStore::SetString("Key", "text");
    EXPECT_EQ(PreferenceStore::GetInt("Key", -1), -1);
    EXPECT_EQ(PreferenceStore::GetString("Key"), "text");

    EXPECT_TRUE(PreferenceStore::HasKey("Key"));
    PreferenceStore::DeleteKey("Key");
    EXPECT_FALSE(PreferenceStore::HasKey("Key"));

    PreferenceStore::SetInt("A", 1);
    PreferenceStore::SetFloat("B", 2.0f);
    PreferenceStore::DeleteAll();
    EXPECT_FALSE(PreferenceStore::HasKey("A"));
    EXPECT_FALSE(PreferenceStore::HasKey("B"));
    // Saving and reloading shows that the deletion reaches the file; otherwise the keys would
    // return on the next start.
    ASSERT_TRUE(PreferenceStore::Save());
    PreferenceStore::Unload();
    EXPECT_FALSE(PreferenceStore::HasKey("A"));
}

TEST_F(PreferenceStoreTest, ChangedNamesTheKeyOnlyWhenTheValueReallyChanged) {
    std::vector<std::string> keys;
    ScopedSubscription<const std::string&> subscription(
        PreferenceStore::Changed(), [&](const std::string& key) { keys.push_back(key); });

    PreferenceStore::SetInt("IsVibration", 1);
    PreferenceStore::SetInt("IsVibration", 1);
    PreferenceStore::SetFloat("IsVibration", 1.0f);  // another type is a change
    PreferenceStore::SetString("Version", "1.0");
    PreferenceStore::DeleteKey("Absent");
    PreferenceStore::DeleteAll();

    // Five events from six calls: the repeated SetInt and the delete of an absent key are silent,
    // while DeleteAll reports each of the two keys it removes.
    EXPECT_EQ(keys, (std::vector<std::string>{"IsVibration", "IsVibration", "Version", "IsVibration", "Version"}));
}

TEST_F(PreferenceStoreTest, SavesAboutASecondAfterTheLastChange) {
    PreferenceStore::SetInt("TotalCompletedZoomTutorial", 1);
    StepFor(500ms);
    EXPECT_FALSE(fs::exists(File()));

    // A second change pushes the save back: it comes a second after this one, not the first.
    PreferenceStore::SetInt("TotalCompletedZoomTutorial", 2);
    StepFor(700ms);
    // 1200 ms have passed since the first change but only 700 ms since the second, so a deadline
    // still counted from the first would have written by now.
    EXPECT_FALSE(fs::exists(File()));
    // Brings the time since the second change to 1100 ms, just past the one-second delay.
    StepFor(400ms);
    ASSERT_TRUE(fs::exists(File()));
    EXPECT_EQ(ReadBack()["int"]["TotalCompletedZoomTutorial"], 2);
    EXPECT_FALSE(PreferenceStore::HasUnsavedChanges());
}

TEST_F(PreferenceStoreTest, ASteadyStreamOfChangesIsStillSavedWithinFiveSeconds) {
    int frames = 0;
    while (!fs::exists(File()) && frames < 100) {
        // Each frame stores a new number, so every call is a real change that pushes the
        // one-second delay back. Only the five-second cap, 50 frames of 100 ms, can end the loop
        // with a file; the limit of 100 frames keeps a broken cap from looping forever.
        PreferenceStore::SetInt("Counter", frames);
        StepFrame(100ms);
        ++frames;
    }
    EXPECT_GE(frames, 45);
    EXPECT_LE(frames, 51);
}

TEST_F(PreferenceStoreTest, SavesWhileTheGameIsPausedBecauseTheDeadlineIsRealTime) {
    Time::SetPaused(true);
    PreferenceStore::SetFloat("MusicVolume", 0.0f);
    StepFor(1200ms);
    EXPECT_TRUE(fs::exists(File()));
    // The pause is global and would carry over into later tests. The check above is an EXPECT, so
    // this line runs even when it fails.
    Time::SetPaused(false);
}

TEST_F(PreferenceStoreTest, PauseAndQuitWritePendingChangesAtOnce) {
    PreferenceStore::SetInt("IsGDPRAccepted", 1);
    // No frame is stepped in this test, so the write can only come from the pause call and not
    // from the deadline.
    PreferenceStore::OnPause();
    EXPECT_EQ(ReadBack()["int"]["IsGDPRAccepted"], 1);

    PreferenceStore::SetString("Version", "2.0");
    PreferenceStore::OnQuit();
    EXPECT_EQ(ReadBack()["string"]["Version"], "2.0");
}

TEST_F(PreferenceStoreTest, AFailedSaveIsToldWithTheReasonAndTheValuesStay) {
    std::vector<std::error_code> failures;
    const auto subscription = PreferenceStore::SaveFailed().Subscribe([&](std::error_code error) { failures.push_back(error); });
    PreferenceStore::SetInt("IsGDPRAccepted", 1);
    // A folder in the file's place: every write of it fails.
    fs::create_directories(File() / "blocked");
    EXPECT_FALSE(PreferenceStore::Save());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0]) << "with the system's reason";
    EXPECT_EQ(PreferenceStore::GetInt("IsGDPRAccepted"), 1);
    // The changes stay marked as unsaved, which is what lets the next Save write them once the
    // path is free.
    EXPECT_TRUE(PreferenceStore::HasUnsavedChanges());
    fs::remove_all(File());
    EXPECT_TRUE(PreferenceStore::Save());
    EXPECT_EQ(failures.size(), 1u);
    // The handler refers to a local vector, so it must be removed before that vector goes out of
    // scope.
    PreferenceStore::SaveFailed().Unsubscribe(subscription);
}

TEST_F(PreferenceStoreTest, ACorruptFileIsKeptAsideAndOnlyReplacedByTheNextChange) {
    // Covers text that does not parse, nesting that is too deep, a root that is not an object, a
    // section that is not an object, and an empty file.
    const std::string corruptContents[] = {
        "{\"int\": {\"IsSound\": 1",  // cut off mid-write
        "{\"string\": {\"Notifications\": " + std::string(200'000, '[') + std::string(200'000, ']') + "}}",
        "[1, 2, 3]",
        "{\"int\": 5}",
        "",
    };
    for (const std::string& corrupt : corruptContents) {
        SCOPED_TRACE(corrupt);
        PreferenceStore::Unload();
        fs::create_directories(dir);
        // Removes the copy from the previous round, so the check below cannot be met by an old
        // one.
        fs::remove(dir / "prefs.json.corrupt");
        ASSERT_TRUE(FileUtil::WriteFileAtomic(File(), corrupt));
        LogCapture log;

        // This first read after Unload is what loads the file, so the warning and the copy appear
        // only from here on.
        EXPECT_EQ(PreferenceStore::GetInt("IsSound", 9), 9);
        EXPECT_TRUE(log.Contains("prefs.json is corrupt"));
        EXPECT_EQ(FileUtil::ReadFile(dir / "prefs.json.corrupt"), corrupt);

        // Six seconds exceed both the one-second delay and the five-second cap, so neither may
        // write over the corrupt file. The explicit Save then succeeds without writing.
        StepFor(6000ms, 250ms);
        EXPECT_TRUE(PreferenceStore::Save());
        EXPECT_EQ(FileUtil::ReadFile(File()), corrupt) << "nothing changed, so nothing is written";

        PreferenceStore::SetInt("IsSound", 0);
        ASSERT_TRUE(PreferenceStore::Save());
        // Only the new entry is there: nothing is salvaged from the corrupt text, not even the
        // "IsSound" that the first sample still shows.
        EXPECT_EQ(ReadBack()["int"], nlohmann::json({{"IsSound", 0}}));
    }
}

TEST_F(PreferenceStoreTest, EntriesOfTheWrongKindAreDroppedAndTheRestKept) {
    fs::create_directories(dir);
    // An int must fit 32 bits, and 99999999999 is above 2,147,483,647. A whole number is fine for
    // a float, so 2 loads as 2.0, but a number is not turned into a string.
    ASSERT_TRUE(FileUtil::WriteFileAtomic(
        File(), R"({"int": {"Good": 4, "Text": "x", "Huge": 99999999999}, "float": {"Whole": 2}, "string": {"Num": 3}})"));
    LogCapture log;

    EXPECT_EQ(PreferenceStore::GetInt("Good"), 4);
    EXPECT_EQ(PreferenceStore::GetFloat("Whole"), 2.0f);
    EXPECT_FALSE(PreferenceStore::HasKey("Text"));
    EXPECT_FALSE(PreferenceStore::HasKey("Huge"));
    EXPECT_FALSE(PreferenceStore::HasKey("Num"));
    EXPECT_TRUE(log.Contains("\"Text\""));
    EXPECT_TRUE(log.Contains("\"Huge\""));
    EXPECT_FALSE(log.Contains("corrupt"));
}

}  // namespace
}  // namespace orvia
