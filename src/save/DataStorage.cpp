/*
 * Works out where the game's files live, creates the folders, builds file names inside them,
 * clears leftover temporaries and tells whether the disk takes writes. One shared set of paths is
 * filled on first use through Storage, and SetDataDirectory replaces it as a whole. The sweep
 * visits those folders and judges each file by its name and then its age. Failed writes are kept
 * apart from the paths, in a set guarded by a mutex, until somebody takes them.
 */
#include "save/DataStorage.h"

#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <cctype>
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <type_traits>

namespace orvia {

namespace {

struct StoragePaths {
    std::filesystem::path Root;
    std::filesystem::path Save;
    std::filesystem::path Preview;
    std::filesystem::path Content;
    std::filesystem::path PlayerData;
    std::filesystem::path Banner;
    std::filesystem::path ContentConfig;
};

// A local static is constructed on the first call, so it does not depend on the order of static
// initialisation. It stays empty until Storage or SetDataDirectory fills it.
std::optional<StoragePaths>& Current() {
    static std::optional<StoragePaths> paths;
    return paths;
}

// Missing parents are made too, and a folder that already exists is no error. A failure is only
// logged, so the remaining folders are still tried.
void CreateFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        Log::Error("[DataStorage] Can't create folder {}: {}", folder.string(), error.message());
    }
}

StoragePaths Compute(std::filesystem::path root) {
    StoragePaths paths;
    paths.Root = std::move(root);
    paths.Save = paths.Root / DataStorage::SaveFolderName;
    // With the root "d" this is "d/Resources/LevelsPreviews"; the folder in between is created
    // along with it.
    paths.Preview = paths.Root / DataStorage::ResourcesFolderName / DataStorage::PreviewFolderName;
    paths.Content = paths.Root / DataStorage::ContentFolderName;
    paths.PlayerData = paths.Root / DataStorage::PlayerDataFolderName;
    paths.Banner = paths.Root / DataStorage::BannerFolderName;
    paths.ContentConfig = paths.Root / DataStorage::ContentConfigFileName;
    // The order in which the folders come into being is fixed so that a first start leaves the
    // same tree whatever fails half-way.
    CreateFolder(paths.Save);
    CreateFolder(paths.Preview);
    CreateFolder(paths.PlayerData);
    CreateFolder(paths.Content);
    CreateFolder(paths.Banner);
    return paths;
}

// The first call computes the paths and creates the folders without a lock, so it has to be made
// before other threads ask for paths.
const StoragePaths& Storage() {
    auto& current = Current();
    if (!current) {
        current = Compute(Paths::DataDir());
    }
    return *current;
}

// When this process started, near enough: taken while the program's statics are initialised,
// before main runs and so before anything of ours can have written a file.
const IClock::WallTime ProcessStart = Time::Clock().WallNow();

// Empty text does not count as digits. The cast is needed because isdigit is undefined for
// negative char values.
bool IsDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "<file>.tmp-<pid>-<n>", as FileUtil::WriteFileAtomic names its temporaries.
bool IsSaveTemporary(std::string_view name) {
    // "a.bytes.tmp-12-3" is taken apart from the end: "3" follows the last dash, the rest is
    // "a.bytes.tmp-12", its marker is at 7, and "12" follows the marker's five characters. A
    // marker at 0 has no file name before it and is refused.
    const auto dash = name.rfind('-');
    if (dash == std::string_view::npos || !IsDigits(name.substr(dash + 1))) {
        return false;
    }
    name = name.substr(0, dash);
    const auto marker = name.rfind(".tmp-");
    return marker != std::string_view::npos && marker > 0 && IsDigits(name.substr(marker + 5));
}

// "<target>.<n>.part", as HttpClient::TemporaryPathFor names a download in progress.
bool IsDownloadTemporary(std::string_view name) {
    constexpr std::string_view Suffix = ".part";
    if (!name.ends_with(Suffix)) {
        return false;
    }
    // "a.bundle.4.part" becomes "a.bundle.4", whose last piece "4" is a number. "a.part" becomes
    // "a", which has no dot, so it is not a match.
    name.remove_suffix(Suffix.size());
    const auto dot = name.rfind('.');
    return dot != std::string_view::npos && dot > 0 && IsDigits(name.substr(dot + 1));
}

