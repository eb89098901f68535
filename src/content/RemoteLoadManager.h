#pragma once

#include "content/LoadResult.h"
#include "content/SpriteFiles.h"
#include "content/SpriteSource.h"
#include "content/WebSpacesService.h"
#include "save/BinaryRecord.h"
#include "tasks/CancellationToken.h"
#include "tasks/Task.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

namespace orvia {

// The rest of the game's way to the content server: level bundles into the cache, cached
// pictures, the configuration file and record files. Every call goes to RemoteService, one
// WebSpacesService made at first use (on the host endpoint of the settings); the application,
// or a test, may install its own with SetRemoteService. A call in progress keeps the service it
// started on, so replacing the service never pulls one out from under a download.
//
// Static; callable from any thread. Each task continues where its caller awaited it;
// LoadSprite finishes on the main thread (it makes a texture).
class RemoteLoadManager {
public:
    // How many rounds of download-and-decode LoadSprite makes before it gives up, when transfers
    // keep ending as Canceled or ContentIssue or the file keeps failing to decode.
    static constexpr int SpriteRounds = 3;

    static std::shared_ptr<WebSpacesService> RemoteService();
    // Null drops the current service; the next call makes a default one.
    static void SetRemoteService(std::shared_ptr<WebSpacesService> service);

    // The server path `name` into the local file `filePath`, with progress in 0..1 (raised on the
    // network thread).
    static Task<LoadResult> Transfer(std::string name, std::filesystem::path filePath,
                                     std::function<void(float)> onWriteObjectProgressEvent,
                                     std::stop_token cancellationToken);
    static Task<LoadResult> Transfer(std::string name, std::filesystem::path filePath, std::stop_token cancellationToken);

    // The picture cached at `localPath`, downloaded from `remotePath` first when the file is
    // missing or does not decode. Nothing when it cannot be had (the caller shows its placeholder
    // or asks again); never fails. The caller owns the result.
    static Task<std::unique_ptr<SpriteSource>> LoadSprite(std::filesystem::path localPath, std::string remotePath,
                                                          std::stop_token cancellationToken);
    // The same for files given as text (a level list's previews: no path is made, and nothing
    // is allocated for a resettable source's token, unless the picture has to be downloaded).
    static Task<std::unique_ptr<SpriteSource>> LoadSprite(SpriteFiles files, CancellationToken cancellationToken);

    static Task<std::pair<LoadResult, std::string>> LoadBytes(std::string name);

    // A record file from the server, decoded. No screen uses it.
    template <BinaryRecordType T>
    static Task<std::pair<LoadResult, std::optional<T>>> LoadFile(std::string name) {
        const std::shared_ptr<WebSpacesService> service = RemoteService();
        Task<std::pair<LoadResult, std::optional<T>>> download = service->DownloadFile<T>(std::move(name));
        std::pair<LoadResult, std::optional<T>> result = co_await download;
        co_return result;
    }
};

}  // namespace orvia
