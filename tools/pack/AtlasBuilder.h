#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "image/Surface.h"

#include <string>
#include <vector>

namespace orvia {

// Packs many small images (item sprites, icons, masks) into a few atlas pages, so a level needs
// a handful of textures instead of dozens. Shelf packing, tallest first, with a transparent gap
// between sprites so filtering never bleeds a neighbour in. Deterministic: the same images in
// the same order give the same pages. Used by one thread (the packer).
class AtlasBuilder {
public:
    // `maxSize` bounds each page on both axes; an image larger than that gets a page of its own.
    explicit AtlasBuilder(int maxSize = 2048, int gap = 2, std::string pagePrefix = "atlas");

    // Adds an image and returns its handle for SpriteOf.
    int Add(Surface image);

    // Places every image and draws the pages. Call once, after the last Add.
    void Build();

    // Where image `handle` ended up (page entry name and pixel rectangle).
    const BundleSprite& SpriteOf(int handle) const { return _sprites[static_cast<std::size_t>(handle)]; }
    // The pages as PNG bundle entries ("atlas0.png", ...).
    std::vector<BundleEntry> Entries() const;
    const std::vector<Surface>& Pages() const { return _pages; }

private:
    int _maxSize;
    int _gap;
    std::string _pagePrefix;
    std::vector<Surface> _images;
    std::vector<BundleSprite> _sprites;
    std::vector<Surface> _pages;
};

}  // namespace orvia
