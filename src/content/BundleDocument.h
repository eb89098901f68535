#pragma once

#include <glm/vec2.hpp>
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// Which level-data type a bundle holds: a plain level (items are part of the picture and shown
// marked once found) or a vanishing level (items are drawn over the picture and disappear).
enum class BundleLevelKind { Plain, Vanishing };

// A pixel rectangle inside an image entry, top-left origin, y down (as images are stored).
struct BundleRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool operator==(const BundleRect&) const = default;
};

// A sprite: a rectangle cut from one image entry of the bundle.
struct BundleSprite {
    std::string Image;
    BundleRect Rect;

    // The sprite as the bundle's document stores it: { "image", "rect": { x, y, width, height } }.
    nlohmann::ordered_json ToJson() const;

    bool operator==(const BundleSprite&) const = default;
};

// One item to find, as stored ("id", "spriteLevel", "spriteUi", "coords", "offset").
struct BundleItem {
    std::string Id;
    BundleSprite SpriteLevel;
    BundleSprite SpriteUi;
    glm::vec2 Coords{0.0f, 0.0f};
    glm::vec2 Offset{0.0f, 0.0f};

    glm::vec2 Position() const { return Coords + Offset; }
    bool operator==(const BundleItem&) const = default;
};

// One piece of scenery drawn over a vanishing level's picture ("Sprite", "Position").
struct BundleMask {
    BundleSprite Sprite;
    glm::vec2 Position{0.0f, 0.0f};

    bool operator==(const BundleMask&) const = default;
};

// The document stored as "Bundle.asset" in every level bundle: the level-data type, the
// authoring name, the picture and the items (and, for vanishing levels, the scenery masks).
// The game parses it on a worker thread when a level opens and turns the sprites into textures
// on the main thread; the packer builds and serialises it. A plain value: whoever holds it owns
// it, and any thread may use its own copy.
//
// Coordinates follow the item container of the level screen: picture pixels, origin at the
// picture's top-left corner, x to the right and y up, an item object placed by its centre. A
// vanishing item and a mask sit at their position as is; a plain item gets the screen's fixed
// shift (PlainShiftX, PlainShiftY) added, x plus and y minus, so the packer stores its coords
// with that shift taken off. CoordsForCentre and CentreForPosition do that arithmetic.
struct BundleDocument {
    // The shift the level screen adds to every plain item (its `Offset`, 563, 640).
    static constexpr float PlainShiftX = 563.0f;
    static constexpr float PlainShiftY = 640.0f;
    static constexpr int FormatVersion = 1;

    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::string Name;
    BundleSprite Background;
    std::vector<BundleItem> Items;
    std::vector<BundleMask> EnvironmentsItems;

    // Reads a document. On failure returns false and puts the key path and the problem into
    // `error` ("items[2].spriteUi.rect.width: expected a whole number of at least 1"). Checks
    // structure and types, that image names are safe entry names and that item ids are unique;
    // whether sprites fit their images needs the images and is the reader's check.
    static bool Parse(std::string_view text, BundleDocument& document, std::string& error);

    // Writes the document as indented JSON with keys in a fixed order.
    std::string Serialize() const;

    // Calls `visit` with the key path of every sprite ("background", "items[0].spriteLevel",
    // "_environmentsItems[1].Sprite") in document order.
    void ForEachSprite(const std::function<void(const std::string& key, const BundleSprite& sprite)>& visit) const;

    // The coords to store for an item whose sprite centre lies at `centre` on the picture
    // (pixels, top-left origin, y down), and back from a stored position to that centre.
    static glm::vec2 CoordsForCentre(BundleLevelKind kind, glm::vec2 centre);
    static glm::vec2 CentreForPosition(BundleLevelKind kind, glm::vec2 position);
    // Masks are never shifted.
    static glm::vec2 MaskPositionForCentre(glm::vec2 centre) { return {centre.x, -centre.y}; }
    static glm::vec2 CentreForMaskPosition(glm::vec2 position) { return {position.x, -position.y}; }

    static std::string_view KindName(BundleLevelKind kind);
};

}  // namespace orvia
