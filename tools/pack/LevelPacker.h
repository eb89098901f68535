#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "image/Surface.h"
#include "pack/LevelSource.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

struct PackOptions {
    // Width of the preview JPEG (its height follows the picture's aspect).
    int PreviewWidth = 640;
    int PreviewQuality = 85;
    // The share of the picture (each side, around its centre) the preview shows: below 1 it is a
    // closer look at the scene, as a card in the level grid reads better.
    float PreviewCrop = 1.0f;
    // Quality of the picture when it has to be encoded (a JPEG source picture is stored as is).
    int PictureQuality = 90;
    // Icons made or taken for the item list fit inside this square.
    int IconSize = 128;
    int AtlasSize = 2048;
};

// What packing one level produces, before anything is written.
struct PackedLevel {
    BundleDocument Document;
    std::vector<BundleEntry> Entries;  // "Bundle.asset" first, then the picture and the atlas pages
    Surface Preview;
};

// Turns a level source into a bundle and a preview: item images are trimmed to their opaque
// bounds and packed into atlas pages with the icons (made from the item images when the source
// has none) and the masks; item positions become the coords the level screen expects (see
// BundleDocument); the preview is the picture, with a vanishing level's items and masks drawn
// on, scaled to the preview width. Stateless; any thread.
class LevelPacker {
public:
    static constexpr const char* PictureEntryName = "background.jpg";

    static bool Build(const LevelSource& source, const PackOptions& options, PackedLevel& packed, std::string& error);

    // Build, then write the bundle and the preview JPEG (folders are created as needed).
    static bool Pack(const LevelSource& source, const PackOptions& options, const std::filesystem::path& bundlePath,
                     const std::filesystem::path& previewPath, std::string& error);

    // The list icon made from an item image: trimmed and scaled down to fit iconSize².
    static Surface MakeIcon(const Surface& itemImage, int iconSize);
};

}  // namespace orvia
