/*
 * Turns the JSON manifest of house advertisements into ad units and creatives, writes it back as
 * JSON, and picks a creative by weighted chance. Parse walks the document from the root through
 * units and creatives to files; small readers check one key at a time and throw InventoryError
 * with the key's full position, such as AdUnits[0].Creatives[2].Weight, which Parse turns into its
 * error text. The first problem ends the parse, so a caller gets a whole inventory or none. Find
 * and Pick hand out pointers into Units, which stay good only while that vector and its creatives
 * are left unchanged.
 */
#include "platform/AdInventory.h"

#include "engine/io/BoundedJson.h"
#include "engine/io/FileUtil.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace orvia {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Thrown inside Parse only, turned into its error text.
struct InventoryError {
    std::string Text;
};

// `where` is a prefix that ends in a dot, or is empty at the root. The result refers into
// `object`, so the parsed document must outlive it.
const Json& Member(const Json& object, const char* key, const std::string& where) {
    const auto found = object.find(key);
    if (found == object.end()) {
        throw InventoryError{where + key + ": missing"};
    }
    return *found;
}

std::string ReadString(const Json& object, const char* key, const std::string& where) {
    const Json& value = Member(object, key, where);
    if (!value.is_string()) {
        throw InventoryError{where + key + ": expected a string, found " + value.dump()};
    }
    return value.get<std::string>();
}

// A missing key gives `fallback`, which is not checked against the range. Callers can pass one
// outside low..high to tell a missing key from a bad value.
double ReadNumber(const Json& object, const char* key, const std::string& where, double low, double high,
                  double fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    if (!found->is_number()) {
        throw InventoryError{where + key + ": expected a number, found " + found->dump()};
    }
    const double value = found->get<double>();
    // The finite test is needed because both comparisons are false for a NaN.
    if (!std::isfinite(value) || value < low || value > high) {
        throw InventoryError{where + key + ": " + found->dump() + " is outside " + Json(low).dump() + ".." +
                             Json(high).dump()};
    }
    return value;
}

int ReadInteger(const Json& object, const char* key, const std::string& where, int low, int high, int fallback) {
    const auto found = object.find(key);
    if (found == object.end()) {
        return fallback;
    }
    // The test goes by how the number is written: 2 passes, while 2.0 is held as floating point
    // and refused.
    if (!found->is_number_integer()) {
        throw InventoryError{where + key + ": expected a whole number, found " + found->dump()};
    }
    // Compared as 64 bits before the cast to int, so a large number can't wrap into the range:
    // 4294967297 is refused here, where casting first would make it 1.
    const auto value = found->get<std::int64_t>();
    if (value < low || value > high) {
        throw InventoryError{where + key + ": " + found->dump() + " is outside " + std::to_string(low) + ".." +
                             std::to_string(high)};
    }
    return static_cast<int>(value);
}

// The sizes 7 and 8 are the lengths of the two prefixes, so something must follow them. The match
// is case-sensitive, and the rest of the address isn't examined.
bool IsWebAddress(std::string_view url) {
    return (url.starts_with("http://") && url.size() > 7) || (url.starts_with("https://") && url.size() > 8);
}

