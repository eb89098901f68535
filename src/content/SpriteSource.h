#pragma once

#include "engine/core/BlockPool.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <memory>

namespace orvia {

// Owns the sprite made from one downloaded picture (a banner, a level preview): the whole texture,
// pivot at the centre, 100 pixels per unit. Whoever asked for it (RemoteLoadManager::LoadSprite's
// caller) owns it and calls Dispose when the picture is no longer shown.
//
// Dispose lets go of the sprite and its texture at once rather than at the end of the frame. An
// image that still shows the sprite keeps its own share until it is given another one, so
// disposing never leaves an image drawing freed pixels. Main thread only (it holds a texture).
class SpriteSource {
public:
    explicit SpriteSource(std::shared_ptr<Texture> texture);
    SpriteSource(const SpriteSource&) = delete;
    SpriteSource& operator=(const SpriteSource&) = delete;

    // Made and dropped with every preview a level list shows: from the block pool.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Deallocate(block, size); }

    // The sprite; null once disposed (or when made from no texture).
    const std::shared_ptr<Sprite>& Data() const { return _data; }
    bool IsDisposed() const { return _data == nullptr; }

    void Dispose();

private:
    std::shared_ptr<Sprite> _data;
};

}  // namespace orvia
