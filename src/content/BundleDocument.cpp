/*
 * Translates between a level's JSON text and BundleDocument, and between image centres and level
 * coordinates. Parse walks the tree with the small ...At helpers, which check one value each and
 * carry the path of the enclosing object, so an error names the exact key. They report by throwing
 * ParseFailure, and Parse turns that into false and a text. Serialize writes the keys Parse reads,
 * so a key changed on one side must change on the other.
 */
#include "content/BundleDocument.h"

#include "content/BundleArchive.h"
#include "engine/io/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <unordered_map>

namespace orvia {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

constexpr std::string_view PlainTypeName = "LevelData";
constexpr std::string_view VanishingTypeName = "VanishingLevelData";
// Upper bound for the rectangle numbers. Even x + width stays at or below 131070, far inside an
// int.
constexpr int MaxPixel = 65535;

// Thrown inside the parser only; Parse turns it into its error text.
struct ParseFailure {
    std::string Message;
};

[[noreturn]] void Fail(const std::string& key, const std::string& problem) {
    // Being noreturn, this lets the helpers use a value right after their check without an else
    // branch.
    throw ParseFailure{key + ": " + problem};
}

// The returned reference points into the parsed tree and is valid only while that tree lives. A
// key holding null counts as present and fails at the caller's type check.
const Json& Member(const Json& object, const std::string& path, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        Fail(path.empty() ? key : path + "." + key, "missing");
    }
    return *found;
}

std::string Join(const std::string& path, const char* key) {
    // "items[2]" and "id" give "items[2].id"; at the root the path is empty and the key stands
    // alone.
    return path.empty() ? std::string(key) : path + "." + key;
}

const Json& ObjectAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = Member(object, path, key);
    if (!value.is_object()) {
        Fail(Join(path, key), "expected an object");
    }
    return value;
}

std::string StringAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = Member(object, path, key);
    if (!value.is_string()) {
        Fail(Join(path, key), "expected a string");
    }
    return value.get<std::string>();
}

int IntAt(const Json& object, const std::string& path, const char* key, int minimum) {
    const Json& value = Member(object, path, key);
    // The range is tested as long long before narrowing to int, so a large number cannot wrap into
    // a valid one. A number written as 3.0 is a floating-point value in this library and is
    // refused.
    if (!value.is_number_integer() || value.get<long long>() < minimum || value.get<long long>() > MaxPixel) {
        Fail(Join(path, key), "expected a whole number of at least " + std::to_string(minimum) + " and at most " +
                                  std::to_string(MaxPixel));
    }
    return value.get<int>();
}

float FloatAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = Member(object, path, key);
    // Finite as a float too: a double past the float's range would turn into an infinity.
    if (!value.is_number() || !std::isfinite(value.get<double>()) ||
        std::fabs(value.get<double>()) > std::numeric_limits<float>::max()) {
        Fail(Join(path, key), "expected a finite number");
    }
    return value.get<float>();
}

glm::vec2 VectorAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = ObjectAt(object, path, key);
    const std::string here = Join(path, key);
    return {FloatAt(value, here, "x"), FloatAt(value, here, "y")};
}

// Checks the name and the numbers alone. Whether the archive has the image and the rectangle lies
// inside it is not known here.
BundleSprite SpriteAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = ObjectAt(object, path, key);
    const std::string here = Join(path, key);
    BundleSprite sprite;
    sprite.Image = StringAt(value, here, "image");
    if (!BundleArchive::IsSafeEntryName(sprite.Image)) {
        Fail(here + ".image", "\"" + sprite.Image + "\" is not a safe entry name");
    }
    const Json& rect = ObjectAt(value, here, "rect");
    const std::string rectPath = here + ".rect";
    sprite.Rect.X = IntAt(rect, rectPath, "x", 0);
    sprite.Rect.Y = IntAt(rect, rectPath, "y", 0);
    // Width and height start at 1, so an empty rectangle is refused, while x and y may be 0.
    sprite.Rect.Width = IntAt(rect, rectPath, "width", 1);
    sprite.Rect.Height = IntAt(rect, rectPath, "height", 1);
    return sprite;
}

