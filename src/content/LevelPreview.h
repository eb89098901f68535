#pragma once

#include "content/SpriteSource.h"
#include "engine/render/Sprite.h"
#include "tasks/CancellationToken.h"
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
// once.
//
// Part of its Level, which hands it its name and remote path (kept by the level, so a preview
// costs no allocation of its own, however many levels a list goes through) and itself as the
// owner that a load keeps alive until it ends. Main thread only.
class LevelPreview final {
public:
    // `levelName` (the cached file's name without its extension) and `remotePath` must outlive
    // the preview; `owner` holds both and the preview.
    LevelPreview(const std::string& levelName, const std::string& remotePath);
    LevelPreview(const LevelPreview&) = delete;
    LevelPreview& operator=(const LevelPreview&) = delete;
    ~LevelPreview();

    // The preview's sprite; null when it could not be had (the caller shows its placeholder and
    // still disposes).
    Task<std::shared_ptr<Sprite>> GetSprite(CancellationToken token = {});
    void Dispose();

    // Current holders.
    std::int32_t Holders() const { return _calls; }
    bool HasSprite() const { return _spriteSource != nullptr; }
    bool IsLoading() const { return _loading.IsValid() && !_loading.IsCompleted(); }

    const std::string& RemotePath() const { return _remotePath; }
    std::filesystem::path LocalPath() const;

    // What keeps the preview alive while a load runs (its Level); set before the first GetSprite.
    void SetOwner(std::weak_ptr<const void> owner) { _owner = std::move(owner); }
    bool HasOwner() const { return !_owner.expired(); }

private:
    static Task<std::shared_ptr<Sprite>> Acquire(std::shared_ptr<LevelPreview> self, CancellationToken token);
    void Release();

    const std::string& _levelName;
    const std::string& _remotePath;
    std::weak_ptr<const void> _owner;
    std::int32_t _calls = 0;
    std::unique_ptr<SpriteSource> _spriteSource;
    // The load in progress, which later callers wait for.
    Task<> _loading;
};

}  // namespace orvia
