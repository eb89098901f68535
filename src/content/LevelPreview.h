#pragma once

#include "content/SpriteFiles.h"
#include "content/SpriteSource.h"
#include "engine/render/Sprite.h"
#include "tasks/Task.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>

namespace orvia {

// A level's preview picture, shared by every screen that shows the level (level buttons, the
// level info and level end popups). The first GetSprite fetches the JPEG (the cached file when
// it decodes, otherwise a download into the cache) and makes one sprite; later calls get the same
// sprite. Every GetSprite, successful or not, counts its caller as a holder, and each holder
// calls Dispose once when it no longer shows the picture: the last one frees the sprite and its
// texture. The JPEG stays cached; previews have no version, so only a missing or undecodable
// file is fetched again.
//
// Calls for one preview are serialised: one arriving while another loads waits for it and then
// takes its sprite (or, when that load found nothing, tries again itself), so a preview never
// holds two sprites. A load that finishes after its last holder has gone frees what it made at
// once. Owned by its Level (std::shared_ptr: a load keeps the preview alive). Main thread only.
class LevelPreview final : public std::enable_shared_from_this<LevelPreview> {
public:
    LevelPreview(std::string remotePath, std::filesystem::path localPath);
    LevelPreview(const LevelPreview&) = delete;
    LevelPreview& operator=(const LevelPreview&) = delete;
    ~LevelPreview();

    // The preview's sprite; null when it could not be had (the caller shows its placeholder and
    // still disposes).
    Task<std::shared_ptr<Sprite>> GetSprite(std::stop_token token = {});
    void Dispose();

    // Current holders.
    std::int32_t Holders() const { return _calls; }
    bool HasSprite() const { return _spriteSource != nullptr; }
    bool IsLoading() const { return _loading.IsValid() && !_loading.IsCompleted(); }

    const std::string& RemotePath() const { return _files->RemotePath; }
    const std::filesystem::path& LocalPath() const { return *_files->LocalPath; }

private:
    static Task<std::shared_ptr<Sprite>> Acquire(std::shared_ptr<LevelPreview> self, std::stop_token token);
    void Release();

    std::shared_ptr<const SpriteFiles> _files;
    std::int32_t _calls = 0;
    std::unique_ptr<SpriteSource> _spriteSource;
    // The load in progress, which later callers wait for.
    Task<> _loading;
};

}  // namespace orvia
