#include "content/LevelPreview.h"

#include "content/RemoteLoadManager.h"
#include "save/DataStorage.h"
#include "tasks/TaskCompletionSource.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace orvia {

LevelPreview::LevelPreview(const std::string& levelName, const std::string& remotePath)
    : _levelName(levelName), _remotePath(remotePath) {}

LevelPreview::~LevelPreview() { Release(); }

std::filesystem::path LevelPreview::LocalPath() const { return DataStorage::LevelPreviewPath(_levelName); }

Task<std::shared_ptr<Sprite>> LevelPreview::GetSprite(CancellationToken token) {
    ++_calls;
    // The owner's reference, pointing at this preview: nothing is allocated for it.
    std::shared_ptr<LevelPreview> self(_owner.lock(), this);
    assert(self.use_count() > 0 && "a preview's owner is set before it loads");
    return Acquire(std::move(self), std::move(token));
}

Task<std::shared_ptr<Sprite>> LevelPreview::Acquire(std::shared_ptr<LevelPreview> self, CancellationToken token) {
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
        SpriteFiles files;
        DataStorage::LevelPreviewFile(self->_levelName, files.LocalPath);
        files.RemotePath.assign(self->_remotePath);
        Task<std::unique_ptr<SpriteSource>> loading = RemoteLoadManager::LoadSprite(std::move(files), std::move(token));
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
