#include "content/Level.h"

#include "content/CatalogNames.h"
#include "engine/Log.h"
#include "save/DataStorage.h"

#include <system_error>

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

void Level::Init() {
    _progress.Load();
    if (_progress.ContentVersion() != _contentVersion) {
        DeleteCachedContent();
        _progress.UpdateVersion(_contentVersion);
    }
    ClearLoadedResources();
    _inited.Invoke();
}

void Level::ClearLoadedResources() {
    if (_progress.IsComplete()) {
        DeleteCachedContent();
    }
}

void Level::Restart() { _progress.Reset(); }

// FIXME: goes through the level's content (LevelContent::Delete) once it exists, so a bundle that
// is open is released before its file goes.
void Level::DeleteCachedContent() {
    const auto path = ContentLocalPath();
    std::error_code error;
    if (std::filesystem::remove(path, error)) {
        Log::Info("[Level] Deleted cached content of {}", _name);
    } else if (error) {
        Log::Warning("[Level] Can't delete cached content {}: {}", path.string(),
                     error.message());
    }
}

}  // namespace orvia
