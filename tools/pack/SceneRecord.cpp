/*
 * Turns a scene record into JSON and back, and adds it to or takes it out of a larger asset
 * document. Small helpers check one value at a time and throw a private exception that carries the
 * path of the wrong key; FromJson catches it and returns false with that text. FromAsset parses
 * the whole document first and hands just the "scene" part to FromJson. ToJson and FromJson share
 * no table of key names, so a key renamed in one must be renamed in the other.
 */
#include "pack/SceneRecord.h"

#include "content/BundleArchive.h"

#include <algorithm>
#include <cmath>

namespace orvia {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Carries a finished message from a nested helper straight to the catch in FromJson, so the
// helpers can return plain values. It does not derive from std::exception, so a helper called
// outside FromJson needs its own handler for it.
struct RecordFailure {
    std::string Message;
};

// Puts the record's key in front of the path: "difficulty.rank" gives "scene.difficulty.rank:
// expected a finite number".
[[noreturn]] void Fail(const std::string& key, const std::string& problem) {
    throw RecordFailure{std::string(SceneRecord::Key) + "." + key + ": " + problem};
}

// A missing key gives the fallback, but a key that is present with null or text fails. The path
// must already end in a dot, because the key is joined straight onto it.
float NumberAt(const Json& object, const std::string& path, const char* key, float fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_number() || !std::isfinite(found->get<double>())) {
        Fail(path + key, "expected a finite number");
    }
    return found->get<float>();
}

// A missing key reads as an empty string, so callers cannot tell it from an empty value.
std::string TextAt(const Json& object, const std::string& path, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return {};
    }
    if (!found->is_string()) {
        Fail(path + key, "expected a string");
    }
    return found->get<std::string>();
}

// Unlike the other helpers this has no defaults: both keys must be there. The contains tests come
// before the lookups because operator[] on a const JSON object requires an existing key.
BundleSprite SpriteFrom(const Json& value, const std::string& path) {
    if (!value.is_object() || !value.contains("image") || !value.contains("rect") || !value["image"].is_string() ||
        !value["rect"].is_object()) {
        Fail(path, "expected a sprite { \"image\", \"rect\" }");
    }
    BundleSprite sprite;
    sprite.Image = value["image"].get<std::string>();
    if (!BundleArchive::IsSafeEntryName(sprite.Image)) {
        Fail(path + ".image", "\"" + sprite.Image + "\" is not a safe entry name");
    }
    const Json& rect = value["rect"];
    // The value is compared as long long before it is narrowed to int, so a large number is
    // rejected rather than cut down. Fractions fail too, even 3.0, since that is not stored as an
    // integer.
    auto field = [&](const char* key, int minimum) {
        if (!rect.contains(key) || !rect[key].is_number_integer() || rect[key].get<long long>() < minimum ||
            rect[key].get<long long>() > 65535) {
            Fail(path + ".rect." + key, "expected a whole number of at least " + std::to_string(minimum));
        }
        return rect[key].get<int>();
    };
    // Position may be 0 but each side must be at least 1, so an empty rect is refused. Whether the
    // rect fits inside its image is not checked here.
    sprite.Rect = {field("x", 0), field("y", 0), field("width", 1), field("height", 1)};
    return sprite;
}

// Rounded for a readable, stable record.
double Rounded(float value, double step = 1000.0) { return std::round(static_cast<double>(value) * step) / step; }

}  // namespace

// Linear search that returns the first match, or null when there is none; FromJson does not reject
// repeated ids. The pointer leads into Items and is invalid once that vector grows or is replaced.
const SceneItemRecord* SceneRecord::Item(const std::string& id) const {
    const auto found = std::find_if(Items.begin(), Items.end(), [&](const SceneItemRecord& item) { return item.Id == id; });
    return found == Items.end() ? nullptr : &*found;
}

// The cast to const selects the other overload; without it this would call itself forever.
// Removing const from the result is allowed because this object is not const here.
SceneItemRecord* SceneRecord::Item(const std::string& id) {
    return const_cast<SceneItemRecord*>(static_cast<const SceneRecord*>(this)->Item(id));
}

// Uses the ordered JSON type so keys come out in the order they are set here, not alphabetically.
nlohmann::ordered_json SceneRecord::ToJson() const {
    OrderedJson json;
    json["composer"] = Composer;
    json["seed"] = Seed;
    json["theme"] = Theme;
    OrderedJson difficulty;
    // The step sets the decimals kept: 1000 keeps three, 10 keeps one. A density of 12.34 becomes
    // 123.4, rounds to 123 and is written as 12.3, so a record read back can differ slightly from
    // the one in memory.
    difficulty["rank"] = Rounded(Difficulty.Rank);
    difficulty["decoyDensity"] = Rounded(Difficulty.DecoyDensity, 10.0);
    difficulty["itemSize"] = Rounded(Difficulty.ItemSize, 10000.0);
    difficulty["contrast"] = Rounded(Difficulty.Contrast);
    json["difficulty"] = std::move(difficulty);
    OrderedJson decoys;
    decoys["count"] = DecoyCount;
    decoys["masks"] = MaskCount;
    decoys["objects"] = DecoyObjects;
    json["decoys"] = std::move(decoys);
    OrderedJson items = OrderedJson::array();
    for (const SceneItemRecord& item : Items) {
        OrderedJson entry;
        entry["id"] = item.Id;
        entry["object"] = item.Object;
        entry["rotation"] = Rounded(item.Rotation, 100.0);
        // The look and its centre are written as a pair, and FromJson ignores a centre without a
        // look.
        if (item.Look) {
            entry["look"] = item.Look->ToJson();
            OrderedJson centre;
            centre["x"] = Rounded(item.LookCentre.x, 10.0);
            centre["y"] = Rounded(item.LookCentre.y, 10.0);
            entry["lookCentre"] = std::move(centre);
        }
        items.push_back(std::move(entry));
    }
    json["items"] = std::move(items);
    return json;
}

