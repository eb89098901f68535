/*
 * Checks the paths DataStorage gives out under the fixture's root, the name rule that tells
 * temporaries from finished files, and the sweep that deletes stale temporaries. The sweep brings
 * the other two together: a file goes only if it lies directly in one of the game's folders, has a
 * temporary's name and was last written before the cut-off. The tests use real files whose write
 * times are set by hand, so a file's age does not depend on how fast the test runs.
 */
#include "save/DataStorage.h"

#include "content/CatalogTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace orvia {
namespace {

using DataStorageTest = testing::StorageFixture;

TEST_F(DataStorageTest, FoldersAndFilesLieWhereTheGameLooksForThem) {
    // The test creates none of these folders, so they must already exist once the fixture is set
    // up.
    for (const auto& folder : {root / "Data", root / "Resources" / "LevelsPreviews",
                               root / "Content", root / "PlayerData", root / "Banners"}) {
        EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
    }
    EXPECT_EQ(DataStorage::SaveDirectory(), root / "Data");
    EXPECT_EQ(DataStorage::PreviewDirectory(), root / "Resources" / "LevelsPreviews");
    EXPECT_EQ(DataStorage::ContentDirectory(), root / "Content");
    EXPECT_EQ(DataStorage::PlayerDataDirectory(), root / "PlayerData");
    EXPECT_EQ(DataStorage::BannerDirectory(), root / "Banners");
    EXPECT_EQ(DataStorage::ContentConfigPath(), root / "Config.json");
    EXPECT_EQ(DataStorage::RemoteConfigPath(), root / "config.bin");
    EXPECT_EQ(DataStorage::PlayerDataPath(), root / "PlayerData" / "PlayerData.bytes");
    EXPECT_EQ(DataStorage::LevelProgressPath("tower"), root / "Data" / "tower.bytes");
    EXPECT_EQ(DataStorage::LevelPreviewPath("tower"),
              root / "Resources" / "LevelsPreviews" / "tower.jpg");
    EXPECT_EQ(DataStorage::BannerPath("city"), root / "Banners" / "city.jpg");
    // Only the folder is pinned here; the file name of a level's content is left open.
    EXPECT_EQ(DataStorage::LevelContentPath("tower").parent_path(), root / "Content");
}

TEST_F(DataStorageTest, TemporaryFileNamesAreThoseOfInterruptedSavesAndDownloads) {
    struct Case {
        const char* Name;
        bool IsTemporary;
    };
    // Two shapes count: a file name followed by ".tmp-number-number", and a file name followed by
    // ".number.part". Both numbers must be there and consist of digits, so "tower.bytes.tmp-1-"
    // fails, and something must precede the suffix, so ".tmp-1-2" and ".3.part" fail too.
    for (const Case c : {Case{"tower.bytes.tmp-4242-7", true}, Case{"Config.json.tmp-1-1", true},
                         Case{"garden.bundle.3.part", true}, Case{"city.jpg.12.part", true},
                         Case{"tower.bytes", false}, Case{"tower.tmp-12", false},
                         Case{"tower.bytes.tmp-x-1", false}, Case{"tower.bytes.tmp-1-", false},
                         Case{".tmp-1-2", false}, Case{"garden.part", false},
                         Case{"garden.bundle.x.part", false}, Case{".3.part", false},
                         Case{"notes.part.txt", false}}) {
        EXPECT_EQ(DataStorage::IsTemporaryFileName(c.Name), c.IsTemporary) << c.Name;
    }
}

TEST_F(DataStorageTest, SweepRemovesOnlyLeftoversOlderThanTheProcess) {
    const auto started = std::filesystem::file_time_type::clock::now();
    const auto before = started - std::chrono::hours(1);
    const auto after = started + std::chrono::seconds(5);
    // File times and the sweep's cut-off use different clocks, hence the conversion. The cast may
    // drop a fraction of a second; the margins of one hour and five seconds are far larger than
    // that.
    const auto cutoff = std::chrono::time_point_cast<IClock::WallTime::duration>(
        std::chrono::file_clock::to_sys(started));
    // The write time is set after the content, because writing would move it back to now.
    auto make = [](const std::filesystem::path& path, std::filesystem::file_time_type written) {
        WriteFile(path, "partial");
        std::filesystem::last_write_time(path, written);
        return path;
    };
    // Two files in the root and one in each of the five folders make the 7 that the count and the
    // log line must report.
    const std::vector<std::filesystem::path> leftovers{
        make(root / "Config.json.tmp-99-1", before),
        make(root / "config.bin.tmp-99-2", before),
        make(root / "Data" / "tower.bytes.tmp-99-3", before),
        make(root / "Resources" / "LevelsPreviews" / "tower.jpg.4.part", before),
        make(root / "Content" / "tower.bundle.5.part", before),
        make(root / "PlayerData" / "PlayerData.bytes.tmp-99-6", before),
        make(root / "Banners" / "city.jpg.7.part", before),
    };
    // Each of these misses just one condition: age, name or folder. The "nested" entry shows that
    // the sweep does not descend into subfolders.
    const std::vector<std::filesystem::path> kept{
        // Being written by another copy of the game right now.
        make(root / "Data" / "bridge.bytes.tmp-123-1", after),
        make(root / "Content" / "bridge.bundle.2.part", after),
        // Not temporaries, or not in a folder of ours.
        make(root / "Data" / "tower.bytes", before),
        make(root / "Content" / "tower.bundle", before),
        make(root / "Content" / "nested" / "old.bundle.1.part", before),
        make(root / "Other" / "x.bytes.tmp-1-1", before),
    };
    // A directory with a temporary's name must survive and is not counted.
    std::filesystem::create_directories(root / "Data" / "folder.tmp-1-1");

    EXPECT_EQ(DataStorage::SweepTemporaryFiles(cutoff), leftovers.size());
    for (const auto& path : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_TRUE(std::filesystem::is_directory(root / "Data" / "folder.tmp-1-1"));
    EXPECT_TRUE(log->Contains("[DataStorage] Removed 7 leftover temporary files"));

    // At start-up the cut-off is the process's start: what this run writes stays.
    log->Clear();
    // An hour before this test is also before the process started, as long as the test program has
    // run for less than an hour.
    make(root / "Data" / "old.bytes.tmp-5-5", before);
    const auto fresh = root / "Data" / "fresh.bytes.tmp-5-6";
    WriteFile(fresh, "being written");
    EXPECT_EQ(DataStorage::SweepTemporaryFiles(), 1u);
    EXPECT_TRUE(std::filesystem::exists(fresh));
    // Nothing is left to remove: the old file is gone and the fresh one is too new.
    EXPECT_EQ(DataStorage::SweepTemporaryFiles(), 0u);
}

}  // namespace
}  // namespace orvia
