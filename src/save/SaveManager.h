#pragma once

#include "engine/core/BlockPool.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/io/BoundedJson.h"
#include "engine/io/Resources.h"
#include "save/BinaryRecord.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct SDL_Surface;

namespace orvia {

// Thrown (and stored in the task) when a saved file exists but cannot be used: an I/O error, a
// malformed JSON file, or a damaged record read with SaveManager::CorruptRecord::Fail. The message
// names the file and what was wrong.
class SaveFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one file service of the game: every saved file (records, JSON documents, images) is read
// and written here, so that two parts of the game can never write one file at the same time.
//
// Every asynchronous operation runs on a worker of the ThreadPool and returns a task; a
// main-thread caller that awaits it continues on the main thread. Operations on one path run one
// at a time, in the order they were started (a queue per path, so a later save can never be
// overtaken by an earlier one and leave stale data on disk); operations on different paths run in
// parallel. What is saved is copied when the operation starts, so the caller may change its
// value at once. Writes replace the file atomically (FileUtil::WriteFileAtomic): a crash leaves
// the old content or the new, never a mix.
//
// Record files are robust against damage: a record that is truncated, garbled, too large or of
// another type is logged with its file name, renamed to "<name>.corrupt" (replacing an older one)
// so that it can be looked at, and read as nothing, so that the caller goes on with its default.
// Failures that are not the file's fault (a folder that is missing, a disk that is full, a
// file that cannot be opened) fail only the task of that operation.
//
// The synchronous bodies (Save, Read) bypass the per-path queue; they are for code that owns the
// file outright (tools, a child process, start-up before anything else runs).
//
// Inside a coroutine, pass a named record, not a braced temporary: GCC 12 copies an aggregate
// temporary in a co_await expression bytewise, and the strings in it end up freed twice.
// A write that fails (a full disk, a folder the game may not write) fails its task as before, and
// is also kept: the latest bytes of each such file wait for RetryFailedWrites, and WriteFailed
// tells the game why, so that the player can be told once. A later write of the same file that
// succeeds makes the kept one moot.
//
// Callable from any thread; shutting down the ThreadPool cancels the operations still queued.
class SaveManager {
public:
    // Why a write failed, as far as the player is concerned.
    enum class WriteFailure {
        DiskFull,      // no space (or quota) left
        NoPermission,  // a read-only disk or a folder the game may not write
        Other,
    };

    static constexpr std::string_view CorruptSuffix = ".corrupt";
    // JSON documents (the catalogue) are larger than records but never this large.
    static constexpr std::size_t MaxJsonBytes = 64u * 1024u * 1024u;

    // A path given as its native text, for the files read hundreds of times a second while the
    // player flings a level list (a level's progress, its preview): the operation copies the text
    // into its own pooled block and runs on it, where a std::filesystem::path would take three
    // heap allocations per file. The text need only live until the call returns.
    struct NativePath {
        std::string_view Text;
    };

    enum class CorruptRecord {
        SetAside,  // log, rename to "<name>.corrupt", read as nothing
        Fail,      // log, leave the file where it is and fail with SaveFileError
    };

    // How many writes were started so far (queued or made at once), over every file. A reader
    // that remembers what it found in a file may trust it while this has not moved: a level list
    // asks again and again about the files of the levels it shows.
    static std::uint64_t WriteCount();

    // Serialises `source` as a binary record and replaces the file.
    template <BinaryRecordType T>
    static Task<> SaveAsync(std::filesystem::path path, T source) {
        NoteWrite();
        return RunExclusive<void>(std::move(path),
                                  [source = std::move(source)](const std::filesystem::path& file) { Save(file, source); });
    }

    // The record in the file; nothing when there is no file (or it was damaged, see above).
    template <BinaryRecordType T>
    static Task<std::optional<T>> ReadAsync(const std::filesystem::path& path,
                                            CorruptRecord onCorrupt = CorruptRecord::SetAside) {
        return RunExclusive<std::optional<T>>(path, [onCorrupt](const char* file) { return Read<T>(file, onCorrupt); });
    }
    template <BinaryRecordType T>
    static Task<std::optional<T>> ReadAsync(NativePath path, CorruptRecord onCorrupt = CorruptRecord::SetAside) {
        return RunExclusive<std::optional<T>>(path, [onCorrupt](const char* file) { return Read<T>(file, onCorrupt); });
    }