std::size_t SweepFolder(const std::filesystem::path& folder, IClock::WallTime olderThan) {
    std::size_t removed = 0;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // The error-code forms do not throw: a folder that cannot be opened or a failed step ends the
    // loop, and the reason is looked at after it.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code fileError;
        // The name is tested first, so other files cost no further query. The second test keeps a
        // folder with a matching name.
        if (!DataStorage::IsTemporaryFileName(name) || !it->is_regular_file(fileError)) {
            continue;
        }
        const auto written = it->last_write_time(fileError);
        if (fileError) {
            continue;
        }
        // The file clock may count from another epoch and in other units, so the time is converted
        // before it is compared.
        const auto writtenAt = std::chrono::time_point_cast<IClock::WallTime::duration>(
            std::chrono::file_clock::to_sys(written));
        // A file written exactly at the cut-off stays.
        if (writtenAt >= olderThan) {
            continue;
        }
        // remove returns false without an error when the file is already gone; that is neither
        // counted nor logged.
        if (std::filesystem::remove(it->path(), fileError)) {
            ++removed;
        } else if (fileError) {
            Log::Warning("[DataStorage] Can't remove leftover {}: {}", it->path().string(), fileError.message());
        }
    }
    // A folder that does not exist has nothing to sweep, so it gives no warning.
    if (error && error != std::errc::no_such_file_or_directory) {
        Log::Warning("[DataStorage] Can't look for leftovers in {}: {}", folder.string(), error.message());
    }
    return removed;
}

std::filesystem::path Named(const std::filesystem::path& folder, std::string_view name,
                            std::string_view extension) {
    if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string>) {
        // The whole text first and the path made from it once: a level list asks for the
        // files of every level it shows for the first time.
        const std::string& base = folder.native();
        std::string file;
        // The extra 1 is for the separator, so the appends below need no second allocation.
        file.reserve(base.size() + 1 + name.size() + extension.size());
        file.append(base);
        // "d/Data" and "d/Data/" both give "d/Data/lv1.bytes" for the name "lv1". An empty folder
        // gets no separator, which would turn the name into an absolute path.
        if (!file.empty() && file.back() != std::filesystem::path::preferred_separator) {
            file.push_back(std::filesystem::path::preferred_separator);
        }
        file.append(name).append(extension);
        return std::filesystem::path(std::move(file));
    } else {
        std::string file;
        file.reserve(name.size() + extension.size());
        file.append(name).append(extension);
        return folder / file;
    }
}

}  // namespace

void DataStorage::Init() { Storage(); }

void DataStorage::SetDataDirectory(std::filesystem::path root) {
    // References handed out earlier by the accessors refer to the same storage, so once it is
    // filled they show the new paths after this.
    Current() = Compute(std::move(root));
}

const std::filesystem::path& DataStorage::DataDirectory() { return Storage().Root; }
const std::filesystem::path& DataStorage::SaveDirectory() { return Storage().Save; }
const std::filesystem::path& DataStorage::PreviewDirectory() { return Storage().Preview; }
const std::filesystem::path& DataStorage::ContentDirectory() { return Storage().Content; }
const std::filesystem::path& DataStorage::PlayerDataDirectory() { return Storage().PlayerData; }
const std::filesystem::path& DataStorage::BannerDirectory() { return Storage().Banner; }
const std::filesystem::path& DataStorage::ContentConfigPath() { return Storage().ContentConfig; }

std::filesystem::path DataStorage::RemoteConfigPath() {
    return Storage().Root / RemoteConfigFileName;
}

std::filesystem::path DataStorage::PlayerDataPath() {
    return Storage().PlayerData / PlayerDataFileName;
}

std::filesystem::path DataStorage::LevelProgressPath(std::string_view levelName) {
    return Named(Storage().Save, levelName, ProgressExtension);
}

std::string DataStorage::LevelProgressFile(std::string_view levelName) {
    const std::string& folder = Storage().Save.native();
    std::string file;
    file.reserve(folder.size() + 1 + levelName.size() + ProgressExtension.size());
    file.append(folder);
    if (!file.empty() && file.back() != std::filesystem::path::preferred_separator) {
        file.push_back(std::filesystem::path::preferred_separator);
    }
    file.append(levelName).append(ProgressExtension);
    return file;
}

