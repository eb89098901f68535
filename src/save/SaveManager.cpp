#include "save/SaveManager.h"

#include "engine/io/FileUtil.h"
#include "engine/core/Log.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <unordered_map>

namespace orvia {

namespace {

// One queued operation: what to do, and what to tell its waiter when the pool drops it unrun.
struct Job {
    std::function<void()> run;
    std::function<void()> abandon;
};

// The per-path queues. A path with an entry has an operation on a worker (or on its way to
// one); the entry's list holds the ones that wait behind it. Workers never block on a path: an
// operation is only posted once the one before it on that path has finished.
class PathQueues {
public:
    void Enqueue(std::string key, Job job) {
        {
            std::lock_guard lock(_mutex);
            auto [entry, isNew] = _busy.try_emplace(key);
            if (!isNew) {
                entry->second.push_back(std::move(job));
                return;
            }
        }
        Start(std::move(key), std::move(job));
    }

private:
    // Holds a posted job. If the pool drops it unrun (shutdown), the destructor cancels it and
    // everything queued behind it on the same path, so that no waiter hangs and the path is free
    // for the next session.
    class Runner {
    public:
        Runner(PathQueues& owner, std::string key, Job job)
            : _owner(owner), _key(std::move(key)), _job(std::move(job)) {}
        Runner(const Runner&) = delete;
        Runner& operator=(const Runner&) = delete;
        ~Runner() {
            if (!_ran) {
                _owner.Abandon(_key, _job);
            }
        }

        void Run() {
            _ran = true;
            _job.run();
            _owner.Finish(_key);
        }

    private:
        PathQueues& _owner;
        std::string _key;
        Job _job;
        bool _ran = false;
    };

    void Start(std::string key, Job job) {
        auto runner = std::make_shared<Runner>(*this, std::move(key), std::move(job));
        ThreadPool::Post([runner] { runner->Run(); });
    }

    void Finish(const std::string& key) {
        Job next;
        {
            std::lock_guard lock(_mutex);
            auto entry = _busy.find(key);
            if (entry == _busy.end()) {
                return;
            }
            if (entry->second.empty()) {
                _busy.erase(entry);
                return;
            }
            next = std::move(entry->second.front());
            entry->second.pop_front();
        }
        // Posted rather than run here, so that a busy file does not keep a worker from the others.
        Start(key, std::move(next));
    }

    void Abandon(const std::string& key, Job& job) {
        std::deque<Job> waiting;
        {
            std::lock_guard lock(_mutex);
            auto entry = _busy.find(key);
            if (entry != _busy.end()) {
                waiting = std::move(entry->second);
                _busy.erase(entry);
            }
        }
        job.abandon();
        for (auto& queued : waiting) {
            queued.abandon();
        }
    }

