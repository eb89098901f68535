#pragma once

#include "engine/core/BlockPool.h"
#include "engine/core/Geometry.h"

#include <SDL_rect.h>

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Surface;
struct SDL_Texture;

namespace orvia {

// Pixels on the graphics device: one SDL texture, or a grid of them when the picture is larger
// than the device's biggest texture (phones stop at 4096 px; the desktop renderers go further).
// Shared through std::shared_ptr by every sprite cut from it. Created on the main thread from a
// decoded surface (decoding happens on workers, uploading may not). The SDL textures belong to
// the renderer that was current at creation; when that renderer goes away they are freed with
// it and the Texture turns invalid instead of dangling. Main thread only.
class Texture {
public:
    // One piece of the picture: its SDL texture and the area of the whole it covers, in pixels
    // with a top-left origin.
    struct Tile {
        SDL_Texture* texture = nullptr;
        SDL_Rect rect{};
        // Every pixel of the piece has full alpha: drawn at full alpha it needs no blending.
        bool isOpaque = false;
    };

    // The pieces of one picture; their list lives in a pooled block, as does the texture itself:
    // previews come and go with every rebound level button.
    using TileList = std::vector<Tile, BlockPoolAllocator<Tile>>;

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Uploads the surface (which stays the caller's) to the current renderer. Returns nullptr,
    // with an error in the log, when there is no renderer or the upload fails.
    static std::shared_ptr<Texture> FromSurface(SDL_Surface* surface);

    // Tells this texture apart from every other one made while the game runs (an SDL texture's
    // address may come back for another picture once this one is gone).
    std::uint64_t Id() const { return _id; }
    int Width() const { return _width; }
    int Height() const { return _height; }
    Vec2 Size() const { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    // False once the renderer that owns the pixels has been destroyed.
    bool IsValid() const;
    bool IsTiled() const { return _tiles.size() > 1; }
    const TileList& Tiles() const { return _tiles; }
    // The single SDL texture of an untiled texture, nullptr for a tiled or invalid one.
    SDL_Texture* SdlTexture() const { return _tiles.size() == 1 && IsValid() ? _tiles[0].texture : nullptr; }

    // What the pixels of an area (texels, top-left origin) are like, as far as the texture knows:
    // whether each has full alpha, whether each has none, and whether all are one colour (ARGB).
    // Small textures (the user interface's shapes and icons) know it for blocks of BlockSize
    // pixels, so the middle of a nine-slice panel is known to be one opaque colour and that of a
    // frame to be empty; big ones only whether each tile is opaque. The answer errs on the side
    // of "no".
    struct AreaLook {
        bool isOpaque = false;
        bool isTransparent = false;
        bool isUniform = false;
        std::uint32_t colour = 0;
    };
    AreaLook Look(const SDL_Rect& area) const;
    // Whether Look knows blocks of BlockSize pixels (a small texture) rather than whole tiles.
    bool KnowsBlocks() const { return !_blockFlags.empty(); }
    static constexpr int BlockSize = 4;
    // Textures up to this many pixels (the shapes the panels are sliced from) keep a look for
    // every block; its lists come from the block pool, so textures made while scrolling do not
    // reach the heap for it.
    static constexpr int BlockLookPixels = 128 * 128;

    // Bytes the pixels take on the device, for the resource statistics.
    std::size_t ByteSize() const { return static_cast<std::size_t>(_width) * _height * 4; }

    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept { BlockPool::Deallocate(block, size); }

private:
    Texture() = default;

    int _width = 0;
    int _height = 0;
    std::uint64_t _generation = 0;
    std::uint64_t _id = 0;
    TileList _tiles;
    // Per block of BlockSize x BlockSize pixels (row by row): its colour, and whether it is
    // opaque, wholly transparent and one colour (BlockOpaque, BlockTransparent, BlockUniform).
    // Empty for big textures.
    static constexpr std::uint8_t BlockOpaque = 1;
    static constexpr std::uint8_t BlockUniform = 2;
    static constexpr std::uint8_t BlockTransparent = 4;
    int _blockColumns = 0;
    std::vector<std::uint8_t, BlockPoolAllocator<std::uint8_t>> _blockFlags;
    std::vector<std::uint32_t, BlockPoolAllocator<std::uint32_t>> _blockColours;
};

}  // namespace orvia