namespace {

// `folder`/`name``extension` as text into `file`, whose memory is reused.
template <typename String>
void WriteNamed(const std::filesystem::path& folder, std::string_view name, std::string_view extension,
                String& file) {
    // The text is appended below, so without this a reused buffer would keep its old path in
    // front.
    file.clear();
    if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string>) {
        file.append(folder.native());
        if (!file.empty() && file.back() != std::filesystem::path::preferred_separator) {
            file.push_back(std::filesystem::path::preferred_separator);
        }
        file.append(name).append(extension);
    } else {
        file.append(Named(folder, name, extension).string());
    }
}

}  // namespace

void DataStorage::LevelContentFile(std::string_view levelName, std::string& file) {
    WriteNamed(Storage().Content, levelName, BundleExtension, file);
}

void DataStorage::LevelPreviewFile(std::string_view levelName, PooledString& file) {
    WriteNamed(Storage().Preview, levelName, PreviewExtension, file);
}

std::filesystem::path DataStorage::LevelPreviewPath(std::string_view levelName) {
    return Named(Storage().Preview, levelName, PreviewExtension);
}

std::filesystem::path DataStorage::LevelContentPath(std::string_view levelName) {
    return Named(Storage().Content, levelName, BundleExtension);
}

std::filesystem::path DataStorage::BannerPath(std::string_view tag) {
    return Named(Storage().Banner, tag, BannerExtension);
}

bool DataStorage::IsTemporaryFileName(std::string_view name) {
    return IsSaveTemporary(name) || IsDownloadTemporary(name);
}

std::size_t DataStorage::SweepTemporaryFiles() { return SweepTemporaryFiles(ProcessStart); }

std::size_t DataStorage::SweepTemporaryFiles(IClock::WallTime olderThan) {
    const StoragePaths& paths = Storage();
    std::size_t removed = 0;
    // Each folder is listed because SweepFolder does not descend into subfolders.
    for (const auto* folder : {&paths.Root, &paths.Save, &paths.Preview, &paths.Content, &paths.PlayerData,
                               &paths.Banner}) {
        removed += SweepFolder(*folder, olderThan);
    }
    if (removed > 0) {
        Log::Info("[DataStorage] Removed {} leftover temporary files", removed);
    }
    return removed;
}

bool DataStorage::CanWriteBeside(const std::filesystem::path& file) {
    std::error_code ec;
    // The result is not checked here: if the folder is missing, opening the probe fails and gives
    // the answer.
    std::filesystem::create_directories(file.parent_path(), ec);
    // Atomic, so that probes running at once on several threads get different names; the first is
    // ".write-probe.1.part".
    static std::atomic<std::uint64_t> probes{0};
    // Shaped like a download's temporary, but of a target of its own.
    const std::filesystem::path probe =
        file.parent_path() / (".write-probe." + std::to_string(++probes) + ".part");
    FILE* out = std::fopen(probe.c_str(), "wb");
    if (!out) {
        return false;
    }
    // fputc may only fill the buffer; the flush hands the byte to the system, where a full disk
    // shows.
    const bool isWritten = std::fputc('x', out) != EOF && std::fflush(out) == 0;
    // Kept apart from the write result so that the file is closed, and then removed, even after a
    // failed write.
    const bool isClosed = std::fclose(out) == 0;
    std::filesystem::remove(probe, ec);
    return isWritten && isClosed;
}

namespace {

std::mutex s_writeFailuresMutex;
std::set<std::filesystem::path> s_writeFailures;

}  // namespace

void DataStorage::NoteWriteFailure(const std::filesystem::path& file) {
    const std::lock_guard lock(s_writeFailuresMutex);
    // A set holds a path once, so several failures of one file are forgotten by a single take.
    // Paths are compared as written, so both calls must spell the file the same way.
    s_writeFailures.insert(file);
}

bool DataStorage::TakeWriteFailure(const std::filesystem::path& file) {
    const std::lock_guard lock(s_writeFailuresMutex);
    return s_writeFailures.erase(file) > 0;
}

}  // namespace orvia
