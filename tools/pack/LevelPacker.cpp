/*
 * Turns a loaded level source into bundle entries and a preview image, then writes both to disk.
 * Build works in memory: it cuts the images to size, hands them to an AtlasBuilder, and fills in
 * the document once the atlas has given each handle its place. The document, picture and atlas
 * pages become the entries, and the preview is drawn separately from the source images. Pack calls
 * Build first, so a level that cannot be built leaves no output behind.
 */
#include "pack/LevelPacker.h"

#include "image/ImageOps.h"
#include "pack/AtlasBuilder.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace orvia {

// Trimming comes before fitting, so a transparent border takes up no room in the square and the
// item itself fills it.
Surface LevelPacker::MakeIcon(const Surface& itemImage, int iconSize) {
    return ImageOps::FitInside(ImageOps::Trim(itemImage), iconSize, iconSize);
}

// Everything is gathered in a local result and moved into packed at the very end, so on failure
// the caller's packed is unchanged and error says why. The source needs its surfaces loaded, not
// just its description parsed.
bool LevelPacker::Build(const LevelSource& source, const PackOptions& options, PackedLevel& packed,
                        std::string& error) {
    if (!source.PictureSurface) {
        error = "the level has no picture";
        return false;
    }
    PackedLevel result;
    BundleDocument& document = result.Document;
    document.Kind = source.Kind;
    document.Name = source.Name;
    document.Background = {PictureEntryName, {0, 0, source.PictureSurface.Width(), source.PictureSurface.Height()}};

    AtlasBuilder atlas(options.AtlasSize);
    // Remembers what an item needs between the two passes: atlas handles from before the atlas is
    // built, and centres in picture pixels. A LookHandle of -1 means that the item has no look,
    // since 0 is a valid handle.
    struct Placed {
        int LevelHandle;
        int IconHandle;
        glm::vec2 Centre;
        int LookHandle = -1;
        glm::vec2 LookCentre{0.0f, 0.0f};
    };
    std::vector<Placed> placedItems;
    for (const LevelSourceItem& item : source.Items) {
        // Trimming moves the sprite's centre; keep the trimmed pixels exactly where they were.
        const PixelRect bounds = ImageOps::OpaqueBounds(item.ImageSurface);
        // A fully transparent image has empty bounds; it is then kept whole, so that no crop of
        // zero size goes into the atlas.
        const PixelRect cut = bounds.IsEmpty() ? PixelRect{0, 0, item.ImageSurface.Width(), item.ImageSurface.Height()}
                                               : bounds;
        Surface trimmed = ImageOps::Crop(item.ImageSurface, cut);
        // An item at X 100 whose opaque part starts at 10 and is 40 wide has its centre at 100 +
        // 10 + 20 = 130, the same spot as before the trim.
        const glm::vec2 centre{item.X + cut.X + cut.Width * 0.5f, item.Y + cut.Y + cut.Height * 0.5f};
        Surface icon = item.IconSurface ? ImageOps::FitInside(item.IconSurface, options.IconSize, options.IconSize)
                                        : MakeIcon(item.ImageSurface, options.IconSize);
        const int levelHandle = atlas.Add(std::move(trimmed));
        const int iconHandle = atlas.Add(std::move(icon));
        Placed placed{levelHandle, iconHandle, centre};
        if (item.LookSurface) {
            const PixelRect lookBounds = ImageOps::OpaqueBounds(item.LookSurface);
            const PixelRect lookCut = lookBounds.IsEmpty()
                                          ? PixelRect{0, 0, item.LookSurface.Width(), item.LookSurface.Height()}
                                          : lookBounds;
            placed.LookHandle = atlas.Add(ImageOps::Crop(item.LookSurface, lookCut));
            placed.LookCentre = {item.LookX + lookCut.X + lookCut.Width * 0.5f, item.LookY + lookCut.Y + lookCut.Height * 0.5f};
        }
        placedItems.push_back(placed);
    }
    std::vector<std::pair<int, glm::vec2>> placedMasks;
    for (const LevelSourceMask& mask : source.Masks) {
        // Masks are not trimmed, so the centre is that of the whole image. It may lie near or past
        // an edge: X -20 with a width of 100 gives 30.
        const glm::vec2 centre{mask.X + mask.ImageSurface.Width() * 0.5f, mask.Y + mask.ImageSurface.Height() * 0.5f};
        placedMasks.emplace_back(atlas.Add(mask.ImageSurface.Clone()), centre);
    }
    // Must follow the last Add and precede the first SpriteOf, because places are known only after
    // this.
    atlas.Build();

    // placedItems got one entry per source item in the same order, so one index serves both lists.
    for (std::size_t i = 0; i < source.Items.size(); ++i) {
        BundleItem item;
        item.Id = source.Items[i].Id;
        item.SpriteLevel = atlas.SpriteOf(placedItems[i].LevelHandle);
        item.SpriteUi = atlas.SpriteOf(placedItems[i].IconHandle);
        item.Coords = BundleDocument::CoordsForCentre(source.Kind, placedItems[i].Centre);
        document.Items.push_back(std::move(item));
    }
    for (const auto& [handle, centre] : placedMasks) {
        document.EnvironmentsItems.push_back({atlas.SpriteOf(handle), BundleDocument::MaskPositionForCentre(centre)});
    }

    std::string asset = document.Serialize();
    const bool hasLooks = std::any_of(placedItems.begin(), placedItems.end(), [](const Placed& p) { return p.LookHandle >= 0; });
    // Looks are stored in the scene record, so a level with looks but no record of its own gets a
    // fresh one.
    if (source.Scene || hasLooks) {
        // The composer's record rides along under its own key, with the looks' places in the atlas.
        SceneRecord scene = source.Scene.value_or(SceneRecord{});
        for (std::size_t i = 0; i < source.Items.size(); ++i) {
            SceneItemRecord* record = scene.Item(source.Items[i].Id);
            if (!record) {
                scene.Items.push_back({source.Items[i].Id, source.Items[i].Id});
                // The pointer is taken from the list after the push, as an element that was just
                // added is what has to be filled in below.
                record = &scene.Items.back();
            }
            if (placedItems[i].LookHandle >= 0) {
                record->Look = atlas.SpriteOf(placedItems[i].LookHandle);
                record->LookCentre = placedItems[i].LookCentre;
            }
        }
        asset = scene.AddedTo(asset);
    }
    result.Entries.push_back({std::string(BundleArchive::AssetEntryName), std::vector<std::uint8_t>(asset.begin(), asset.end())});
    // A picture that came as JPEG keeps its bytes and so loses no quality to a second encoding.
    std::vector<std::uint8_t> picture =
        source.PictureJpeg.empty() ? source.PictureSurface.EncodeJpg(options.PictureQuality) : source.PictureJpeg;
    if (picture.empty()) {
        error = "cannot encode the picture as JPEG";
        return false;
    }
    result.Entries.push_back({PictureEntryName, std::move(picture)});
    for (BundleEntry& page : atlas.Entries()) {
        if (page.Data.empty()) {
            error = "cannot encode atlas page " + page.Name;
            return false;
        }
        result.Entries.push_back(std::move(page));
    }

    // The preview shows the level as the player first sees it.
    Surface scene = source.PictureSurface.Clone();
    // Masks are drawn after the items and so cover them where the two overlap.
    if (source.Kind == BundleLevelKind::Vanishing) {
        for (const LevelSourceItem& item : source.Items) {
            ImageOps::Composite(scene, item.ImageSurface, item.X, item.Y);
        }
        for (const LevelSourceMask& mask : source.Masks) {
            ImageOps::Composite(scene, mask.ImageSurface, mask.X, mask.Y);
        }
    }
    // A share of 0.5 on a 1000 x 800 picture keeps 500 x 400 starting at 250, 200. A share of 1,
    // or one outside the range, leaves the picture whole.
    if (options.PreviewCrop > 0.0f && options.PreviewCrop < 1.0f) {
        const int cropWidth = std::max(1, static_cast<int>(std::lround(scene.Width() * options.PreviewCrop)));
        const int cropHeight = std::max(1, static_cast<int>(std::lround(scene.Height() * options.PreviewCrop)));
        scene = ImageOps::Crop(scene, {(scene.Width() - cropWidth) / 2, (scene.Height() - cropHeight) / 2, cropWidth, cropHeight});
    }
    // The preview is never wider than the scene. At 640 wide, a 1600 x 900 scene gives a height of
    // 360, and the lower bound of 1 keeps very flat pictures from rounding to nothing.
    const int previewWidth = std::min(options.PreviewWidth, scene.Width());
    const int previewHeight =
        std::max(1, static_cast<int>(std::lround(static_cast<double>(scene.Height()) * previewWidth / scene.Width())));
    result.Preview = ImageOps::Resize(scene, previewWidth, previewHeight);
    // JPEG has no transparency, so what is see-through is laid on black first.
    ImageOps::Flatten(result.Preview, {0, 0, 0, 255});

    packed = std::move(result);
    return true;
}

// The bundle is written before the preview, so a false result can come after the bundle is already
// on disk.
bool LevelPacker::Pack(const LevelSource& source, const PackOptions& options, const std::filesystem::path& bundlePath,
                       const std::filesystem::path& previewPath, std::string& error) {
    PackedLevel packed;
    if (!Build(source, options, packed, error)) {
        return false;
    }
    if (!BundleArchive::Write(bundlePath, packed.Entries, error)) {
        return false;
    }
    std::error_code ec;
    if (previewPath.has_parent_path()) {
        std::filesystem::create_directories(previewPath.parent_path(), ec);
    }
    const std::vector<std::uint8_t> preview = packed.Preview.EncodeJpg(options.PreviewQuality);
    std::ofstream out(previewPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(preview.data()), static_cast<std::streamsize>(preview.size()));
    out.close();
    // The stream is tested after close, which flushes it, so an error in the last buffered bytes
    // or a file that never opened is caught here too.
    if (preview.empty() || !out) {
        error = "cannot write the preview " + previewPath.string();
        return false;
    }
    return true;
}

}  // namespace orvia
