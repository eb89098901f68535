/*
 * Reads whole files into memory, replaces files in one step and checks names meant for use in
 * paths. A write goes to a uniquely named temporary beside the target, is flushed to disk and then
 * renamed over it, so a failure before the rename leaves the old contents in place. A read looks
 * at the path first: a missing file fails without a log line, other failures are logged. Both
 * kinds of path end in the same chunked read loop.
 */
#include "engine/io/FileUtil.h"

#include "engine/core/Log.h"

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orvia {

namespace {

// Counted in bytes, not characters: 128 two-byte UTF-8 letters make 256 bytes and are already too
// long.
constexpr std::size_t MaxFileNameBytes = 255;

std::string ErrnoText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Reads the rest of `file` into `bytes` and closes it.
bool ReadOpened(std::FILE* file, std::string_view name, std::string& bytes) {
    // Whatever the caller's string held is dropped here, so a failure before this point leaves it
    // unchanged.
    bytes.clear();
    bool failed = false;
    char chunk[16384];
    for (;;) {
        const std::size_t read = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, read);
        // A short count means the end or an error, and ferror tells which. A file of 20000 bytes
        // gives 16384 and then 3616; one of exactly 16384 gives a full chunk and then 0.
        if (read < sizeof chunk) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    // Closed before the result is judged, so both outcomes release it. After a failure the string
    // still holds the part that was read.
    std::fclose(file);
    if (failed) {
        Log::Error("[FileUtil] Can't read {}", name);
        return false;
    }
    return true;
}

// A name no other writer (thread or process) picks at the same moment, so two saves of the same
// file never write into one temporary.
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) {
    // The process id keeps processes apart; the atomic counter does the same for threads within
    // one.
    static std::atomic<unsigned> counter{0};
#if defined(_WIN32)
    const long process = _getpid();
#else
    const long process = static_cast<long>(::getpid());
#endif
    std::string name = path.filename().string();
    name += ".tmp-" + std::to_string(process) + "-" + std::to_string(++counter);
    // Stays in the target's own folder because a rename can't replace a file across file systems.
    // For save.dat in process 812 the first name is save.dat.tmp-812-1.
    return path.parent_path() / name;
}

// Two steps: fflush hands the C buffer to the system, then the sync pushes the system's cache to
// the disk. Syncing alone would miss bytes still in the buffer.
bool FlushToDisk(std::FILE* file) {
    if (std::fflush(file) != 0) {
        return false;
    }
#if defined(_WIN32)
    return _commit(_fileno(file)) == 0;
#else
    return ::fsync(::fileno(file)) == 0;
#endif
}

// Makes the rename itself durable. Best effort: some file systems refuse to sync a folder.
void FlushFolder(const std::filesystem::path& folder) {
#if !defined(_WIN32)
    // A bare file name has an empty parent path, which stands for the current folder.
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    (void)folder;
#endif
}

}  // namespace

bool FileUtil::WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    return WriteFileAtomic(path, bytes, error);
}

bool FileUtil::WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
    error.clear();
    const std::filesystem::path temporary = TemporaryPathFor(path);
    std::FILE* file = std::fopen(temporary.string().c_str(), "wb");
    if (!file) {
        error = std::error_code(errno, std::generic_category());
        Log::Error("[FileUtil] Can't write {}: no temporary file ({})", path.string(), error.message());
        return false;
    }
    // Cleared so that a code left by some earlier call isn't reported as the reason for this
    // write's failure.
    errno = 0;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = ok && FlushToDisk(file);
    // Saved before fclose, which may overwrite errno. The first failure's code wins over a later
    // one from the close.
    int writeError = errno;
    if (std::fclose(file) != 0) {
        // A full disk often shows only when the buffered rest is written at the close.
        if (ok || writeError == 0) {
            writeError = errno;
        }
        ok = false;
    }
    std::error_code removeError;
    if (!ok) {
        // A failed write need not set errno; EIO then keeps the caller from getting an error code
        // that reads as success.
        error = std::error_code(writeError != 0 ? writeError : EIO, std::generic_category());
        Log::Error("[FileUtil] Can't write {}: {}", path.string(), error.message());
        std::filesystem::remove(temporary, removeError);
        return false;
    }
    std::error_code renameError;
    // Must come after the flush and the close: otherwise a power loss could leave the final name
    // on incomplete data.
    std::filesystem::rename(temporary, path, renameError);
    if (renameError) {
        error = renameError;
        Log::Error("[FileUtil] Can't replace {}: {}", path.string(), renameError.message());
        std::filesystem::remove(temporary, removeError);
        return false;
    }
    // The new contents are already in place, so the result is true whether or not the folder sync
    // works.
    FlushFolder(path.parent_path());
    return true;
}

