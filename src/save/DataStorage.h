#pragma once

#include "engine/core/BlockPool.h"
#include "engine/core/Clock.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace orvia {

// Where everything the game keeps on the device lives: the folders below the persistent data
// folder (Paths::DataDir, unless moved with SetDataDirectory) and the names of the files in them. The paths are computed, and the folders created,
// the first time any of them is asked for (or when Init forces it at a fixed moment of start-up).
// Every file name made from catalogue data (level names, banner tags) is built here, after the
// catalogue has checked the name, so no caller glues paths together on its own.
//
// The paths are set on the main thread at start-up (SetDataDirectory, before any worker starts)
// and only read afterwards, from any thread. The sweep of leftover temporaries runs on the main
// thread at start-up.
class DataStorage {
public:
    static constexpr std::string_view SaveFolderName = "Data";
    static constexpr std::string_view ResourcesFolderName = "Resources";
    static constexpr std::string_view PreviewFolderName = "LevelsPreviews";
    static constexpr std::string_view ContentFolderName = "Content";
    static constexpr std::string_view PlayerDataFolderName = "PlayerData";
    static constexpr std::string_view BannerFolderName = "Banners";
    static constexpr std::string_view ContentConfigFileName = "Config.json";
    static constexpr std::string_view RemoteConfigFileName = "config.bin";
    static constexpr std::string_view PlayerDataFileName = "PlayerData.bytes";

    static constexpr std::string_view ProgressExtension = ".bytes";
    static constexpr std::string_view PreviewExtension = ".jpg";
    static constexpr std::string_view BannerExtension = ".jpg";
    // Cached level bundles are zip archives that only this game reads; the extension is ours.
    static constexpr std::string_view BundleExtension = ".bundle";

    // Computes the paths and creates the folders if that has not happened yet.
    static void Init();

    // Moves the whole storage below `root` (tests; the game sets Paths' data folder before the
    // storage is first used) and creates the folders there. Call before anything reads a path on
    // another thread.
    static void SetDataDirectory(std::filesystem::path root);

    static const std::filesystem::path& DataDirectory();
    static const std::filesystem::path& SaveDirectory();
    static const std::filesystem::path& PreviewDirectory();
    static const std::filesystem::path& ContentDirectory();
    static const std::filesystem::path& PlayerDataDirectory();
    static const std::filesystem::path& BannerDirectory();
    static const std::filesystem::path& ContentConfigPath();
    static std::filesystem::path RemoteConfigPath();
    static std::filesystem::path PlayerDataPath();

    // The files of one level or banner. The name must already have passed the catalogue's check
    // (a plain file name), so the result always lies inside its folder.
    static std::filesystem::path LevelProgressPath(std::string_view levelName);
    // The same path as text, made without splitting it into components (the catalogue makes one
    // for each of its levels).
    static std::string LevelProgressFile(std::string_view levelName);
    // LevelContentPath's text, written into `file` (whose memory is reused).
    static void LevelContentFile(std::string_view levelName, std::string& file);
    static std::filesystem::path LevelPreviewPath(std::string_view levelName);
    // LevelPreviewPath's text, written into `file` (a level's preview is loaded on it).
    static void LevelPreviewFile(std::string_view levelName, PooledString& file);
    static std::filesystem::path LevelContentPath(std::string_view levelName);
    static std::filesystem::path BannerPath(std::string_view tag);

    // Removes what interrupted writes left behind in the data folder and the storage folders:
    // the temporaries of atomic saves ("<file>.tmp-<pid>-<n>") and of downloads
    // ("<target>.<n>.part"), when they were last written before this process started, so that
    // nothing another running copy of the game is writing right now is touched. Subfolders
    // and other files stay. Returns how many files went; failures are logged and skipped. Call
    // once at start-up, before anything saves or downloads.
    static std::size_t SweepTemporaryFiles();
    // The same with the cut-off given: files last written before `olderThan` go.
    static std::size_t SweepTemporaryFiles(IClock::WallTime olderThan);
    // Whether a file name is one of those temporaries.
    static bool IsTemporaryFileName(std::string_view name);
    // Whether a file can be written in the folder of `file` right now: a probe
    // (".write-probe.<n>.part", which the sweep would remove) is written, flushed and removed.
    // False on a full or read-only disk, or where the folder cannot be made.
    static bool CanWriteBeside(const std::filesystem::path& file);
    // A download whose file could not be written (a nearly full disk takes the probe's byte but
    // not the file) is noted by the transfer; the caller asks once, which forgets it.
    static void NoteWriteFailure(const std::filesystem::path& file);
    static bool TakeWriteFailure(const std::filesystem::path& file);
    // Whether a transfer into `file` that failed did so because of the disk: its write failed,
    // or nothing can be written beside it now.
    static bool IsDiskFailure(const std::filesystem::path& file) {
        return TakeWriteFailure(file) || !CanWriteBeside(file);
    }
};

}  // namespace orvia
