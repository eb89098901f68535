#include "save/SaveManager.h"

#include "engine/io/FileUtil.h"
#include "engine/core/Log.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

namespace orvia {

namespace {

// The queue key of a path: its absolute, lexically normal spelling. The paths the game makes from
// its folders are spelt so already, and are their own key; others are made into `storage`.
std::string_view KeyOf(std::string_view text, std::string& storage) {
    if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string> &&
                  std::filesystem::path::preferred_separator == '/') {
        const auto ends = [&](std::string_view tail) {
            return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
        };
        if (text.starts_with('/') && text.find("//") == std::string_view::npos &&
            text.find("/./") == std::string_view::npos && text.find("/../") == std::string_view::npos &&
            !ends("/.") && !ends("/..")) {
            return text;
        }
    }
    const std::filesystem::path path(text);
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    storage = (error ? path : absolute).lexically_normal().string();
    return storage;
}

std::string KeyOf(const std::filesystem::path& path) {
    const std::string text = path.string();
    std::string storage;
    return std::string(KeyOf(text, storage));
}

}  // namespace

// The per-path queues. A path with a busy slot has an operation on a worker (or on its way to
// one); the slot's list holds the ones that wait behind it. Workers never block on a path: an
// operation is only posted once the one before it on that path has finished. Slots are kept
// and reused, so that a steady stream of operations allocates nothing here.
class SaveManager::PathQueues {
public:
    void Enqueue(JobPtr job) {
        std::string storage;
        const std::string_view key = KeyOf(std::string_view(job->Path()), storage);
        Slot* start = nullptr;
        {
            std::lock_guard lock(_mutex);
            for (const auto& slot : _slots) {
                if (slot->busy && slot->key == key) {
                    slot->waiting.push_back(std::move(job));
                    return;
                }
                if (!slot->busy && !start) {
                    start = slot.get();
                }
            }
            if (!start) {
                start = _slots.emplace_back(std::make_unique<Slot>(*this)).get();
            }
            start->key.assign(key);
            start->busy = true;
            start->running = std::move(job);
        }
        ThreadPool::Post(*start);
    }

private:
    // One busy path: the operation posted to the pool and the ones queued behind it. If the pool
    // drops the posted one unrun (shutdown), it and everything queued behind it are abandoned,
    // so that no waiter hangs and the path is free for the next session.
    struct Slot final : ThreadPool::Work {
        explicit Slot(PathQueues& owner) : owner(owner) {}

        void Run() override { owner.RunSlot(*this); }
        void Drop() noexcept override { owner.AbandonSlot(*this); }

        PathQueues& owner;
        std::string key;
        std::deque<JobPtr> waiting;
        // Set while the slot is posted; only the worker that runs it touches it then.
        JobPtr running;
        bool busy = false;
    };

    void RunSlot(Slot& slot) {
        JobPtr job = std::move(slot.running);
        job->Run();
        job.reset();
        {
            std::lock_guard lock(_mutex);
            if (slot.waiting.empty()) {
                slot.busy = false;
                return;
            }
            slot.running = std::move(slot.waiting.front());
            slot.waiting.pop_front();
        }
        // Posted rather than run here, so that a busy file does not keep a worker from the others.
        ThreadPool::Post(slot);
    }

    void AbandonSlot(Slot& slot) noexcept {
        JobPtr job = std::move(slot.running);
        std::deque<JobPtr> waiting;
        {
            std::lock_guard lock(_mutex);
            waiting.swap(slot.waiting);
            slot.busy = false;
        }
        if (job) {
            job->Abandon();
        }
        for (JobPtr& queued : waiting) {
            queued->Abandon();
        }
    }

    std::mutex _mutex;
    std::vector<std::unique_ptr<Slot>> _slots;
};