std::optional<std::string> FileUtil::ReadFile(const std::filesystem::path& path) {
    std::string bytes;
    if (!ReadFile(path, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

bool FileUtil::ReadFile(const std::filesystem::path& path, std::string& bytes) {
#if defined(_WIN32)
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        Log::Error("[FileUtil] Can't read {}: not a regular file", path.string());
        return false;
    }
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        Log::Error("[FileUtil] Can't open {}: {}", path.string(), ErrnoText(errno));
        return false;
    }
    return ReadOpened(file, path.string(), bytes);
#else
    return ReadFile(path.c_str(), bytes);
#endif
}

// A missing file is not an error: it returns with Exists unset and the error clear. When the
// lookup itself fails, Exists is set along with the error, so an unreadable path isn't mistaken
// for an absent one.
FileUtil::FileInfo FileUtil::Inspect(const char* path, std::error_code& error) {
    error.clear();
    FileInfo info;
#if defined(_WIN32)
    const std::filesystem::path file(path);
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        error.clear();
        return info;
    }
    info.Exists = true;
    info.IsRegular = std::filesystem::is_regular_file(status);
    if (info.IsRegular) {
        std::error_code sizeError;
        info.Size = std::filesystem::file_size(file, sizeError);
    }
    std::error_code timeError;
    info.ModifiedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::filesystem::last_write_time(file, timeError).time_since_epoch())
                          .count();
#else
    struct stat status {};
    if (::stat(path, &status) != 0) {
        // ENOTDIR means that a parent in the path is a plain file, so nothing can exist below it.
        if (errno != ENOENT && errno != ENOTDIR) {
            error = std::error_code(errno, std::generic_category());
            info.Exists = true;
        }
        return info;
    }
    info.Exists = true;
    info.IsRegular = S_ISREG(status.st_mode);
    info.Size = info.IsRegular ? static_cast<std::uintmax_t>(status.st_size) : 0;
    // Widened before multiplying so the product is computed in 64 bits; 2 s and 5 ns give
    // 2000000005.
    info.ModifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
#endif
    return info;
}

// Also true when the path can't be examined, for example for lack of permission.
bool FileUtil::Exists(const char* path) {
    std::error_code error;
    return Inspect(path, error).Exists;
}

bool FileUtil::ReadFile(const char* path, std::string& bytes) {
    std::error_code error;
    const FileInfo info = Inspect(path, error);
    if (!info.Exists) {
        return false;
    }
    if (!info.IsRegular) {
        if (error) {
            Log::Error("[FileUtil] Can't read {}: {}", path, error.message());
        } else {
            Log::Error("[FileUtil] Can't read {}: not a regular file", path);
        }
        return false;
    }
    // C streams: they read into the caller's buffer, where a stream object would allocate its own.
#if defined(_WIN32)
    std::FILE* file = _wfopen(std::filesystem::path(path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path, "rb");
#endif
    if (!file) {
        Log::Error("[FileUtil] Can't open {}: {}", path, ErrnoText(errno));
        return false;
    }
    return ReadOpened(file, path, bytes);
}

bool FileUtil::IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.size() > MaxFileNameBytes) {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned because char may be signed, and UTF-8 bytes from 0x80 up would then
        // count as control characters. Both slashes and the colon are refused on every platform.
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

// Each part between slashes must pass IsSafeFileName. Empty parts fail, which rules out a leading,
// doubled or trailing slash: a/b.txt passes, while /a, a//b, a/ and a/../b don't.
bool FileUtil::IsSafeRelativePath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        const std::string_view component =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!IsSafeFileName(component)) {
            return false;
        }
        if (slash == std::string_view::npos) {
            return true;
        }
        start = slash + 1;
    }
}

}  // namespace orvia
