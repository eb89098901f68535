/*
 * Takes a level's bundle from the server or the cache to loaded level data. Load starts one
 * coroutine, Run, which fetches the file when it is not cached, opens it as an archive and parses
 * it, and _data is set only at the very end. Unload does not stop a running load: it raises a
 * counter, and Run compares that with the value it began with before it opens, keeps or parses
 * anything. Transfer progress takes a separate way, through a weak pointer, to the main thread.
 */
#include "content/LevelContent.h"

#include "content/AsyncBundleLoader.h"
#include "content/LoadingPool.h"
#include "content/RemoteLoadManager.h"
#include "content/Verbose.h"
#include "engine/core/Log.h"
#include "save/DataStorage.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

namespace orvia {

LevelContent::LevelContent(std::string name, std::string remotePath, std::filesystem::path localPath)
    : _remotePath(std::move(remotePath)), _localPath(std::move(localPath)), _name(std::move(name)) {}

bool LevelContent::IsCached() const {
    // The error_code form does not throw, so a path that can't be examined counts as not cached
    // and leads to a download.
    std::error_code ignored;
    return std::filesystem::is_regular_file(_localPath, ignored);
}

Task<LoadResult> LevelContent::Load() {
    if (IsLoaded()) {
        return Task<LoadResult>::FromResult(LoadResult::ContentIssue);
    }
    // A load under way is joined, unless an Unload has overtaken it (it is about to end as
    // Canceled): then a fresh one starts.
    if (IsLoading() && _loadingSince == _unloads) {
        return _loading;
    }
    // Ties the new load to the current count. A load begun at 0 and followed by one Unload leaves
    // 0 against 1, so the next Load does not join it.
    _loadingSince = _unloads;
    _loading = Run(shared_from_this());
    return _loading;
}

Task<LoadResult> LevelContent::Run(std::shared_ptr<LevelContent> self) {
    const ResourceLoadLogger& logger = Verbose::ResourceLoader();
    const std::uint64_t unloads = self->_unloads;
    // A count, not a flag, because a newer load could clear a flag: the old one still holds 0 and
    // sees 1.
    const auto overtaken = [&self, unloads] { return self->_unloads != unloads; };

    // Set when the bundle downloaded but could not be cached (a full or read-only disk): the
    // level is then played from memory, and downloaded again next time.
    std::optional<std::string> inMemory;
    if (!self->IsCached()) {
        // The callbacks hold the content weakly, so late progress reports don't prolong its life.
        const std::weak_ptr<LevelContent> weak = self;
        self->_loadingProcess = LoadingPool::Schedule(
            [remote = self->_remotePath, local = self->_localPath, weak] {
                return RemoteLoadManager::Transfer(
                    remote, local, [weak](float progress) { OnLoadProgressChanged(weak, progress); }, {});
            },
            ExecutePriority::Hight);
        Task<LoadResult> transfer = self->_loadingProcess->WaitForResult();
        const LoadResult result = co_await transfer;
        self->_loadingProcess.reset();
        // ServerUnavailable alone does not tell a failed write from a failed request, so the disk
        // is asked about this path before the second download.
        if (result == LoadResult::ServerUnavailable && DataStorage::IsDiskFailure(self->_localPath)) {
            Log::Warning("[Level content] {} can't be cached (the data folder can't be written); it is played "
                         "from memory",
                         self->_name);
            // One request, limited like the transfer (idle time, the application's end), with its
            // progress on the bar.
            const std::shared_ptr<WebSpacesService> service = RemoteLoadManager::RemoteService();
            Task<std::pair<LoadResult, std::string>> download =
                service->Load(self->_remotePath, [weak](float progress) { OnLoadProgressChanged(weak, progress); },
                              MainThreadHelper::DisposeToken());
            std::pair<LoadResult, std::string> downloaded = co_await download;
            if (downloaded.first != LoadResult::Success) {
                logger.LogFailed(self->_name, downloaded.first, TransferStep);
                co_return downloaded.first;
            }
            inMemory = std::move(downloaded.second);
        } else if (result != LoadResult::Success) {
            logger.LogFailed(self->_name, result, TransferStep);
            co_return result;
        }
    }

    // From here on the load reads the counter and sets _bundle and _data, which belong to the main
    // thread.
    co_await SwitchToMainThread();
    if (overtaken()) {
        logger.LogFailed(self->_name, LoadResult::Canceled, ReadStep);
        co_return LoadResult::Canceled;
    }
    Task<std::shared_ptr<BundleArchive>> opening =
        inMemory ? AsyncBundleLoader::LoadFromBytes(std::move(*inMemory), self->_localPath.string())
                 : AsyncBundleLoader::LoadFromFile(self->_localPath);
    std::shared_ptr<BundleArchive> bundle = co_await opening;
    // Tested before the null check, so an overtaken load never deletes the cached file.
    if (overtaken()) {
        logger.LogFailed(self->_name, LoadResult::Canceled, ReadStep);
        co_return LoadResult::Canceled;
    }
    if (!bundle) {
        logger.LogFailed(self->_name, LoadResult::ContentIssue, ReadStep);
        // The next attempt downloads it again.
        self->Delete();
        co_return LoadResult::ContentIssue;
    }
    // Stored before parsing, so an Unload meanwhile drops it too. IsLoaded stays false until _data
    // is set.
    self->_bundle = bundle;

    Task<std::shared_ptr<LevelData>> parsing = LevelData::ParseFrom(bundle);
    std::shared_ptr<LevelData> data = co_await parsing;
    // Nothing is cleared here: Unload has already done so, and _bundle may by now belong to a
    // newer load.
    if (overtaken()) {
        logger.LogFailed(self->_name, LoadResult::Canceled, ParseStep);
        co_return LoadResult::Canceled;
    }
    if (data) {
        self->_data = std::move(data);
        logger.LogSuccess(self->_name);
        co_return LoadResult::Success;
    }
    // Drops the bundle stored above. This raises the counter too, but it is not compared again, so
    // the result stays ContentIssue.
    self->Unload();
    logger.LogFailed(self->_name, LoadResult::ContentIssue, ParseStep);
    co_return LoadResult::ContentIssue;
}

void LevelContent::OnLoadProgressChanged(const std::weak_ptr<LevelContent>& content, float progress) {
    MainThreadHelper::Run([content, progress] {
        // Locked only when the posted call runs, as the content may be gone by then; the report is
        // then dropped.
        if (const auto self = content.lock()) {
            self->_loadingProgressChanged.Invoke(progress);
        }
    });
}

void LevelContent::Unload() {
    // Counted even when nothing is loaded yet, since that is how a load still under way learns of
    // it.
    ++_unloads;
    // The sprites' textures go with the last holder: the level data here, or an image the
    // closing screen has not cleared yet.
    _data.reset();
    _bundle.reset();
}

void LevelContent::Delete() {
    std::error_code error;
    // A missing file gives false with no error, so neither line is logged.
    if (std::filesystem::remove(_localPath, error)) {
        Log::Info("[Level content] Deleted cached content of {}", _name);
    } else if (error) {
        Log::Warning("[Level content] Can't delete cached content {}: {}", _localPath.string(), error.message());
    }
}

}  // namespace orvia