const Json& ArrayAt(const Json& object, const std::string& path, const char* key) {
    const Json& value = Member(object, path, key);
    if (!value.is_array()) {
        Fail(Join(path, key), "expected an array");
    }
    return value;
}

OrderedJson VectorJson(glm::vec2 value) {
    OrderedJson json;
    // The library stores the float as a double, so 0.1f appears in the file as about 0.1000000015
    // and reads back as the same float.
    json["x"] = value.x;
    json["y"] = value.y;
    return json;
}

}  // namespace

OrderedJson BundleSprite::ToJson() const {
    // An ordered object keeps the keys in the order they are set here, so the output does not get
    // sorted by name.
    OrderedJson rect;
    rect["x"] = Rect.X;
    rect["y"] = Rect.Y;
    rect["width"] = Rect.Width;
    rect["height"] = Rect.Height;
    OrderedJson json;
    json["image"] = Image;
    json["rect"] = std::move(rect);
    return json;
}

std::string_view BundleDocument::KindName(BundleLevelKind kind) {
    // Kinds other than Vanishing are written as the plain type.
    return kind == BundleLevelKind::Vanishing ? VanishingTypeName : PlainTypeName;
}

bool BundleDocument::Parse(std::string_view text, BundleDocument& document, std::string& error) {
    std::string reason;
    std::optional<Json> parsed = BoundedJson::ParseText<Json>(text, reason);
    if (!parsed) {
        error = "not JSON: " + reason;
        return false;
    }
    // Const, so looking up a key cannot insert it; operator[] below is used only after contains
    // has confirmed the key.
    const Json root = std::move(*parsed);
    try {
        if (!root.is_object()) {
            Fail("(document)", "expected an object");
        }
        // Filled on the side and handed over at the very end, so a failed parse leaves the
        // caller's document as it was.
        BundleDocument result;
        // A document without "format" is accepted. Versions from 1 up to FormatVersion all take
        // the same path below.
        if (root.contains("format")) {
            const Json& format = root["format"];
            if (!format.is_number_integer() || format.get<long long>() < 1) {
                Fail("format", "expected a whole number of at least 1");
            }
            if (format.get<long long>() > FormatVersion) {
                Fail("format", "version " + std::to_string(format.get<long long>()) +
                                   " is newer than this reader (" + std::to_string(FormatVersion) + ")");
            }
        }
        const std::string type = StringAt(root, "", "type");
        if (type == PlainTypeName) {
            result.Kind = BundleLevelKind::Plain;
        } else if (type == VanishingTypeName) {
            result.Kind = BundleLevelKind::Vanishing;
        } else {
            Fail("type", "\"" + type + "\" is neither \"LevelData\" nor \"VanishingLevelData\"");
        }
        result.Name = StringAt(root, "", "Name");
        result.Background = SpriteAt(root, "", "background");

        const Json& items = ArrayAt(root, "", "items");
        // Nothing to find would open as "0/0" and never end.
        if (items.empty()) {
            Fail("items", "a level needs at least one item");
        }
        std::unordered_map<std::string, std::size_t> firstIndex;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string path = "items[" + std::to_string(i) + "]";
            const Json& entry = items[i];
            if (!entry.is_object()) {
                Fail(path, "expected an object");
            }
            BundleItem item;
            item.Id = StringAt(entry, path, "id");
            if (item.Id.empty()) {
                Fail(path + ".id", "must not be empty");
            }
            // emplace keeps the first entry on a repeat, so `where` leads to the original. With
            // the ids "a", "b", "a" the error reads: items[2].id: "a" repeats items[0].id.
            const auto [where, isNew] = firstIndex.emplace(item.Id, i);
            if (!isNew) {
                Fail(path + ".id", "\"" + item.Id + "\" repeats items[" + std::to_string(where->second) + "].id");
            }
            item.SpriteLevel = SpriteAt(entry, path, "spriteLevel");
            item.SpriteUi = SpriteAt(entry, path, "spriteUi");
            item.Coords = VectorAt(entry, path, "coords");
            // Without the key the item keeps the default offset of BundleItem.
            if (entry.contains("offset")) {
                item.Offset = VectorAt(entry, path, "offset");
            }
            result.Items.push_back(std::move(item));
        }

        if (root.contains("_environmentsItems")) {
            // For a plain level the key itself is an error, even with an empty array. A vanishing
            // level may leave it out or give it empty.
            if (result.Kind != BundleLevelKind::Vanishing) {
                Fail("_environmentsItems", "only a VanishingLevelData has environment items");
            }
            const Json& masks = ArrayAt(root, "", "_environmentsItems");
            for (std::size_t i = 0; i < masks.size(); ++i) {
                const std::string path = "_environmentsItems[" + std::to_string(i) + "]";
                if (!masks[i].is_object()) {
                    Fail(path, "expected an object");
                }
                BundleMask mask;
                mask.Sprite = SpriteAt(masks[i], path, "Sprite");
                mask.Position = VectorAt(masks[i], path, "Position");
                result.EnvironmentsItems.push_back(std::move(mask));
            }
        }
        document = std::move(result);
        return true;
    } catch (const ParseFailure& failure) {
        error = failure.Message;
        return false;
    } catch (const Json::exception& jsonError) {
        // Only a value out of range for its type gets here; name the document at least.
        error = std::string("(document): ") + jsonError.what();
        return false;
    }
}

