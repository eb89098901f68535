/*
 * Wraps a texture in a sprite and holds a share of it until Dispose.
 */
#include "content/SpriteSource.h"

namespace orvia {

SpriteSource::SpriteSource(std::shared_ptr<Texture> texture)
    : _data(Sprite::Create(std::move(texture), {0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit)) {}

void SpriteSource::Dispose() { _data.reset(); }

}  // namespace orvia
