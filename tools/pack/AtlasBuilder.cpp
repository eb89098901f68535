/*
 * Collects images, lays them out on shelves across pages, and hands the pages back as PNG entries.
 * Add gives each image a handle that indexes both the image and its sprite record; Build fills in
 * those records and draws the pages, so sprites and entries mean something only after it has run.
 * A sprite names its page by index, and Entries builds the same names from the same indices.
 */
#include "pack/AtlasBuilder.h"

#include "image/ImageOps.h"

#include <algorithm>
#include <numeric>

namespace orvia {

AtlasBuilder::AtlasBuilder(int maxSize, int gap, std::string pagePrefix)
    : _maxSize(maxSize), _gap(gap), _pagePrefix(std::move(pagePrefix)) {}

int AtlasBuilder::Add(Surface image) {
    _images.push_back(std::move(image));
    _sprites.emplace_back();
    return static_cast<int>(_images.size() - 1);
}

void AtlasBuilder::Build() {
    std::vector<int> order(_images.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts handles, not the images, so handles already given out stay valid. The stable sort
    // keeps images of equal height in the order they were added.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return _images[static_cast<std::size_t>(a)].Height() > _images[static_cast<std::size_t>(b)].Height();
    });

    struct Page {
        int Width = 0;
        int Height = 0;
        std::vector<int> Members;
    };
    std::vector<Page> pages;
    // The page being filled and its current shelf.
    int current = -1;
    int shelfX = 0;
    int shelfY = 0;
    int shelfHeight = 0;
    for (const int handle : order) {
        const Surface& image = _images[static_cast<std::size_t>(handle)];
        const int w = image.Width();
        const int h = image.Height();
        BundleSprite& sprite = _sprites[static_cast<std::size_t>(handle)];
        // The oversized page does not become the current one, so later images carry on filling the
        // shelf page that was open.
        if (w > _maxSize || h > _maxSize) {
            pages.push_back({w, h, {handle}});
            sprite.Image = _pagePrefix + std::to_string(pages.size() - 1) + ".png";
            sprite.Rect = {0, 0, w, h};
            continue;
        }
        // Starts a new shelf when the row is full. With a limit of 100 and a gap of 2, a 60x40
        // image leaves shelfX at 62; a 50x30 one would reach 112, so it goes to (0, 42).
        if (current >= 0 && shelfX + w > _maxSize) {
            shelfY += shelfHeight + _gap;
            shelfX = 0;
            shelfHeight = 0;
        }
        // Tested after the shelf step, because moving down may be what runs out of height.
        if (current < 0 || shelfY + h > _maxSize) {
            pages.push_back({});
            current = static_cast<int>(pages.size() - 1);
            shelfX = 0;
            shelfY = 0;
            shelfHeight = 0;
        }
        Page& page = pages[static_cast<std::size_t>(current)];
        sprite.Image = _pagePrefix + std::to_string(current) + ".png";
        sprite.Rect = {shelfX, shelfY, w, h};
        page.Members.push_back(handle);
        // Pages end up only as large as their contents, without a gap at the right or bottom edge.
        page.Width = std::max(page.Width, shelfX + w);
        page.Height = std::max(page.Height, shelfY + h);
        shelfX += w + _gap;
        shelfHeight = std::max(shelfHeight, h);
    }

    _pages.clear();
    for (const Page& page : pages) {
        Surface surface = Surface::Create(page.Width, page.Height);
        for (const int handle : page.Members) {
            const BundleRect& rect = _sprites[static_cast<std::size_t>(handle)].Rect;
            const Surface& image = _images[static_cast<std::size_t>(handle)];
            for (int y = 0; y < image.Height(); ++y) {
                // Copies raw bytes without blending, so alpha survives unchanged.
                std::copy_n(image.PixelAt(0, y), image.Width() * 4, surface.PixelAt(rect.X, rect.Y + y));
            }
        }
        _pages.push_back(std::move(surface));
    }
}

std::vector<BundleEntry> AtlasBuilder::Entries() const {
    std::vector<BundleEntry> entries;
    for (std::size_t i = 0; i < _pages.size(); ++i) {
        entries.push_back({_pagePrefix + std::to_string(i) + ".png", _pages[i].EncodePng()});
    }
    return entries;
}

}  // namespace orvia