    std::mutex _mutex;
    std::unordered_map<std::string, std::deque<Job>> _busy;
};

PathQueues& Queues() {
    static PathQueues queues;
    return queues;
}

// Two spellings of one file ("Data/../Data/a.bytes", a relative path) share one queue.
std::string KeyOf(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal().string();
}

// An SDL stream that appends to a string, so that a PNG can be encoded in memory and then written
// in one atomic replace.
struct MemoryStream {
    std::string bytes;
    std::size_t position = 0;
};

Sint64 SDLCALL StreamSize(SDL_RWops* context) {
    return static_cast<Sint64>(static_cast<MemoryStream*>(context->hidden.unknown.data1)->bytes.size());
}

Sint64 SDLCALL StreamSeek(SDL_RWops* context, Sint64 offset, int whence) {
    auto* stream = static_cast<MemoryStream*>(context->hidden.unknown.data1);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = static_cast<Sint64>(stream->position);
    } else if (whence == RW_SEEK_END) {
        base = static_cast<Sint64>(stream->bytes.size());
    }
    const Sint64 target = base + offset;
    if (target < 0) {
        return SDL_SetError("seek before the start of a memory stream");
    }
    stream->position = static_cast<std::size_t>(target);
    return target;
}

size_t SDLCALL StreamRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL StreamWrite(SDL_RWops* context, const void* data, size_t size, size_t count) {
    auto* stream = static_cast<MemoryStream*>(context->hidden.unknown.data1);
    const std::size_t length = size * count;
    if (stream->bytes.size() < stream->position + length) {
        stream->bytes.resize(stream->position + length);
    }
    std::memcpy(stream->bytes.data() + stream->position, data, length);
    stream->position += length;
    return count;
}

int SDLCALL StreamClose(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

std::string EncodePng(SDL_Surface* surface, const std::filesystem::path& path) {
    MemoryStream stream;
    SDL_RWops* output = SDL_AllocRW();
    if (!output) {
        throw SaveFileError("Can't encode " + path.string() + ": " + SDL_GetError());
    }
    output->type = SDL_RWOPS_UNKNOWN;
    output->hidden.unknown.data1 = &stream;
    output->size = StreamSize;
    output->seek = StreamSeek;
    output->read = StreamRead;
    output->write = StreamWrite;
    output->close = StreamClose;
    if (IMG_SavePNG_RW(surface, output, 1) != 0) {
        throw SaveFileError("Can't encode " + path.string() + " as PNG: " + IMG_GetError());
    }
    return std::move(stream.bytes);
}

}  // namespace

void SaveManager::Enqueue(const std::filesystem::path& path, std::function<void()> run,
                          std::function<void()> abandon) {
    Queues().Enqueue(KeyOf(path), Job{std::move(run), std::move(abandon)});
}

namespace {

// The latest bytes of every file whose last write failed, by queue key.
struct FailedWrites {
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<std::filesystem::path, std::string>> files;
};

FailedWrites& Failed() {
    static FailedWrites failed;
    return failed;
}

}  // namespace

Event<SaveManager::WriteFailure>& SaveManager::WriteFailed() {
    static Event<WriteFailure> event;
    return event;
}

SaveManager::WriteFailure SaveManager::ClassifyWriteError(const std::error_code& error) {
    if (error == std::errc::no_space_on_device
#ifdef EDQUOT
        || error.value() == EDQUOT
#endif
        || error == std::errc::file_too_large) {
        return WriteFailure::DiskFull;
    }
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system) {
        return WriteFailure::NoPermission;
    }
    return WriteFailure::Other;
}

void SaveManager::WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::error_code error;
    const std::string key = KeyOf(path);
    if (FileUtil::WriteFileAtomic(path, bytes, error)) {
        FailedWrites& failed = Failed();
        std::lock_guard lock(failed.mutex);
        failed.files.erase(key);
        return;
    }
    {
        FailedWrites& failed = Failed();
        std::lock_guard lock(failed.mutex);
        failed.files.insert_or_assign(key, std::make_pair(path, std::string(bytes)));
    }
    const WriteFailure reason = ClassifyWriteError(error);
    MainThreadHelper::Run([reason] { WriteFailed().Invoke(reason); });
    // FileUtil has logged the system's reason.
    throw SaveFileError("Can't save " + path.string() + ": " + error.message());
}

void SaveManager::ForgetFailedWrites() {
    FailedWrites& failed = Failed();
    std::lock_guard lock(failed.mutex);
    failed.files.clear();
}

bool SaveManager::HasFailedWrites() {
    FailedWrites& failed = Failed();
    std::lock_guard lock(failed.mutex);
    return !failed.files.empty();
}

bool SaveManager::RetryFailedWrites() {
    std::vector<std::filesystem::path> paths;
    {
        FailedWrites& failed = Failed();
        std::lock_guard lock(failed.mutex);
        for (const auto& [key, file] : failed.files) {
            paths.push_back(file.first);
        }
    }
    for (const std::filesystem::path& path : paths) {
        // The bytes are taken when the retry runs: a newer write queued before it has then
        // either succeeded (and nothing is left to retry) or left its own newer bytes.
        Enqueue(
            path,
            [path] {
                std::optional<std::string> bytes;
                {
                    FailedWrites& failed = Failed();
                    std::lock_guard lock(failed.mutex);
                    const auto found = failed.files.find(KeyOf(path));
                    if (found != failed.files.end()) {
                        bytes = found->second.second;
                    }
                }
                if (!bytes) {
                    return;
                }
                try {
                    WriteBytes(path, *bytes);
                    Log::Info("[SaveManager] {} saved on a retry", path.string());
                } catch (const SaveFileError&) {
                    // Still kept; FileUtil has logged the reason.
                }
            },
            [] {});
    }
    return !paths.empty();
}

