#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct zip;

namespace orvia {

// One named entry to put into a bundle: a relative entry name and its bytes.
struct BundleEntry {
    std::string Name;
    std::vector<std::uint8_t> Data;
};

// A level bundle on disk: a zip archive holding "Bundle.asset" and the images its sprites cut
// from. The archive is opened from a file and read entry by entry into memory; nothing is ever
// extracted to disk, and entry names are treated as untrusted (a name that could reach outside
// a folder is refused). The owner (the level's content while the level is open, or a tool) keeps
// the object; every method locks, so a worker may read entries while another thread lists them,
// but opening and reading block and belong on a worker thread, never on the main loop.
class BundleArchive {
public:
    // The name of the level-data document inside every bundle.
    static constexpr std::string_view AssetEntryName = "Bundle.asset";
    // The largest entry a reader takes into memory unless it asks for another limit.
    static constexpr std::size_t DefaultEntryLimit = 64u * 1024u * 1024u;

    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;
    ~BundleArchive();

    // Opens the archive at `path`; on failure returns nullptr and says why in `error`.
    static std::unique_ptr<BundleArchive> Open(const std::filesystem::path& path, std::string& error);
    // Opens an archive held in memory (a bundle that could not be cached); `name` stands for its
    // path in logs. The archive keeps the bytes.
    static std::unique_ptr<BundleArchive> OpenBytes(std::string bytes, std::filesystem::path name, std::string& error);

    // Writes a new archive holding exactly `entries` (replacing any file at `path`). The file is
    // written next to its destination and renamed into place, so a reader never sees half an
    // archive. Entry modification times are fixed, so the same entries give the same bytes.
    static bool Write(const std::filesystem::path& path, const std::vector<BundleEntry>& entries,
                      std::string& error);

    // A name is safe when it is a relative path of plain segments ("images/atlas0.png"): not
    // empty, no leading "/", no "\\", ":", NUL or control characters, no "." or ".." or empty
    // segment. Only safe names are read or written.
    static bool IsSafeEntryName(std::string_view name);

    const std::filesystem::path& Path() const { return _path; }

    // Every entry name in archive order, safe or not (a validator wants to report the unsafe ones).
    const std::vector<std::string>& EntryNames() const { return _entryNames; }
    bool HasEntry(std::string_view name) const;

    // Reads one entry into `data`. Fails (false, with the reason in `error`) when the name is
    // unsafe or absent, when the entry is larger than `maxBytes` (checked against the recorded
    // size and again while reading, since the recorded size is not trusted), or on a read error.
    bool ReadEntry(std::string_view name, std::vector<std::uint8_t>& data, std::string& error,
                   std::size_t maxBytes = DefaultEntryLimit) const;

private:
    BundleArchive(std::filesystem::path path, zip* archive);

    std::filesystem::path _path;
    // The bytes of an archive opened from memory; libzip reads them until the archive goes.
    std::shared_ptr<const std::string> _bytes;
    zip* _archive = nullptr;
    std::vector<std::string> _entryNames;
    mutable std::mutex _mutex;
};

}  // namespace orvia