    // What a read saw of its file, so that the next read can tell whether it changed.
    struct FileStamp {
        bool Exists = false;
        std::uintmax_t Size = 0;
        std::int64_t ModifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    template <BinaryRecordType T>
    struct ReadOutcome {
        // The file was as `known` said: nothing was read.
        bool Unchanged = false;
        std::optional<T> Record;
        // The file as the read found it (a damaged record that was set aside is not there).
        FileStamp Stamp;
    };
    // ReadAsync, unless the file is still as `known` says (there or not, its size and its last
    // write): then nothing is read or decoded, for a reader that keeps what it read before (a
    // level's progress, initialised for every button a level list binds).
    template <BinaryRecordType T>
    static Task<ReadOutcome<T>> ReadIfChangedAsync(NativePath path, std::optional<FileStamp> known,
                                                   CorruptRecord onCorrupt = CorruptRecord::SetAside) {
        return RunExclusive<ReadOutcome<T>>(path, [onCorrupt, known](const char* file) {
            ReadOutcome<T> outcome;
            outcome.Stamp = StampOf(file);
            if (known && *known == outcome.Stamp) {
                outcome.Unchanged = true;
                return outcome;
            }
            outcome.Record = Read<T>(file, onCorrupt);
            if (!outcome.Record) {
                outcome.Stamp = StampOf(file);
            }
            return outcome;
        });
    }

    // Writes `source` as JSON text (through nlohmann's to_json: field names as keys) and replaces
    // the file.
    template <typename T>
    static Task<> SaveJson(std::filesystem::path path, T source) {
        NoteWrite();
        return RunExclusive<void>(std::move(path), [source = std::move(source)](const std::filesystem::path& file) {
            WriteBytes(file, ToJsonText(source));
        });
    }

    // Writes the text `produce()` returns and replaces the file. The text is made on the worker
    // when the file's turn comes, so a caller can put a large document's write in line (a later
    // read waits for it) without making the document on its own thread.
    template <typename F>
    static Task<> SaveText(std::filesystem::path path, F produce) {
        return RunExclusive<void>(std::move(path), [produce = std::move(produce)](const std::filesystem::path& file) {
            WriteBytes(file, produce());
        });
    }

    // The parsed document; nothing when there is no file. A file that is not JSON, or does not
    // convert to T, fails the task with SaveFileError naming the file.
    template <typename T>
    static Task<std::optional<T>> ReadJson(std::filesystem::path path) {
        return RunExclusive<std::optional<T>>(std::move(path), [](const std::filesystem::path& file) -> std::optional<T> {
            auto text = ReadFileBytes(file, MaxJsonBytes);
            if (!text) {
                return std::nullopt;
            }
            return FromJsonText<T>(file, *text);
        });
    }

    // Decodes an image file (PNG, JPEG) into an RGBA32 surface on a worker; the caller makes the
    // texture from it on the main thread (Texture::FromSurface). Nothing when the file is missing;
    // nothing, with the decoder's error in the log, when it is not an image. Never fails.
    static Task<SurfacePtr> LoadTexture(const std::filesystem::path& path);
    // The same; a token found cancelled on the worker gives nothing without reading the file (a
    // level list's button rebound before its preview's turn came).
    static Task<SurfacePtr> LoadTexture(NativePath path, CancellationToken token = {});

    // Encodes a copy of the surface (taken now, so the caller keeps its own) as PNG and replaces the
    // file with it.
    static Task<> SavePng(std::filesystem::path path, SDL_Surface* surface);

    // Raised on the main thread after every failed write, with its reason.
    static Event<WriteFailure>& WriteFailed();
    // Writes each kept failed file again (on the workers, behind anything queued for it); the ones
    // that fail again stay kept. True when there was anything to retry.
    static bool RetryFailedWrites();
    static bool HasFailedWrites();
    // Drops every kept failed write (a new session, or a test, starts clean).
    static void ForgetFailedWrites();
    static WriteFailure ClassifyWriteError(const std::error_code& error);

    // The synchronous body of SaveAsync; throws SaveFileError when the file cannot be written.
    template <BinaryRecordType T>
    static void Save(const std::filesystem::path& path, const T& source) {
        WriteBytes(path, BinaryRecord::Encode(source));
    }

    // The synchronous body of ReadAsync; throws SaveFileError when the file exists but cannot be read
    // (and for a damaged record with CorruptRecord::Fail).
    template <BinaryRecordType T>
    static std::optional<T> Read(const std::filesystem::path& path, CorruptRecord onCorrupt = CorruptRecord::SetAside) {
        if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string>) {
            return Read<T>(path.c_str(), onCorrupt);
        } else {
            const std::string text = path.string();
            return Read<T>(text.c_str(), onCorrupt);
        }
    }
    // The same for a path given as native text.
    template <BinaryRecordType T>
    static std::optional<T> Read(const char* path, CorruptRecord onCorrupt = CorruptRecord::SetAside) {
        std::string problem;
        auto bytes = ReadRecordBytes(path, problem);
        if (!bytes) {
            if (!problem.empty()) {
                HandleCorrupt(path, RecordTypeName<T>(), problem, onCorrupt);
            }
            return std::nullopt;
        }
        auto record = BinaryRecord::Decode<T>(
            std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), problem);
        if (!record) {
            HandleCorrupt(path, RecordTypeName<T>(), problem, onCorrupt);
        }
        return record;
    }

private:
    // One queued operation on a file. Jobs live in pooled blocks: level lists read a progress
    // file and a preview for every level they show, hundreds a second while the player flings.
    class Job {
    public:
        Job() = default;
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        virtual ~Job() = default;