// Kind has to be read before the file count and Duration are checked, because their rules depend
// on it.
AdCreative ReadCreative(const Json& json, const std::string& where) {
    if (!json.is_object()) {
        throw InventoryError{where + ": expected an object"};
    }
    AdCreative creative;
    creative.Id = ReadString(json, "Id", where + ".");
    if (!FileUtil::IsSafeFileName(creative.Id)) {
        throw InventoryError{where + ".Id: \"" + creative.Id + "\" is not a plain name"};
    }
    const std::string kind = ReadString(json, "Kind", where + ".");
    const auto parsedKind = AdInventory::KindFromName(kind);
    if (!parsedKind) {
        throw InventoryError{where + ".Kind: \"" + kind + "\" is none of banner, interstitial, rewarded"};
    }
    creative.Kind = *parsedKind;
    const Json& files = Member(json, "Files", where + ".");
    if (!files.is_array() || files.empty() || files.size() > AdInventory::MaxFiles) {
        throw InventoryError{where + ".Files: expected an array of 1.." + std::to_string(AdInventory::MaxFiles) +
                             " files"};
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string here = where + ".Files[" + std::to_string(i) + "]";
        if (!files[i].is_object()) {
            throw InventoryError{here + ": expected an object"};
        }
        AdCreativeFile file;
        file.Path = ReadString(files[i], "Path", here + ".");
        if (!AdInventory::IsSafeCreativePath(file.Path)) {
            throw InventoryError{here + ".Path: \"" + file.Path + "\" is not a plain path below ads/"};
        }
        // Zero lies below the allowed 1..4096, so after these two calls a 0 can only mean a
        // missing key; a written 0 has already thrown.
        file.Width = ReadInteger(files[i], "Width", here + ".", 1, AdInventory::MaxDimension, 0);
        file.Height = ReadInteger(files[i], "Height", here + ".", 1, AdInventory::MaxDimension, 0);
        if (file.Width == 0 || file.Height == 0) {
            throw InventoryError{here + ": Width and Height are required"};
        }
        creative.Files.push_back(std::move(file));
    }
    if (creative.Kind == AdCreativeKind::Rewarded && creative.Files.size() != 1) {
        throw InventoryError{where + ".Files: a rewarded video has exactly one file"};
    }
    creative.ClickUrl = ReadString(json, "ClickUrl", where + ".");
    if (!IsWebAddress(creative.ClickUrl)) {
        throw InventoryError{where + ".ClickUrl: \"" + creative.ClickUrl + "\" is not an http or https address"};
    }
    // A banner or rewarded video must state at least 0.1 seconds; its fallback of -1 marks a
    // missing key for the test below. An interstitial may leave Duration out and gets 0.
    const double minDuration = creative.Kind == AdCreativeKind::Interstitial ? 0.0 : 0.1;
    creative.Duration = ReadNumber(json, "Duration", where + ".", minDuration, AdInventory::MaxDuration,
                                   creative.Kind == AdCreativeKind::Interstitial ? 0.0 : -1.0);
    if (creative.Duration < 0.0) {
        throw InventoryError{where + ".Duration: missing"};
    }
    creative.CloseDelay = ReadNumber(json, "CloseDelay", where + ".", 0.0, AdInventory::MaxCloseDelay, 0.0);
    creative.Weight = ReadInteger(json, "Weight", where + ".", 0, AdInventory::MaxWeight, 1);
    return creative;
}

}  // namespace

std::string_view AdInventory::KindName(AdCreativeKind kind) {
    switch (kind) {
        case AdCreativeKind::Banner: return "banner";
        case AdCreativeKind::Interstitial: return "interstitial";
        case AdCreativeKind::Rewarded: return "rewarded";
    }
    return "?";
}

