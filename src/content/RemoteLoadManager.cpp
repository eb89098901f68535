#include "content/RemoteLoadManager.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"
#include "save/DataStorage.h"
#include "save/SaveManager.h"
#include "tasks/Awaitables.h"

#include <filesystem>
#include <mutex>
#include <span>

namespace orvia {

namespace {

std::mutex& ServiceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns the slot itself, not a copy, so callers must hold ServiceMutex while they use the
// reference.
std::shared_ptr<WebSpacesService>& Service() {
    static std::shared_ptr<WebSpacesService> service;
    return service;
}

}  // namespace

// The caller gets its own shared reference, so a later SetRemoteService can't destroy a service
// still in use.
std::shared_ptr<WebSpacesService> RemoteLoadManager::RemoteService() {
    std::lock_guard lock(ServiceMutex());
    if (!Service()) {
        Service() = std::make_shared<WebSpacesService>();
    }
    return Service();
}

void RemoteLoadManager::SetRemoteService(std::shared_ptr<WebSpacesService> service) {
    std::shared_ptr<WebSpacesService> previous;
    {
        std::lock_guard lock(ServiceMutex());
        // Passing null empties the slot, and the next RemoteService call then creates a new
        // service.
        previous = std::exchange(Service(), std::move(service));
    }
    // The previous service (and its network thread) goes outside the lock, once the downloads
    // that still hold it have finished.
}

Task<LoadResult> RemoteLoadManager::Transfer(std::string name, std::filesystem::path filePath,
                                             std::function<void(float)> onWriteObjectProgressEvent,
                                             std::stop_token cancellationToken) {
    // Kept in the coroutine for the whole await, so the service outlives its transfer even if it
    // is replaced meanwhile.
    const std::shared_ptr<WebSpacesService> service = RemoteService();
    Task<LoadResult> transfer = service->TransferBundle(std::move(name), std::move(filePath),
                                                        std::move(onWriteObjectProgressEvent),
                                                        std::move(cancellationToken));
    const LoadResult result = co_await transfer;
    co_return result;
}

Task<LoadResult> RemoteLoadManager::Transfer(std::string name, std::filesystem::path filePath,
                                             std::stop_token cancellationToken) {
    return Transfer(std::move(name), std::move(filePath), nullptr, std::move(cancellationToken));
}

Task<std::unique_ptr<SpriteSource>> RemoteLoadManager::LoadSprite(std::filesystem::path localPath,
                                                                  std::string remotePath,
                                                                  std::stop_token cancellationToken) {
    SpriteFiles files;
    files.LocalPath.assign(localPath.string());
    files.RemotePath.assign(remotePath);
    return LoadSprite(std::move(files), std::move(cancellationToken));
}

Task<std::unique_ptr<SpriteSource>> RemoteLoadManager::LoadSprite(SpriteFiles files, CancellationToken cancellationToken) {
    try {
        Task<SurfacePtr> cached = SaveManager::LoadTexture(SaveManager::NativePath{files.LocalPath}, cancellationToken);
        SurfacePtr surface = co_await cached;
        if (!surface && cancellationToken.IsCancellationRequested()) {
            // Not decoded (the caller went before the file's turn came): the file is not to blame.
            co_return nullptr;
        }
        // A picture that was refused (broken, cut off, claiming a huge size) leaves the cache:
        // it is fetched again, and if it never decodes the placeholder stays.
        const auto forget = [&files] {
            std::error_code ignored;
            if (std::filesystem::remove(std::filesystem::path(files.LocalPath.c_str()), ignored)) {
                Log::Warning("[Remote data loader] {} is not a usable picture; removed from the cache",
                             files.LocalPath.c_str());
            }
        };
        if (!surface) {
            forget();
        }
        // The paths of a download, made only when one is needed.
        std::filesystem::path localPath;
        std::string remotePath;
        for (int round = 0; !surface; ++round) {
            if (cancellationToken.IsCancellationRequested() || round >= SpriteRounds) {
                co_return nullptr;
            }
            if (round == 0) {
                localPath = files.LocalPath.c_str();
                remotePath.assign(files.RemotePath);
            }
            co_await SwitchToThreadPool();
            const StdStopToken stop(cancellationToken);
            // A picture may come from a server that does not announce its length: the decoder
            // below only takes it when it ends with its end marker, so a cut-off one is fetched again.
            const std::shared_ptr<WebSpacesService> service = RemoteService();
            Task<LoadResult> transfer =
                service->TransferBundle(remotePath, localPath, nullptr, stop.Get(), HttpBodyEnd::KnownOrClosed);
            const LoadResult result = co_await transfer;
            if (result == LoadResult::ServerUnavailable && DataStorage::IsDiskFailure(localPath)) {
                // The picture can't be cached (a full or read-only disk): it is shown from memory.
                // One request, limited like the transfer (idle time, the caller's token), not by
                // the in-memory downloads' thirty seconds.
                Task<std::pair<LoadResult, std::string>> download = service->Load(remotePath, nullptr, stop.Get());
                const std::pair<LoadResult, std::string> downloaded = co_await download;
                if (downloaded.first != LoadResult::Success) {
                    co_return nullptr;
                }
                surface = Resources::DecodeImage(std::as_bytes(std::span(downloaded.second)), remotePath);
                if (!surface) {
                    co_return nullptr;
                }
                break;
            }
            if (result == LoadResult::ConnectionLost || result == LoadResult::ServerUnavailable) {
                co_return nullptr;
            }
            if (result == LoadResult::Success) {
                if (cancellationToken.IsCancellationRequested()) {
                    co_return nullptr;
                }
                // A file that downloads but does not decode is downloaded again next round.
                Task<SurfacePtr> decoded = SaveManager::LoadTexture(SaveManager::NativePath{files.LocalPath});
                surface = co_await decoded;
                if (!surface) {
                    forget();
                }
            }
        }
        co_await SwitchToMainThread();
        std::shared_ptr<Texture> texture = Texture::FromSurface(surface.get());
        if (!texture) {
            co_return nullptr;
        }
        co_return std::make_unique<SpriteSource>(std::move(texture));
    } catch (const OperationCanceledException&) {
        co_return nullptr;
    } catch (...) {
        Log::Exception(std::current_exception());
        co_return nullptr;
    }
}

Task<std::pair<LoadResult, std::string>> RemoteLoadManager::LoadBytes(std::string name) {
    const std::shared_ptr<WebSpacesService> service = RemoteService();
    Task<std::pair<LoadResult, std::string>> download = service->DownloadBytes(std::move(name));
    std::pair<LoadResult, std::string> result = co_await download;
    co_return result;
}

}  // namespace orvia