// Builds the result in a local and moves it out at the end, so on failure the caller's record
// keeps its old value.
bool SceneRecord::FromJson(const nlohmann::json& json, SceneRecord& record, std::string& error) {
    try {
        if (!json.is_object()) {
            throw RecordFailure{std::string(Key) + ": expected an object"};
        }
        SceneRecord result;
        if (json.contains("composer")) {
            if (!json["composer"].is_number_integer()) {
                Fail("composer", "expected a whole number");
            }
            result.Composer = json["composer"].get<int>();
        }
        if (json.contains("seed")) {
            if (!json["seed"].is_number_unsigned() && !json["seed"].is_number_integer()) {
                Fail("seed", "expected a whole number");
            }
            result.Seed = json["seed"].get<std::uint64_t>();
        }
        result.Theme = TextAt(json, "", "theme");
        if (json.contains("difficulty")) {
            const Json& difficulty = json["difficulty"];
            if (!difficulty.is_object()) {
                Fail("difficulty", "expected an object");
            }
            result.Difficulty.Rank = NumberAt(difficulty, "difficulty.", "rank", 0.0f);
            result.Difficulty.DecoyDensity = NumberAt(difficulty, "difficulty.", "decoyDensity", 0.0f);
            result.Difficulty.ItemSize = NumberAt(difficulty, "difficulty.", "itemSize", 0.0f);
            // The fallback is 1, as in the struct's default, because 0 would mean that no contrast
            // is left.
            result.Difficulty.Contrast = NumberAt(difficulty, "difficulty.", "contrast", 1.0f);
        }
        if (json.contains("decoys")) {
            const Json& decoys = json["decoys"];
            if (!decoys.is_object()) {
                Fail("decoys", "expected an object");
            }
            result.DecoyCount = static_cast<int>(NumberAt(decoys, "decoys.", "count", 0.0f));
            result.MaskCount = static_cast<int>(NumberAt(decoys, "decoys.", "masks", 0.0f));
            if (decoys.contains("objects")) {
                if (!decoys["objects"].is_array()) {
                    Fail("decoys.objects", "expected an array of names");
                }
                for (const Json& name : decoys["objects"]) {
                    if (!name.is_string()) {
                        Fail("decoys.objects", "expected an array of names");
                    }
                    result.DecoyObjects.push_back(name.get<std::string>());
                }
            }
        }
        if (json.contains("items")) {
            const Json& items = json["items"];
            if (!items.is_array()) {
                Fail("items", "expected an array");
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                // The path ends in a dot for the helpers, as in "items[2].", and the message for a
                // wrong element cuts that dot off again.
                const std::string path = "items[" + std::to_string(i) + "].";
                if (!items[i].is_object()) {
                    Fail(path.substr(0, path.size() - 1), "expected an object");
                }
                SceneItemRecord item;
                item.Id = TextAt(items[i], path, "id");
                item.Object = TextAt(items[i], path, "object");
                item.Rotation = NumberAt(items[i], path, "rotation", 0.0f);
                if (items[i].contains("look")) {
                    item.Look = SpriteFrom(items[i]["look"], path + "look");
                    // value() returns a copy, which the const reference keeps alive to the end of
                    // the block. Without the key an empty object stands in, and both coordinates
                    // become 0.
                    const Json& centre = items[i].value("lookCentre", Json::object());
                    item.LookCentre = {NumberAt(centre, path + "lookCentre.", "x", 0.0f),
                                       NumberAt(centre, path + "lookCentre.", "y", 0.0f)};
                }
                result.Items.push_back(std::move(item));
            }
        }
        record = std::move(result);
        return true;
    } catch (const RecordFailure& failure) {
        error = failure.Message;
        // Errors raised by the JSON library itself end here; they know no key path, so the message
        // names just the record.
        return false;
    } catch (const Json::exception& failure) {
        error = std::string(Key) + ": " + failure.what();
        return false;
    }
}

// Three results: true with a record, true with nullopt when the document has none, and false with
// an error. The reset comes first so that an earlier record cannot remain after a failure.
bool SceneRecord::FromAsset(std::string_view assetText, std::optional<SceneRecord>& record, std::string& error) {
    record.reset();
    Json root;
    try {
        root = Json::parse(assetText.begin(), assetText.end());
    } catch (const Json::parse_error& parseError) {
        error = std::string("not JSON: ") + parseError.what();
        return false;
    }
    if (!root.is_object() || !root.contains(Key)) {
        return true;
    }
    SceneRecord result;
    if (!FromJson(root[Key], result, error)) {
        return false;
    }
    record = std::move(result);
    return true;
}

// The text must be valid JSON with an object at its root, since parse and key errors are thrown to
// the caller. An existing "scene" is replaced in its place; otherwise it goes last, and the other
// keys keep their order.
std::string SceneRecord::AddedTo(const std::string& assetText) const {
    OrderedJson root = OrderedJson::parse(assetText);
    root[Key] = ToJson();
    return root.dump(2) + "\n";
}

}  // namespace orvia
