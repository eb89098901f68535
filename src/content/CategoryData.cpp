/*
 * Ties a banner's cached image to the configured version. The stale flag is set at construction
 * and cleared by the first drop; from then on the state of the cached file decides.
 */
#include "content/CategoryData.h"

#include "content/CatalogNames.h"
#include "content/RemoteLoadManager.h"
#include "engine/core/Log.h"
#include "save/DataStorage.h"

#include <system_error>

namespace orvia {

CategoryData::CategoryData(const CategoryConfig& data, std::int32_t storedVersion)
    : _id(data.Tag),
      _remoteDataPath(data.Path),
      _localDataPath(DataStorage::BannerPath(data.Tag)),
      _needReload(storedVersion != data.Version) {}

bool CategoryData::CheckConfig(const CategoryConfig& data, std::string& reason) {
    if (!CatalogNames::IsSafeName(data.Tag)) {
        reason = "unsafe banner tag \"" + data.Tag + "\"";
        return false;
    }
    if (!CatalogNames::IsSafePath(data.Path)) {
        reason = "unsafe banner path \"" + data.Path + "\"";
        return false;
    }
    return true;
}

Task<std::unique_ptr<SpriteSource>> CategoryData::GetSprite(std::stop_token token) {
    // Must come before the load, which receives the paths but no version and so can't tell that a
    // cached image is outdated.
    DropStaleImage();
    return RemoteLoadManager::LoadSprite(_localDataPath, _remoteDataPath, std::move(token));
}

bool CategoryData::IsCached() const {
    if (_needReload) {
        return false;
    }
    // With an error code, a missing file is reported here instead of thrown; an empty file doesn't
    // count as cached either.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(_localDataPath, error);
    return !error && size > 0;
}

void CategoryData::DropStaleImage() {
    if (!_needReload) {
        return;
    }
    // Cleared so that later requests keep the newly fetched file.
    _needReload = false;
    std::error_code error;
    std::filesystem::remove(_localDataPath, error);
    // Removing a file that doesn't exist is no error, so a banner never cached before logs
    // nothing.
    if (error) {
        Log::Warning("[DataMap] Can't delete banner {}: {}", _localDataPath.string(),
                     error.message());
    }
}

}  // namespace orvia