// Searches through KindName, so the spellings are held in one place. A new enumerator has to be
// added to this list as well as to the switch.
std::optional<AdCreativeKind> AdInventory::KindFromName(std::string_view name) {
    for (const AdCreativeKind kind : {AdCreativeKind::Banner, AdCreativeKind::Interstitial, AdCreativeKind::Rewarded}) {
        if (KindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

bool AdInventory::IsSafeCreativePath(std::string_view path) {
    if (!path.starts_with(Folder) || path.size() == Folder.size()) {
        return false;
    }
    // In a URL, % starts an escape, ? a query and # a fragment, so a name such as ads/a#b.png
    // would address something other than that file.
    if (path.find_first_of("%?#\\") != std::string_view::npos) {
        return false;
    }
    return FileUtil::IsSafeRelativePath(path);
}

std::optional<AdInventory> AdInventory::Parse(std::string_view text, std::string& error) {
    std::string reason;
    const std::optional<Json> parsed = BoundedJson::ParseText(text, reason);
    if (!parsed) {
        error = "not well-formed JSON: " + reason;
        return std::nullopt;
    }
    const Json& root = *parsed;
    try {
        if (!root.is_object()) {
            throw InventoryError{"(document): expected an object"};
        }
        const Json& units = Member(root, "AdUnits", "");
        if (!units.is_array()) {
            throw InventoryError{"AdUnits: expected an array"};
        }
        AdInventory inventory;
        for (std::size_t u = 0; u < units.size(); ++u) {
            const std::string where = "AdUnits[" + std::to_string(u) + "]";
            if (!units[u].is_object()) {
                throw InventoryError{where + ": expected an object"};
            }
            AdUnitInventory unit;
            unit.AdUnitId = ReadString(units[u], "AdUnitId", where + ".");
            if (unit.AdUnitId.empty()) {
                throw InventoryError{where + ".AdUnitId: empty"};
            }
            // The unit isn't in `inventory` yet, so a match is an earlier one. Find stops at the
            // first match, so a second unit with the same id could never be reached.
            if (inventory.Find(unit.AdUnitId)) {
                throw InventoryError{where + ".AdUnitId: \"" + unit.AdUnitId + "\" is listed twice"};
            }
            const Json& creatives = Member(units[u], "Creatives", where + ".");
            if (!creatives.is_array()) {
                throw InventoryError{where + ".Creatives: expected an array"};
            }
            for (std::size_t c = 0; c < creatives.size(); ++c) {
                unit.Creatives.push_back(ReadCreative(creatives[c], where + ".Creatives[" + std::to_string(c) + "]"));
            }
            inventory.Units.push_back(std::move(unit));
        }
        return inventory;
    } catch (const InventoryError& failure) {
        error = failure.Text;
    } catch (const Json::exception& failure) {
        error = failure.what();
    }
    return std::nullopt;
}

// Uses ordered_json because plain json would sort the keys. Parse gives 0 for whichever of
// Duration and CloseDelay is left out for a kind.
std::string AdInventory::ToJson() const {
    OrderedJson root;
    root["AdUnits"] = OrderedJson::array();
    for (const AdUnitInventory& unit : Units) {
        OrderedJson unitJson;
        unitJson["AdUnitId"] = unit.AdUnitId;
        unitJson["Creatives"] = OrderedJson::array();
        for (const AdCreative& creative : unit.Creatives) {
            OrderedJson json;
            json["Id"] = creative.Id;
            json["Kind"] = KindName(creative.Kind);
            json["Files"] = OrderedJson::array();
            for (const AdCreativeFile& file : creative.Files) {
                json["Files"].push_back({{"Path", file.Path}, {"Width", file.Width}, {"Height", file.Height}});
            }
            json["ClickUrl"] = creative.ClickUrl;
            if (creative.Kind != AdCreativeKind::Interstitial) {
                json["Duration"] = creative.Duration;
            }
            if (creative.Kind == AdCreativeKind::Interstitial) {
                json["CloseDelay"] = creative.CloseDelay;
            }
            json["Weight"] = creative.Weight;
            unitJson["Creatives"].push_back(std::move(json));
        }
        root["AdUnits"].push_back(std::move(unitJson));
    }
    return root.dump(2) + "\n";
}

const AdUnitInventory* AdInventory::Find(std::string_view adUnitId) const {
    for (const AdUnitInventory& unit : Units) {
        if (unit.AdUnitId == adUnitId) {
            return &unit;
        }
    }
    return nullptr;
}

// Lays the weights of the matching creatives end to end and finds the one that `randomValue %
// total` falls on, so the same value and inventory give the same creative. With weights 3, 0 and 2
// the total is 5; a value of 13 gives ticket 3, which passes the first (leaving 0), passes the
// weight of 0, and lands on the third.
const AdCreative* AdInventory::Pick(std::string_view adUnitId, AdCreativeKind kind, std::uint64_t randomValue) const {
    const AdUnitInventory* unit = Find(adUnitId);
    if (!unit) {
        return nullptr;
    }
    std::uint64_t total = 0;
    for (const AdCreative& creative : unit->Creatives) {
        total += creative.Kind == kind ? static_cast<std::uint64_t>(creative.Weight) : 0;
    }
    // Also guards the modulo below, which is undefined for a total of 0.
    if (total == 0) {
        return nullptr;
    }
    std::uint64_t ticket = randomValue % total;
    for (const AdCreative& creative : unit->Creatives) {
        // Other kinds must count as 0 exactly as in the sum above, or the ticket would no longer
        // match the total.
        const auto weight = creative.Kind == kind ? static_cast<std::uint64_t>(creative.Weight) : 0;
        if (ticket < weight) {
            return &creative;
        }
        ticket -= weight;
    }
    return nullptr;
}

}  // namespace orvia