std::optional<std::string> SaveManager::ReadFileBytes(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    if (error) {
        throw SaveFileError("Can't read " + path.string() + ": " + error.message());
    }
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size > maxBytes) {
        throw SaveFileError("Can't read " + path.string() + ": " + std::to_string(size) + " bytes is too large");
    }
    auto bytes = FileUtil::ReadFile(path);
    if (!bytes) {
        throw SaveFileError("Can't read " + path.string());
    }
    return bytes;
}

std::optional<std::string> SaveManager::ReadRecordBytes(const std::filesystem::path& path, std::string& problem) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    if (error) {
        throw SaveFileError("Can't read " + path.string() + ": " + error.message());
    }
    if (std::filesystem::is_regular_file(status)) {
        const auto size = std::filesystem::file_size(path, error);
        if (!error && size > BinaryRecord::MaxRecordBytes) {
            // Not read at all: a length we did not write is not trusted with memory.
            problem = "file of " + std::to_string(size) + " bytes is too large for a record";
            return std::nullopt;
        }
    }
    auto bytes = FileUtil::ReadFile(path);
    if (!bytes) {
        throw SaveFileError("Can't read " + path.string());
    }
    return bytes;
}

void SaveManager::HandleCorrupt(const std::filesystem::path& path, std::string_view typeName,
                                const std::string& problem, CorruptRecord onCorrupt) {
    if (onCorrupt == CorruptRecord::Fail) {
        Log::Error("[SaveManager] {} is not a readable {}: {}", path.string(), typeName, problem);
        throw SaveFileError("Record file " + path.string() + " is damaged: " + problem);
    }
    std::filesystem::path aside = path;
    aside += CorruptSuffix;
    std::error_code error;
    std::filesystem::rename(path, aside, error);
    if (error) {
        Log::Error("[SaveManager] {} is not a readable {}: {}; it could not be set aside ({}), the default is used",
                   path.string(), typeName, problem, error.message());
        return;
    }
    Log::Error("[SaveManager] {} is not a readable {}: {}; kept as {}, the default is used", path.string(),
               typeName, problem, aside.filename().string());
}

Task<> SaveManager::Fail(std::string message) {
    // A coroutine, so that the failure is stored while the caller holds the task and counts as
    // observed once the caller looks at it.
    throw SaveFileError(message);
    co_return;
}

Task<SurfacePtr> SaveManager::LoadTexture(std::filesystem::path path) {
    return RunExclusive<SurfacePtr>(path, [path]() -> SurfacePtr {
        std::error_code error;
        if (!std::filesystem::exists(path, error)) {
            return nullptr;
        }
        try {
            return Resources::DecodeImage(path);
        } catch (const std::exception& failure) {
            Log::Error("[SaveManager] Can't load image {}: {}", path.string(), failure.what());
            return nullptr;
        }
    });
}

Task<> SaveManager::SavePng(std::filesystem::path path, SDL_Surface* surface) {
    if (!surface) {
        return Fail("No image to save as " + path.string());
    }
    // The copy is taken here, on the caller's thread, so the caller may change or free its surface
    // as soon as this returns. Shared, because queued work must be copyable.
    std::shared_ptr<SDL_Surface> copy(SDL_DuplicateSurface(surface), SDL_FreeSurface);
    if (!copy) {
        return Fail("Can't copy the image for " + path.string() + ": " + SDL_GetError());
    }
    return RunExclusive<void>(path, [path, copy] { WriteBytes(path, EncodePng(copy.get(), path)); });
}

}  // namespace orvia
