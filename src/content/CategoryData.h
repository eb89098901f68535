#pragma once

#include "content/GameConfig.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvia {

// One banner of the main screen's category roulette: which category it stands for, where its
// image comes from and where the image is cached. The catalogue (DataMap) owns the banners from
// one loading pass to the next. Main thread only.
class CategoryData {
public:
    // `data` must have passed CheckConfig. A stored version other than the configuration's
    // "Version" marks the cached image stale.
    CategoryData(const CategoryConfig& data, std::int32_t storedVersion);

    // Whether a banner entry can be used: its tag must be a plain name (it names the cached
    // file) and its path a relative path. Says what is wrong in `reason`.
    static bool CheckConfig(const CategoryConfig& data, std::string& reason);

    const std::string& Id() const { return _id; }
    const std::string& RemoteDataPath() const { return _remoteDataPath; }
    const std::filesystem::path& LocalDataPath() const { return _localDataPath; }
    bool NeedsReload() const { return _needReload; }

    // The first half of fetching the image: a stale cached image is deleted (once; the flag is
    // cleared), so the fetch that follows goes to the server.
    // FIXME: GetSprite(token) → task of SpriteSource calls this and then the remote load
    // manager's LoadSprite once both exist.
    void DropStaleImage();

private:
    std::string _id;
    std::string _remoteDataPath;
    std::filesystem::path _localDataPath;
    bool _needReload;
};

}  // namespace orvia
