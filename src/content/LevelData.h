#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/HiddenItem.h"
#include "engine/core/Geometry.h"
#include "engine/render/Sprite.h"
#include "tasks/Task.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace orvia {

// A level's content in memory, read from its bundle: the picture (Background, whose pixel size
// is the size of the playing field) and the items to find, in the order of the item list and of
// the saved progress. A plain level is a LevelData; a vanishing level is a VanishingLevelData,
// whose items are drawn over the picture and which adds scenery masks. Item positions are
// picture pixels (see HiddenItem).
//
// Every sprite is a rectangle of one texture per bundle image, so the items of one atlas page
// share a texture. A picture larger than the device's largest texture is uploaded as a grid of
// tiles (Texture), which the renderer draws piece by piece; the level screen just shows
// Background. The level's content (LevelContent) owns the data while the level is open and drops
// it when the level screen closes; images that still show a sprite keep their share of its
// texture until they are given another. Main thread only (it holds textures).
class LevelData {
public:
    LevelData(std::string name, std::shared_ptr<Sprite> background, std::vector<HiddenItem> items);
    virtual ~LevelData() = default;
    LevelData(const LevelData&) = delete;
    LevelData& operator=(const LevelData&) = delete;

    // Pixels copied into textures in one frame while a level opens: about a 2560 x 1600 picture
    // and an item atlas, a few milliseconds of copying.
    static constexpr std::size_t UploadBytesPerFrame = 24u << 20;

    // Reads the level data of an opened bundle: "Bundle.asset" is parsed and its images decoded
    // on worker threads, then the textures are made on the main thread, as many in a frame as
    // UploadBytesPerFrame allows (at least one) so that no frame stalls on big uploads. Nothing (no error escapes) when no bundle is given,
    // when the bundle holds no "Bundle.asset", when the document or an image cannot be read, or a
    // sprite lies outside its image; the reason goes to the log, naming the bundle, the entry and
    // the key. Call from the main thread; the task finishes there.
    static Task<std::shared_ptr<LevelData>> ParseFrom(std::shared_ptr<BundleArchive> bundle);

    // Which type the bundle held; decides how the level screen shows the items.
    virtual BundleLevelKind Kind() const { return BundleLevelKind::Plain; }

    // The authoring name from the bundle; the game keys the level by its catalogue name instead.
    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::shared_ptr<Sprite>& Background() const { return _background; }
    void SetBackground(std::shared_ptr<Sprite> background) { _background = std::move(background); }
    const std::vector<HiddenItem>& Items() const { return _items; }
    void SetItems(std::vector<HiddenItem> items) { _items = std::move(items); }

    // The ids of Items, in order: what the level's progress is created with.
    std::vector<std::string> ItemIds() const;
    // The picture's size in pixels (zero without a picture).
    Vec2 PictureSize() const;

private:
    std::string _name;
    std::shared_ptr<Sprite> _background;
    std::vector<HiddenItem> _items;
};

}  // namespace orvia