// Nothing is validated here; the rules, such as at least one item, are enforced by Parse. The
// final dump throws if a string is not valid UTF-8.
std::string BundleDocument::Serialize() const {
    OrderedJson root;
    root["format"] = FormatVersion;
    root["type"] = std::string(KindName(Kind));
    root["Name"] = Name;
    root["background"] = Background.ToJson();
    OrderedJson items = OrderedJson::array();
    for (const BundleItem& item : Items) {
        OrderedJson json;
        json["id"] = item.Id;
        json["spriteLevel"] = item.SpriteLevel.ToJson();
        json["spriteUi"] = item.SpriteUi.ToJson();
        json["coords"] = VectorJson(item.Coords);
        json["offset"] = VectorJson(item.Offset);
        items.push_back(std::move(json));
    }
    root["items"] = std::move(items);
    // Masks held by a plain document are not written, since Parse would refuse the key.
    if (Kind == BundleLevelKind::Vanishing) {
        OrderedJson masks = OrderedJson::array();
        for (const BundleMask& mask : EnvironmentsItems) {
            OrderedJson json;
            json["Sprite"] = mask.Sprite.ToJson();
            json["Position"] = VectorJson(mask.Position);
            masks.push_back(std::move(json));
        }
        root["_environmentsItems"] = std::move(masks);
    }
    return root.dump(2) + "\n";
}

void BundleDocument::ForEachSprite(
    const std::function<void(const std::string& key, const BundleSprite& sprite)>& visit) const {
    // Visits the background, then both sprites of every item, then the masks. The keys have the
    // same form as the paths in Parse's errors, and an image shared by several sprites comes up
    // once for each of them.
    visit("background", Background);
    for (std::size_t i = 0; i < Items.size(); ++i) {
        const std::string path = "items[" + std::to_string(i) + "]";
        visit(path + ".spriteLevel", Items[i].SpriteLevel);
        visit(path + ".spriteUi", Items[i].SpriteUi);
    }
    for (std::size_t i = 0; i < EnvironmentsItems.size(); ++i) {
        visit("_environmentsItems[" + std::to_string(i) + "].Sprite", EnvironmentsItems[i].Sprite);
    }
}

glm::vec2 BundleDocument::CoordsForCentre(BundleLevelKind kind, glm::vec2 centre) {
    if (kind == BundleLevelKind::Plain) {
        // The y axis is flipped as well as shifted, so a centre further down in the image gets a
        // smaller y.
        return {centre.x - PlainShiftX, PlainShiftY - centre.y};
    }
    // Only the flip applies: the centre (120, 80) becomes (120, -80).
    return {centre.x, -centre.y};
}

// The exact reverse of CoordsForCentre for the same kind, apart from float rounding: PlainShiftY -
// (PlainShiftY - y) gives y again. Both must change together, and mixing kinds shifts the result.
glm::vec2 BundleDocument::CentreForPosition(BundleLevelKind kind, glm::vec2 position) {
    if (kind == BundleLevelKind::Plain) {
        return {position.x + PlainShiftX, PlainShiftY - position.y};
    }
    return {position.x, -position.y};
}

}  // namespace orvia