namespace {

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

namespace {

std::atomic<std::uint64_t> g_writes{0};

}  // namespace

std::uint64_t SaveManager::WriteCount() { return g_writes.load(std::memory_order_acquire); }

void SaveManager::NoteWrite() noexcept { g_writes.fetch_add(1, std::memory_order_acq_rel); }

SaveManager::FileStamp SaveManager::StampOf(const char* path) {
    std::error_code error;
    const FileUtil::FileInfo info = FileUtil::Inspect(path, error);
    if (error) {
        // Unknown: never equal to a stamp of a file that was read.
        return {true, std::numeric_limits<std::uintmax_t>::max(), -1};
    }
    return {info.Exists, info.Size, info.ModifiedNs};
}

void SaveManager::Enqueue(JobPtr job) {
    static PathQueues queues;
    queues.Enqueue(std::move(job));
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

namespace {

// A write into a folder that does not exist fails as "no such file". When the folder could not be
// made because the disk is read-only or out of bounds, the nearest folder that exists tells the
// real reason: that is the one the player should read.
std::error_code WhyFolderIsMissing(const std::filesystem::path& path, const std::error_code& error) {
    if (error != std::errc::no_such_file_or_directory) {
        return error;
    }
    std::error_code ignored;
    for (std::filesystem::path folder = path.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        if (std::filesystem::is_directory(folder, ignored)) {
            if (::access(folder.c_str(), W_OK) != 0) {
                return std::error_code(errno, std::generic_category());
            }
            return error;
        }
        if (folder == folder.root_path()) {
            break;
        }
    }
    return error;
}

}  // namespace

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
    // Counted here too, for the synchronous writes.
    NoteWrite();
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
    const WriteFailure reason = ClassifyWriteError(WhyFolderIsMissing(path, error));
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
        NoteWrite();
        // The bytes are taken when the retry runs: a newer write queued before it has then
        // either succeeded (and nothing is left to retry) or left its own newer bytes.
        // Its task is dropped: a retry that fails again stays kept, and nobody waits for it.
        static_cast<void>(RunExclusive<void>(path, [](const std::filesystem::path& file) {
            std::optional<std::string> bytes;
            {
                FailedWrites& failed = Failed();
                std::lock_guard lock(failed.mutex);
                const auto found = failed.files.find(KeyOf(file));
                if (found != failed.files.end()) {
                    bytes = found->second.second;
                }
            }
            if (!bytes) {
                return;
            }
            try {
                WriteBytes(file, *bytes);
                Log::Info("[SaveManager] {} saved on a retry", file.string());
            } catch (const SaveFileError&) {
                // Still kept; FileUtil has logged the reason.
            }
        }));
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

std::optional<std::string> SaveManager::ReadRecordBytes(const char* path, std::string& problem) {
    // A level list reads the progress of every level it shows: the path stays text, and a level
    // never started costs one stat.
    std::error_code error;
    const FileUtil::FileInfo file = FileUtil::Inspect(path, error);
    if (!file.Exists) {
        return std::nullopt;
    }
    if (error) {
        throw SaveFileError("Can't read " + std::string(path) + ": " + error.message());
    }
    if (file.IsRegular && file.Size > BinaryRecord::MaxRecordBytes) {
        // Not read at all: a length we did not write is not trusted with memory.
        problem = "file of " + std::to_string(file.Size) + " bytes is too large for a record";
        return std::nullopt;
    }
    std::string bytes;
    if (!FileUtil::ReadFile(path, bytes)) {
        throw SaveFileError("Can't read " + std::string(path));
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

Task<SurfacePtr> SaveManager::LoadTexture(const std::filesystem::path& path) {
    const std::string text = path.string();
    return LoadTexture(NativePath{text});
}

Task<SurfacePtr> SaveManager::LoadTexture(NativePath path, CancellationToken token) {
    return RunExclusive<SurfacePtr>(path, [token = std::move(token)](const char* file) -> SurfacePtr {
        if (token.IsCancellationRequested() || !FileUtil::Exists(file)) {
            return nullptr;
        }
        try {
            return Resources::DecodeImage(file);
        } catch (const std::exception& failure) {
            Log::Error("[SaveManager] Can't load image {}: {}", file, failure.what());
            return nullptr;
        }
    });
}

Task<> SaveManager::SavePng(std::filesystem::path path, SDL_Surface* surface) {
    NoteWrite();
    if (!surface) {
        return Fail("No image to save as " + path.string());
    }
    // The copy is taken here, on the caller's thread, so the caller may change or free its surface
    // as soon as this returns. Shared, because queued work must be copyable.
    std::shared_ptr<SDL_Surface> copy(SDL_DuplicateSurface(surface), SDL_FreeSurface);
    if (!copy) {
        return Fail("Can't copy the image for " + path.string() + ": " + SDL_GetError());
    }
    return RunExclusive<void>(std::move(path), [copy](const std::filesystem::path& file) {
        WriteBytes(file, EncodePng(copy.get(), file));
    });
}

}  // namespace orvia
