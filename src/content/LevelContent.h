#pragma once

#include "content/BundleArchive.h"
#include "content/ILevelContent.h"
#include "content/IScheduled.h"
#include "content/LevelData.h"
#include "content/LoadResult.h"
#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace orvia {

// One level's playable content: its bundle, downloaded from the content server into the cache
// when no copy is there (through the LoadingPool, so one bundle transfer runs at a time), opened
// and read into LevelData. States: not cached → Load → cached and loaded → Unload → cached → Load
// opens the cached file again without a download; Delete goes back to not cached. A cached file
// that does not open as an archive is deleted (the next attempt downloads it again); a bundle
// whose level data cannot be read is closed and its file kept. A bundle that downloads but cannot
// be cached, because the data folder cannot be written (a full or read-only disk), is downloaded
// again into memory and played from there: the player keeps playing, and the save notice tells
// them why nothing is kept.
//
// Loading is logged through Verbose::ResourceLoader: the success line, or the failed step
// ("Transfer from remote", "Read bundle", "Parse bundle") with the result. A Load while another
// runs joins it; an Unload while a load runs makes that load end as Canceled and leaves nothing
// loaded.
//
// Owned by its Level (std::shared_ptr: a running load keeps the content alive). Main thread
// only; LoadingProgressChanged is raised there.
class LevelContent final : public ILevelContent, public std::enable_shared_from_this<LevelContent> {
public:
    static constexpr const char* TransferStep = "Transfer from remote";
    static constexpr const char* ReadStep = "Read bundle";
    static constexpr const char* ParseStep = "Parse bundle";

    LevelContent(std::string name, std::string remotePath, std::filesystem::path localPath);
    LevelContent(const LevelContent&) = delete;
    LevelContent& operator=(const LevelContent&) = delete;

    // Download progress of the bundle in 0..1.
    Event<float>& LoadingProgressChanged() { return _loadingProgressChanged; }

    // Makes the content loaded. ContentIssue at once when it already is (callers check first).
    Task<LoadResult> Load();
    void Unload() override;
    // Deletes the cached bundle file if there is one; what is loaded stays loaded.
    void Delete();

    bool IsLoaded() const override { return _data != nullptr; }
    const std::shared_ptr<LevelData>& Data() const override { return _data; }

    const std::string& Name() const { return _name; }
    const std::string& RemotePath() const { return _remotePath; }
    const std::filesystem::path& LocalPath() const { return _localPath; }
    bool IsCached() const;
    // A load is under way (queued, downloading, opening or parsing).
    bool IsLoading() const { return _loading.IsValid() && !_loading.IsCompleted(); }
    // The queued or running transfer, while there is one.
    const std::shared_ptr<IScheduled<LoadResult>>& LoadingProcess() const { return _loadingProcess; }

private:
    static Task<LoadResult> Run(std::shared_ptr<LevelContent> self);
    // Called with transfer progress on the network thread; raises the event on the main thread.
    static void OnLoadProgressChanged(const std::weak_ptr<LevelContent>& content, float progress);

    Event<float> _loadingProgressChanged;
    std::string _remotePath;
    std::filesystem::path _localPath;
    std::string _name;
    std::shared_ptr<BundleArchive> _bundle;
    std::shared_ptr<LevelData> _data;
    std::shared_ptr<IScheduled<LoadResult>> _loadingProcess;
    Task<LoadResult> _loading;
    // Counts Unload calls, so that a load overtaken by one knows to drop what it read.
    std::uint64_t _unloads = 0;
    std::uint64_t _loadingSince = 0;
};

}  // namespace orvia
