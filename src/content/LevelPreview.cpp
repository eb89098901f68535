#include "content/LevelPreview.h"

#include "content/RemoteLoadManager.h"
#include "tasks/TaskCompletionSource.h"

#include <algorithm>
#include <utility>

namespace orvia {

LevelPreview::LevelPreview(std::string remotePath, std::filesystem::path localPath)
    : _files(SpriteFiles::Share(std::move(localPath), std::move(remotePath))) {}

LevelPreview::~LevelPreview() { Release(); }

Task<std::shared_ptr<Sprite>> LevelPreview::GetSprite(std::stop_token token) {
    ++_calls;
    return Acquire(shared_from_this(), std::move(token));
}

Task<std::shared_ptr<Sprite>> LevelPreview::Acquire(std::shared_ptr<LevelPreview> self, std::stop_token token) {
    // Wait for any load in progress (several callers may be queued behind it); each then looks
    // again whether a sprite is held.
    while (self->IsLoading()) {
        Task<> running = self->_loading;
        co_await running;
    }
    if (self->_spriteSource) {
        co_return self->_spriteSource->Data();
    }
    if (self->_calls == 0) {
        // Every holder has gone while this call waited.
        co_return nullptr;
    }
    TaskCompletionSource<> done;
    self->_loading = done.Task();
    std::unique_ptr<SpriteSource> loaded;
    try {
        Task<std::unique_ptr<SpriteSource>> loading =
            RemoteLoadManager::LoadSprite(self->_files, std::move(token));
        loaded = co_await loading;
    } catch (...) {
        // LoadSprite does not fail; should it, the preview stays empty and a later call tries again.
        loaded.reset();
    }
    std::shared_ptr<Sprite> sprite;
    if (loaded && loaded->Data()) {
        if (self->_calls > 0) {
            self->_spriteSource = std::move(loaded);
            sprite = self->_spriteSource->Data();
        } else {
            loaded->Dispose();
        }
    }
    done.TrySetResult();
    // The waiters hold their own handles; the preview keeps no finished load.
    self->_loading = {};
    co_return sprite;
}

void LevelPreview::Dispose() {
    _calls = std::max(_calls - 1, 0);
    if (_calls == 0) {
        Release();
    }
}

void LevelPreview::Release() {
    if (_spriteSource) {
        _spriteSource->Dispose();
        _spriteSource.reset();
    }
}

}  // namespace orvia