        // The path's native text, NUL-terminated.
        const PooledString& Path() const { return _path; }
        virtual void Run() = 0;
        // Tells the waiter that the job was dropped unrun (the pool shut down).
        virtual void Abandon() noexcept = 0;

        static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Deallocate(block, size); }

    protected:
        explicit Job(std::string_view path) : _path(path) {}

    private:
        PooledString _path;
    };
    using JobPtr = std::unique_ptr<Job>;

    // `body(path)`'s result or exception becomes the task's.
    template <typename R, typename F>
    class ExclusiveJob final : public Job {
    public:
        ExclusiveJob(std::string_view path, F body) : Job(path), _body(std::move(body)) {}

        orvia::Task<R> Task() const { return _source.Task(); }

        void Run() override {
            try {
                if constexpr (std::is_void_v<R>) {
                    Call();
                    _source.TrySetResult();
                } else {
                    _source.TrySetResult(Call());
                }
            } catch (...) {
                _source.TrySetException(std::current_exception());
            }
        }

        void Abandon() noexcept override {
            try {
                _source.TrySetCanceled();
            } catch (...) {
                Log::Exception(std::current_exception());
            }
        }

    private:
        // A body that takes a std::filesystem::path gets one made here, on the worker; the
        // frequent reads take the text as it is.
        decltype(auto) Call() {
            if constexpr (std::is_invocable_v<F&, const std::filesystem::path&>) {
                const std::filesystem::path path(Path().c_str());
                return _body(path);
            } else {
                return _body(Path().c_str());
            }
        }

        TaskCompletionSource<R> _source;
        F _body;
    };

    // Runs `body(path)` on a worker once every earlier operation on the same path has finished;
    // its result or exception becomes the task's.
    template <typename R, typename F>
    static Task<R> RunExclusive(const std::filesystem::path& path, F body) {
        if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string>) {
            return RunExclusive<R>(NativePath{path.native()}, std::move(body));
        } else {
            const std::string text = path.string();
            return RunExclusive<R>(NativePath{text}, std::move(body));
        }
    }
    template <typename R, typename F>
    static Task<R> RunExclusive(NativePath path, F body) {
        auto job = std::make_unique<ExclusiveJob<R, F>>(path.Text, std::move(body));
        Task<R> task = job->Task();
        Enqueue(std::move(job));
        return task;
    }

    template <typename T>
    static std::string_view RecordTypeName() {
        if constexpr (requires { std::string_view(T::TypeName); }) {
            return T::TypeName;
        } else {
            return "record";
        }
    }

    template <typename T>
    static std::string ToJsonText(const T& source) {
        if constexpr (std::is_same_v<T, nlohmann::ordered_json> || std::is_same_v<T, nlohmann::json>) {
            return source.dump();
        } else {
            const nlohmann::json document = source;
            return document.dump();
        }
    }

    template <typename T>
    static T FromJsonText(const std::filesystem::path& path, const std::string& text) {
        using Document = std::conditional_t<std::is_same_v<T, nlohmann::ordered_json>, nlohmann::ordered_json,
                                            nlohmann::json>;
        std::string reason;
        std::optional<Document> parsed = BoundedJson::ParseText<Document>(text, reason);
        if (!parsed) {
            throw SaveFileError("JSON file " + path.string() + " is malformed: " + reason);
        }
        Document document = std::move(*parsed);
        if constexpr (std::is_same_v<T, Document>) {
            return document;
        } else {
            try {
                return document.template get<T>();
            } catch (const nlohmann::json::exception& error) {
                throw SaveFileError("JSON file " + path.string() + " has unexpected content: " + error.what());
            }
        }
    }

    static Task<> Fail(std::string message);
    static void NoteWrite() noexcept;
    static FileStamp StampOf(const char* path);
    class PathQueues;
    friend class PathQueues;
    static void Enqueue(JobPtr job);

    static void WriteBytes(const std::filesystem::path& path, std::string_view bytes);
    // The whole file; nothing when it does not exist. Throws SaveFileError when it cannot be read or
    // is larger than `maxBytes`.
    static std::optional<std::string> ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes);
    // The same for a record: nothing when the file does not exist, or nothing with `problem` set
    // when it is too large to be one.
    static std::optional<std::string> ReadRecordBytes(const char* path, std::string& problem);
    static void HandleCorrupt(const std::filesystem::path& path, std::string_view typeName,
                              const std::string& problem, CorruptRecord onCorrupt);
};

}  // namespace orvia
