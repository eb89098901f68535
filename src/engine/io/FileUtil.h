#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>

namespace orvia {

// The few file operations every saving subsystem shares: replacing a file so that a crash leaves
// either the old or the new content (never a truncated mix), reading a whole file, and checking
// names that arrive from outside (the catalogue, bundles) before they become file names.
// Stateless; callable from any thread. Two writers racing on the same path both succeed and the
// last rename wins; callers that care serialise their writes per path.
class FileUtil {
public:
    // Writes the bytes to a temporary file in the same folder, flushes them to the disk and renames
    // the temporary over `path`. The folder must exist. Returns false, with an error in the log and
    // the old file untouched, when any step fails.
    static bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);
    // The same, with the system's reason for a failure in `error` (cleared on success), so that a
    // caller can tell a full disk from a folder it may not write.
    static bool WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::error_code& error);

    // The whole file, or nothing when it does not exist or cannot be read (the latter is logged;
    // a missing file is an ordinary outcome and is not).
    static std::optional<std::string> ReadFile(const std::filesystem::path& path);
    // The same into `bytes`, whose memory is reused: false (with the reason in the log, and
    // nothing for a missing file) when it could not be read.
    static bool ReadFile(const std::filesystem::path& path, std::string& bytes);

    // What the file system says about a file.
    struct FileInfo {
        bool Exists = false;
        bool IsRegular = false;
        std::uintmax_t Size = 0;
        // The last write, in nanoseconds of the file system's clock.
        std::int64_t ModifiedNs = 0;
    };
    // The files a level list reads for every level it shows (progress, previews) are named by
    // their native text (NUL-terminated): these take it as it is, where a std::filesystem::path
    // would be three heap allocations per file. Another failure than "no such file" is in `error`
    // (the file then counts as existing, so that nobody takes it for absent and writes over it).
    static FileInfo Inspect(const char* path, std::error_code& error);
    static bool Exists(const char* path);
    // ReadFile for a path given as native text.
    static bool ReadFile(const char* path, std::string& bytes);

    // True for a single plain file name that stays inside whatever folder it is joined to: not empty,
    // not "." or "..", no separators ('/', '\\'), no drive letters or stream names (':'), no NUL or
    // other control characters, at most 255 bytes.
    static bool IsSafeFileName(std::string_view name);

    // True for a relative path of safe file names joined by '/' ("UI/Pool"): no empty component,
    // no leading '/', no "." or ".." component, nothing IsSafeFileName refuses.
    static bool IsSafeRelativePath(std::string_view path);
};

}  // namespace orvia
