#pragma once

#include "content/GameConfig.h"
#include "content/ILevelContent.h"
#include "content/LevelContent.h"
#include "content/LevelPreview.h"
#include "content/LoadResult.h"
#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "save/LevelProgress.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// One picture of the catalogue. Its identity is its Name (the preview file's name without its
// extension), which also keys every file the level keeps on the device: its preview, its cached
// content bundle and its progress file. The catalogue (DataMap) creates each level once per
// loading pass and shares it with every category that lists it, so progress and content are the
// same object wherever the level shows; holders keep it through a std::shared_ptr.
//
// The level owns its preview (LevelPreview), its content (LevelContent) and its progress. The
// content is made on first use: a catalogue holds thousands of levels and opens a few. The
// preview is part of the level and allocates nothing until a picture is loaded: a level list
// shows thousands of them.
//
// Main thread only (its file reads and writes go to the save manager's workers). Nothing is read
// from disk until Init.
class Level : public std::enable_shared_from_this<Level> {
public:
    // The folder of the content server below which the level bundles lie.
    static constexpr std::string_view PlatformFolder = "Android/";

    // `config` must have passed CheckConfig; `accessDate` is its pack's release date.
    Level(const LevelConfig& config, IClock::WallTime accessDate);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

    // The text after the last "/" of a preview path, up to (not including) its last ".".
    static std::string NameFromPreviewPath(std::string_view previewPath);
    // Whether a level entry can be used as it is: its name, tags and paths must all be plain
    // names or relative paths that stay inside their folders. Says what is wrong in `reason`.
    static bool CheckConfig(const LevelConfig& config, std::string& reason);

    // Raised at the end of every Init.
    Event<>& Inited() { return _inited; }

    const std::string& Name() const { return _name; }
    const std::vector<std::string>& Tags() const { return _tags; }
    IClock::WallTime AccessDate() const { return _accessDate; }
    std::int32_t ContentVersion() const { return _contentVersion; }

    // Where the preview comes from (the configuration's path as it is) and where it is cached.
    // The cache paths are made on request: a catalogue holds thousands of levels and asks for
    // the files of a few.
    const std::string& PreviewRemotePath() const { return _previewRemotePath; }
    std::filesystem::path PreviewLocalPath() const;
    // Where the content bundle comes from ("Android/" + its path) and where it is cached.
    const std::string& ContentRemotePath() const { return _contentRemotePath; }
    std::filesystem::path ContentLocalPath() const;

    ILevelProgress& Progress() { return _progress; }
    const ILevelProgress& Progress() const { return _progress; }

    // Loads the saved progress (read on a worker) and reconciles the cached content with it: a
    // content version that changed since the progress was saved discards the cached bundle and
    // records the new version (found items are kept), and a completed level drops its bundle;
    // then raises Inited on the main thread. Safe to call again; the level lists do each time a
    // button shows the level. Fails with what LevelProgress::Load fails with for a damaged
    // progress file, before anything else happens. The level must be held by a std::shared_ptr:
    // it keeps itself alive until the task ends.
    Task<> Init();
    // An Init has read the progress (what it holds is what the file said, or what was changed
    // here since).
    bool HasReadProgress() const { return _hasReadProgress; }

    // Deletes the cached bundle when every item is found.
    void ClearLoadedResources();
    // Starts the level over: every item not found, the level still started.
    void Restart();
    // A recycled level button calls this; the level holds no running load of its own (the
    // content's transfer belongs to the content), so there is nothing to stop here.
    void StopLoading() {}

    // The preview picture (remote path PreviewRemotePath, cached at PreviewLocalPath).
    LevelPreview& Preview();
    // The content bundle (remote path ContentRemotePath, cached at ContentLocalPath).
    ILevelContent& Resources() { return Content(); }
    LevelContent& Content();

    // Makes the level playable: loads its content (downloading the bundle when it is not
    // cached) and, on the first successful load, creates its progress with every item not found,
    // which makes the level started. `progressChanged` (may be empty) gets 0..1 on the main
    // thread: the download fills 0..0.9, then 0.95 once the content is there, and always a final
    // 1, also on failure. An already loaded level reports 1 alone and succeeds. A level with a saved
    // progress that no Init has read yet reads it first (a damaged file is logged and the level
    // starts afresh), so a saved game is never replaced by a fresh one. Failures are only
    // results: Canceled, ConnectionLost, ServerUnavailable or ContentIssue. The level must be
    // held by a std::shared_ptr: the load keeps it alive until it ends.
    Task<LoadResult> LoadResources(std::function<void(float)> progressChanged);

    // Lets the content loading reach the concrete progress (Init needs the loaded items).
    LevelProgress& ProgressState() { return _progress; }
    const LevelProgress& ProgressState() const { return _progress; }

private:
    void DeleteCachedContent();

    Event<> _inited;
    // An Init has read the saved progress (LoadResources reads it first otherwise).
    bool _hasReadProgress = false;
    std::string _name;
    std::vector<std::string> _tags;
    IClock::WallTime _accessDate;
    std::string _previewRemotePath;
    std::string _contentRemotePath;
    LevelProgress _progress;
    std::int32_t _contentVersion;
    // Made with the level from its name and preview path (no allocation): a list goes through
    // thousands of levels and loads the pictures of each for a moment.
    LevelPreview _preview{_name, _previewRemotePath};
    std::shared_ptr<LevelContent> _resources;
};

}  // namespace orvia
