#pragma once

#include "content/BundleDocument.h"
#include "image/Surface.h"
#include "pack/SceneRecord.h"

#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

namespace orvia {

// One item of a level source: its id, the image shown for it (for a plain level the item's
// found look, for a vanishing level the item drawn over the picture), an optional list icon,
// and where the image's top-left corner lies on the picture (pixels, top-left origin, y down).
struct LevelSourceItem {
    std::string Id;
    std::string Image;
    std::string Icon;  // empty: the packer makes the icon from the image
    int X = 0;
    int Y = 0;
    Surface ImageSurface;
    Surface IconSurface;
    // Optional, for a plain level: the object exactly as it is painted into the picture (no found
    // outline), its top-left corner on the picture. The validator compares it with the picture
    // and the icon; the game never shows it.
    std::string Look;
    int LookX = 0;
    int LookY = 0;
    Surface LookSurface;
};

// One scenery mask of a vanishing level, placed like an item (top-left corner on the picture).
struct LevelSourceMask {
    std::string Image;
    int X = 0;
    int Y = 0;
    Surface ImageSurface;
};

// A level as its author keeps it: a folder with "level.json", the picture and one image per
// item (and mask). Load reads and checks the folder; Save writes one (the demo generator does,
// when asked to keep its sources); the packer turns a loaded source into a bundle. The source
// owns its decoded images; it is used by one thread at a time.
class LevelSource {
public:
    static constexpr const char* DescriptionFileName = "level.json";

    std::string Name;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::string Picture = "picture.jpg";
    std::vector<LevelSourceItem> Items;
    std::vector<LevelSourceMask> Masks;
    // What the scene composer recorded about the level ("scene" in level.json), when it made it.
    std::optional<SceneRecord> Scene;

    Surface PictureSurface;
    // The picture file's own bytes when it is a JPEG, so packing does not compress it twice.
    std::vector<std::uint8_t> PictureJpeg;

    // Reads "level.json" and every image it names from `folder`. Fails, naming the file and
    // key, on a malformed description, an unsafe or missing file, a repeated id, or an item
    // image that does not lie wholly on the picture.
    static bool Load(const std::filesystem::path& folder, LevelSource& source, std::string& error);

    // Reads and checks only the description (no images).
    static bool ParseDescription(std::string_view json, LevelSource& source, std::string& error);

    // Writes the description and every image the source holds into `folder` (the picture as
    // JPEG unless its name ends in ".png", items, icons and masks as PNG).
    bool Save(const std::filesystem::path& folder, std::string& error) const;

    std::string DescriptionJson() const;

    // Writes an empty description into `folder` (created if needed) to start a new level from;
    // refuses to replace an existing "level.json".
    static bool WriteTemplate(const std::filesystem::path& folder, BundleLevelKind kind, std::string& error);
};

}  // namespace orvia
