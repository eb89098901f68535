/*
 * Copies a surface into SDL textures and records what its pixels look like, so that drawing code
 * can ask about any area later without reading pixels back. FromSurface brings the surface to one
 * pixel format, cuts it into tiles no larger than the renderer allows and, for small enough
 * pictures, also describes it block by block. Look answers from the block table or, without one,
 * from the tiles' opacity. A texture is tied to the renderer generation it was made under, and
 * IsValid and the destructor depend on that number.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace orvia {

namespace {

// Whether every pixel of the area has full alpha. Read while the pixels are at hand for the
// upload anyway; photographs and backgrounds are, and then they are copied instead of blended.
bool IsOpaque(const SDL_Surface* surface, const SDL_Rect& area) {
    // The offset counts 4 bytes per pixel, so the surface has to be in ARGB8888 already.
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                      static_cast<std::ptrdiff_t>(area.y) * surface->pitch + area.x * 4;
    for (int y = 0; y < area.h; ++y, row += surface->pitch) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(row);
        std::uint32_t alpha = 0xFF000000u;
        for (int x = 0; x < area.w; ++x) {
            // ANDing the pixels together leaves the alpha byte at 0xFF only if each pixel has it
            // there. Testing once per row keeps the inner loop free of branches and still stops
            // early.
            alpha &= pixels[x];
        }
        if ((alpha & 0xFF000000u) != 0xFF000000u) {
            return false;
        }
    }
    return true;
}

// The look of each BlockSize square of the surface, for Texture::Look.
template <typename Flags, typename Colours>
void ScanBlocks(const SDL_Surface* surface, int columns, int rows, Flags& flags, Colours& colours,
                std::uint8_t opaqueFlag, std::uint8_t uniformFlag, std::uint8_t transparentFlag) {
    constexpr int Block = Texture::BlockSize;
    // Starts from cleared entries in row order, so block (bx, by) is found at by * columns + bx,
    // the same index Look uses.
    flags.assign(static_cast<std::size_t>(columns) * rows, 0);
    colours.assign(static_cast<std::size_t>(columns) * rows, 0);
    for (int by = 0; by < rows; ++by) {
        for (int bx = 0; bx < columns; ++bx) {
            const int x0 = bx * Block;
            const int y0 = by * Block;
            // Blocks in the last column and row may reach past the picture and are cut to it.
            const int x1 = std::min(x0 + Block, surface->w);
            const int y1 = std::min(y0 + Block, surface->h);
            const auto pixelAt = [&](int x, int y) {
                return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                              static_cast<std::ptrdiff_t>(y) * surface->pitch)[x];
            };
            const std::uint32_t first = pixelAt(x0, y0);
            std::uint32_t alpha = 0xFF000000u;
            std::uint32_t anyAlpha = 0;
            bool uniform = true;
            for (int y = y0; y < y1; ++y) {
                for (int x = x0; x < x1; ++x) {
                    const std::uint32_t pixel = pixelAt(x, y);
                    // The AND shows whether some pixel lacks full alpha, the OR whether some pixel
                    // has any alpha at all. One pass settles both questions.
                    alpha &= pixel;
                    anyAlpha |= pixel;
                    // Whole pixels are compared, so a block of clear pixels with differing colours
                    // is transparent but not uniform.
                    uniform = uniform && pixel == first;
                }
            }
            const std::size_t at = static_cast<std::size_t>(by) * columns + bx;
            // The flags are independent of each other: a block filled with one half-transparent
            // colour is uniform but neither opaque nor transparent.
            flags[at] = static_cast<std::uint8_t>(((alpha & 0xFF000000u) == 0xFF000000u ? opaqueFlag : 0) |
                                                  ((anyAlpha & 0xFF000000u) == 0 ? transparentFlag : 0) |
                                                  (uniform ? uniformFlag : 0));
            // Stored for each block, but it stands for the whole block only where the uniform flag
            // is set.
            colours[at] = first;
        }
    }
}

// Makes one static texture from the given area of the surface. Returns null on failure and leaves
// no texture behind.
SDL_Texture* Upload(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_Rect& area) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
    if (!texture) {
        return nullptr;
    }
    const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels) +
                         static_cast<std::ptrdiff_t>(area.y) * surface->pitch + area.x * 4;
    // The pitch is that of the whole surface, which lets SDL step from one row of the area to the
    // next even when the tile is narrower.
    if (SDL_UpdateTexture(texture, nullptr, pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(texture);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

}  // namespace

// Uploads the surface to the current renderer; the surface stays the caller's to free. Returns
// null without a renderer, for an empty surface, or when the conversion or any tile fails.
std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* surface) {
    Renderer* renderer = Renderer::Current();
    if (!renderer) {
        Log::Error("[Texture] No renderer to upload a texture to");
        return nullptr;
    }
    if (!surface || surface->w <= 0 || surface->h <= 0) {
        Log::Error("[Texture] Can't upload an empty surface");
        return nullptr;
    }
    // One pixel layout for every upload keeps the per-tile copies simple.
    SDL_Surface* converted = surface;
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (!converted) {
            Log::Error("[Texture] Can't convert a surface: {}", SDL_GetError());
            return nullptr;
        }
    }
    // Remembers whether a lock was really taken, so that the unlock further down is done only to
    // match it.
    const bool locked = SDL_MUSTLOCK(converted) && SDL_LockSurface(converted) == 0;

    // The texture itself comes from plain new; the pool allocator serves only the shared pointer's
    // control block.
    std::shared_ptr<Texture> texture(new Texture(), std::default_delete<Texture>(), BlockPoolAllocator<Texture>());
    texture->_width = converted->w;
    texture->_height = converted->h;
    texture->_generation = Renderer::Generation();
    static std::uint64_t lastId = 0;
    // Ids start at 1 and are not reused after a texture is gone. The counter is unsynchronised and
    // relies on uploads staying on one thread.
    texture->_id = ++lastId;

    const int tileSize = renderer->MaxTextureSize();
    bool failed = false;
    for (int y = 0; y < converted->h && !failed; y += tileSize) {
        for (int x = 0; x < converted->w && !failed; x += tileSize) {
            // Tiles in the last column and row take what is left. A 5000x3000 picture with a tile
            // size of 2048 gets columns of 2048, 2048 and 904 and rows of 2048 and 952, six tiles
            // in all.
            const SDL_Rect area{x, y, std::min(tileSize, converted->w - x), std::min(tileSize, converted->h - y)};
            SDL_Texture* tile = Upload(renderer->SdlRenderer(), converted, area);
            if (!tile) {
                failed = true;
                break;
            }
            texture->_tiles.push_back({tile, area, IsOpaque(converted, area)});
        }
    }
    if (!failed && converted->w * converted->h <= BlockLookPixels) {
        // Rounds up so that a partial block at the end is counted: with blocks of 16 pixels, a
        // width of 33 would give 3 columns.
        texture->_blockColumns = (converted->w + BlockSize - 1) / BlockSize;
        const int rows = (converted->h + BlockSize - 1) / BlockSize;
        ScanBlocks(converted, texture->_blockColumns, rows, texture->_blockFlags, texture->_blockColours, BlockOpaque,
                   BlockUniform, BlockTransparent);
    }
    if (locked) {
        SDL_UnlockSurface(converted);
    }
    if (converted != surface) {
        SDL_FreeSurface(converted);
    }
    if (failed) {
        Log::Error("[Texture] Can't create a {}x{} texture: {}", texture->_width, texture->_height, SDL_GetError());
        // Dropping the only reference runs the destructor, which frees the tiles made before the
        // failure.
        return nullptr;
    }
    return texture;
}

Texture::~Texture() {
    // A renderer that is gone has freed its textures already.
    if (!IsValid()) {
        return;
    }
    for (const Tile& tile : _tiles) {
        SDL_DestroyTexture(tile.texture);
    }
}

// Describes an area given in texture pixels, after cutting it to the picture. Blocks and tiles
// count as a whole even when the area only touches them, so a property reported as true holds for
// the area, while one reported as false may come from pixels just outside it. An area entirely off
// the picture returns the default look.
Texture::AreaLook Texture::Look(const SDL_Rect& area) const {
    AreaLook look;
    const int x0 = std::max(area.x, 0);
    const int y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, _width);
    const int y1 = std::min(area.y + area.h, _height);
    if (x1 <= x0 || y1 <= y0) {
        return look;
    }
    // Without a block table only opacity is known, tile by tile; the other properties keep their
    // defaults.
    if (_blockFlags.empty()) {
        look.isOpaque = true;
        for (const Tile& tile : _tiles) {
            const bool touches = tile.rect.x < x1 && x0 < tile.rect.x + tile.rect.w && tile.rect.y < y1 &&
                                 y0 < tile.rect.y + tile.rect.h;
            if (touches && !tile.isOpaque) {
                look.isOpaque = false;
                break;
            }
        }
        return look;
    }
    look.isOpaque = true;
    look.isTransparent = true;
    look.isUniform = true;
    bool first = true;
    // x1 and y1 are exclusive, so the last block is the one holding pixel x1 - 1 or y1 - 1.
    // Otherwise an area ending exactly on a block boundary would take in the next block too.
    for (int by = y0 / BlockSize; by <= (y1 - 1) / BlockSize; ++by) {
        for (int bx = x0 / BlockSize; bx <= (x1 - 1) / BlockSize; ++bx) {
            const std::size_t at = static_cast<std::size_t>(by) * _blockColumns + bx;
            const std::uint8_t flags = _blockFlags[at];
            look.isOpaque = look.isOpaque && (flags & BlockOpaque) != 0;
            look.isTransparent = look.isTransparent && (flags & BlockTransparent) != 0;
            if (look.isUniform) {
                // The area is uniform only if each block is, and all in the same colour. The first
                // block has nothing to be compared with and sets the colour.
                if ((flags & BlockUniform) == 0 || (!first && _blockColours[at] != look.colour)) {
                    look.isUniform = false;
                } else {
                    look.colour = _blockColours[at];
                }
            }
            first = false;
            // Properties can only be lost along the way, so once all three are gone the remaining
            // blocks can't change the answer.
            if (!look.isOpaque && !look.isTransparent && !look.isUniform) {
                return look;
            }
        }
    }
    return look;
}

// Any renderer's destruction raises the generation, which makes all textures uploaded before it
// invalid together.
bool Texture::IsValid() const {
    return !_tiles.empty() && Renderer::Current() && _generation == Renderer::Generation();
}

}  // namespace orvia
