#pragma once

#include "content/GameConfig.h"
#include "content/SpriteSource.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

namespace orvia {

// One banner of the main screen's category roulette: which category it stands for, where its
// image comes from and where the image is cached. The catalogue (DataMap) owns the banners from
// one loading pass to the next. Main thread only, except that the banner preload calls GetSprite
// from a worker while the loading screen waits for it (nothing else asks for banners then).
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

    // The banner's picture: the cached image when it is valid, otherwise fetched into the cache
    // first (a stale one is dropped on the first request of the run). Nothing when it cannot be
    // had; never fails. The caller owns the result and disposes it.
    Task<std::unique_ptr<SpriteSource>> GetSprite(std::stop_token token = {});

    // Whether the banner's image is in the cache and not stale. Only the file's presence counts:
    // GetSprite checks that it decodes and fetches it again when it does not.
    bool IsCached() const;

    // The first half of GetSprite: a stale cached image is deleted (once; the flag is cleared),
    // so the fetch that follows goes to the server.
    void DropStaleImage();

private:
    std::string _id;
    std::string _remoteDataPath;
    std::filesystem::path _localDataPath;
    bool _needReload;
};

}  // namespace orvia
