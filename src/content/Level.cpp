#include "content/Level.h"

#include "content/CatalogNames.h"
#include "engine/core/BlockPool.h"
#include "engine/core/Log.h"
#include "save/DataStorage.h"
#include "save/SaveManager.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace orvia {

Level::Level(const LevelConfig& config, IClock::WallTime accessDate)
    : _name(NameFromPreviewPath(config.PreviewPath)),
      _tags(config.Tags),
      _accessDate(accessDate),
      _previewRemotePath(config.PreviewPath),
      _contentRemotePath(std::string(PlatformFolder) + config.DataPath),
      _progress(DataStorage::LevelProgressFile(_name)),
      _contentVersion(config.Version) {}

std::filesystem::path Level::PreviewLocalPath() const {
    return DataStorage::LevelPreviewPath(_name);
}

std::filesystem::path Level::ContentLocalPath() const {
    return DataStorage::LevelContentPath(_name);
}

std::string Level::NameFromPreviewPath(std::string_view previewPath) {
    const auto slash = previewPath.rfind('/');
    std::string_view file =
        slash == std::string_view::npos ? previewPath : previewPath.substr(slash + 1);
    const auto dot = file.rfind('.');
    if (dot != std::string_view::npos) {
        file = file.substr(0, dot);
    }
    return std::string(file);
}

bool Level::CheckConfig(const LevelConfig& config, std::string& reason) {
    if (!CatalogNames::IsSafePath(config.PreviewPath)) {
        reason = "unsafe preview path \"" + config.PreviewPath + "\"";
        return false;
    }
    const std::string name = NameFromPreviewPath(config.PreviewPath);
    if (!CatalogNames::IsSafeName(name)) {
        reason = "unsafe level name \"" + name + "\" from preview path \"" + config.PreviewPath +
                 "\"";
        return false;
    }
    if (!CatalogNames::IsSafePath(config.DataPath)) {
        reason = "unsafe content path \"" + config.DataPath + "\"";
        return false;
    }
    for (const auto& tag : config.Tags) {
        if (!CatalogNames::IsSafeName(tag)) {
            reason = "unsafe tag \"" + tag + "\"";
            return false;
        }
    }
    return true;
}

Task<> Level::Init() {
    // The catalogue may be rebuilt while the read runs; this level stays valid until it ends.
    const std::shared_ptr<Level> self = shared_from_this();
    Task<> loading = self->_progress.Load();
    try {
        co_await loading;
    } catch (const SaveFileError& error) {
        // Not the file's fault (damage is set aside by the read): the level is still listed and
        // plays from the start, and the file is left alone.
        Log::Error("[Level] The progress of {} can't be read, the level plays afresh: {}", self->_name,
                   error.what());
    }
    self->_hasReadProgress = true;
    if (self->_progress.ContentVersion() != self->_contentVersion) {
        // A bundle this level is opening or playing was fetched for the version it has now: the
        // progress of a level being opened is not started until its bundle is open, and a list
        // that bound the level's button just before the tap ends its read in between.
        const bool isContentInUse = self->_resources && (self->_resources->IsLoading() || self->_resources->IsLoaded());
        if (!isContentInUse) {
            self->DeleteCachedContent();
        }
        self->_progress.UpdateVersion(self->_contentVersion);
    }
    self->ClearLoadedResources();
    self->_inited.Invoke();
}

void Level::ClearLoadedResources() {
    if (_progress.IsComplete()) {
        DeleteCachedContent();
    }
}

void Level::Restart() { _progress.Reset(); }

void Level::DeleteCachedContent() {
    if (_resources) {
        _resources->Delete();
        return;
    }
    // The content was not made yet (the level was not opened since the catalogue was built):
    // only its cached file can be there. The level lists come here for every level they show,
    // so the file goes without making the content object and its paths.
    static std::string file;
    DataStorage::LevelContentFile(_name, file);
    if (std::remove(file.c_str()) == 0) {
        Log::Info("[Level content] Deleted cached content of {}", _name);
    } else if (errno != ENOENT) {
        Log::Warning("[Level content] Can't delete cached content {}: {}", file,
                     std::generic_category().message(errno));
    }
}

LevelPreview& Level::Preview() {
    if (!_preview.HasOwner()) {
        _preview.SetOwner(weak_from_this());
    }
    return _preview;
}

LevelContent& Level::Content() {
    if (!_resources) {
        _resources = std::make_shared<LevelContent>(_name, _contentRemotePath, ContentLocalPath());
    }
    return *_resources;
}

Task<LoadResult> Level::LoadResources(std::function<void(float)> progressChanged) {
    // The level (and with it its content) stays alive while the load runs, even if the catalogue
    // is rebuilt meanwhile.
    const std::shared_ptr<Level> self = shared_from_this();
    LevelContent& content = self->Content();
    const auto report = [&progressChanged](float value) {
        if (progressChanged) {
            progressChanged(value);
        }
    };
    if (content.IsLoaded()) {
        report(1.0f);
        co_return LoadResult::Success;
    }
    std::error_code statError;
    if (!self->_hasReadProgress && std::filesystem::exists(DataStorage::LevelProgressPath(self->_name), statError)) {
        // Started from somewhere that never showed the level (no button read its progress): the
        // saved progress is read first, or the fresh one made below would replace it.
        try {
            Task<> inited = self->Init();
            co_await inited;
        } catch (const OperationCanceledException&) {
            throw;
        } catch (const std::exception& error) {
            Log::Error("[Level] The progress of {} can't be read, the level starts afresh: {}", self->_name,
                       error.what());
        }
    }
    // The content's share of the bar is 0..0.9. Its reports arrive on the main thread already;
    // the relay makes sure of it anyway, as the bar is a view.
    const auto relay = std::make_shared<std::function<void(float)>>([progressChanged](float value) {
        if (!progressChanged) {
            return;
        }
        const float scaled = std::min(value * 0.9f, 1.0f);
        if (MainThreadHelper::IsMainThread()) {
            progressChanged(scaled);
        } else {
            MainThreadHelper::Run([progressChanged, scaled] { progressChanged(scaled); });
        }
    });
    (*relay)(0.0f);
    const SubscriptionId subscription = content.LoadingProgressChanged().Subscribe(
        [relay](float value) { (*relay)(value); });
    Task<LoadResult> loading = content.Load();
    const LoadResult result = co_await loading;
    content.LoadingProgressChanged().Unsubscribe(subscription);
    if (result == LoadResult::Success) {
        report(0.95f);
        // Also when a progress file exists but gave nothing to play on (it could not be read):
        // without data no find could be kept and the level could never end.
        if ((!self->_progress.IsInited() || !self->_progress.HasData()) && content.Data()) {
            self->_progress.Init(content.Data()->ItemIds(), self->_contentVersion);
        }
    }
    // 1 / 0.9 through the relay: the bar ends full whatever happened.
    (*relay)(1.0f / 0.9f);
    co_return result;
}

}  // namespace orvia
