/*
 * Checks a content folder as the game's server would offer it and collects errors and warnings
 * instead of stopping at the first. The main configuration leads to banners, packs and levels, and
 * each level leads to its preview picture and its bundle, whose sprites, positions and fairness
 * are examined in turn. The remote configuration, the consent answer and the ads are checked
 * independently, so a broken config.json does not hide their problems. All checks write into one
 * report, which is moved out at the end together with a fairness summary for each bundle that
 * could be parsed.
 */
#include "validate/ContentValidator.h"

#include "common/ConfigDate.h"
#include "common/ContentNames.h"
#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "image/Surface.h"
#include "validate/AdInventoryCheck.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <set>

namespace orvia {

namespace {

using Json = nlohmann::json;

// These paths are relative to the content root and also serve as the file names shown in problems.
constexpr const char* ConfigFile = "config.json";
constexpr const char* RemoteConfigFile = "remote_config.json";
constexpr const char* ConsentFile = "getconfig/pubvendors";
// Put before a level's DataPath only: "a/b" is looked up as "Android/a/b", while preview and
// banner paths start at the root itself.
constexpr const char* PlatformFolder = "Android/";

// The kinds a configuration value may be required to have. Integer is narrower than JSON's own
// numbers, as IsKind shows.
enum class JsonKind { String, Integer, Boolean, Array, Object };

// The phrases are worded to follow "expected " in a message.
const char* KindText(JsonKind kind) {
    switch (kind) {
        case JsonKind::String: return "a string";
        case JsonKind::Integer: return "a whole number (32-bit)";
        case JsonKind::Boolean: return "true or false";
        case JsonKind::Array: return "an array";
        case JsonKind::Object: return "an object";
    }
    return "?";
}

// Integer means a value that fits 32 signed bits and is written without a fraction: 2147483647
// passes, 2147483648 and 1.0 do not.
bool IsKind(const Json& value, JsonKind kind) {
    switch (kind) {
        case JsonKind::String: return value.is_string();
        case JsonKind::Integer:
            // Unsigned values need their own branch, because is_number_integer is true for them as
            // well: read as a signed 64-bit number, 18446744073709551615 would turn into -1 and
            // pass the range test.
            if (value.is_number_unsigned()) {
                return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
            }
            return value.is_number_integer() && value.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                   value.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        case JsonKind::Boolean: return value.is_boolean();
        case JsonKind::Array: return value.is_array();
        case JsonKind::Object: return value.is_object();
    }
    return false;
}

// Replaces what `bytes` held. An empty file counts as read and leaves it empty, so callers have to
// cope with zero bytes.
bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Looks only at the three bytes every JPEG starts with; the size test comes first, so short data
// is refused before it is indexed. Whether the rest decodes is left to Surface::Decode.
bool IsJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// One run of the validator: walks the tree and collects problems.
class Checker {
public:
    explicit Checker(const std::filesystem::path& root) : _root(root) {}

    // Good for one call, since it moves the report out of the checker. The order of the calls is
    // the order in which problems are listed.
    ValidationReport Run() {
        CheckConfig();
        CheckRemoteConfig();
        CheckConsentAnswer();
        AdInventoryCheck::Run(_root, _report.Problems);
        return std::move(_report);
    }

private:
    // `file` is relative to the content root and `key` is the place inside it, or a word in
    // parentheses such as "(file)" when the problem concerns the whole.
    void Error(const std::string& file, const std::string& key, const std::string& message) {
        _report.Problems.push_back({ProblemSeverity::Error, file, key, message});
    }
    void Warning(const std::string& file, const std::string& key, const std::string& message) {
        _report.Problems.push_back({ProblemSeverity::Warning, file, key, message});
    }

    // The member `key` of `object` when it exists with the wanted kind; reports otherwise.
    const Json* Require(const std::string& file, const Json& object, const std::string& path, const char* key,
                        JsonKind kind) {
        // Builds the full key for messages: path "Banners[0]" with key "Tag" gives
        // "Banners[0].Tag", and an empty path gives just "Tag".
        const std::string here = path.empty() ? key : path + "." + key;
        // Callers make sure that `object` is a JSON object first; for any other value find returns
        // end(), and the message would wrongly be "missing".
        const auto found = object.find(key);
        if (found == object.end()) {
            Error(file, here, "missing");
            return nullptr;
        }
        if (!IsKind(*found, kind)) {
            Error(file, here, std::string("expected ") + KindText(kind) + ", found " + found->dump());
            return nullptr;
        }
        // Points into the caller's document, so it is valid only while that document lives
        // unchanged.
        return &*found;
    }

    // Looks at one level of keys only; nested objects need their own call with their own path. An
    // extra key is a warning because it does no harm to the keys that are read.
    void WarnUnknownKeys(const std::string& file, const Json& object, const std::string& path,
                         std::initializer_list<const char*> known) {
        for (const auto& [key, value] : object.items()) {
            bool isKnown = false;
            for (const char* name : known) {
                isKnown = isKnown || key == name;
            }
            if (!isKnown) {
                Warning(file, path.empty() ? key : path + "." + key, "unknown key; the game ignores it");
            }
        }
    }

    // On false the problem is already reported, so callers simply return. Success says only that
    // the text is JSON; the callers still test that the root is an object.
    bool LoadJson(const std::string& file, Json& json) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(_root / file, bytes)) {
            Error(file, "(file)", "missing or unreadable");
            return false;
        }
        try {
            // A parse error throws before the assignment, so `json` keeps its former value on
            // failure.
            json = Json::parse(bytes.begin(), bytes.end());
        } catch (const Json::parse_error& error) {
            Error(file, "(document)", std::string("not well-formed JSON: ") + error.what());
            return false;
        }
        return true;
    }

    // A server path named in the configuration: safe, present, and a decodable JPEG.
    void CheckJpegFile(const std::string& key, const std::string& path) {
        // Tested before the path is joined to the root, because joining an absolute path with
        // operator/ would drop _root and read from somewhere else.
        if (!ContentNames::IsSafeRelativePath(path)) {
            Error(ConfigFile, key, "\"" + path + "\" is not a safe relative path (letters, digits, \"-\", \"_\", \".\" and \"/\")");
            return;
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(_root / path, bytes)) {
            Error(ConfigFile, key, "file \"" + path + "\" is missing");
            return;
        }
        // From here on the fault lies in the picture, so it is filed under the picture's path and
        // no longer under config.json. The separate test tells a picture of another format apart
        // from a damaged JPEG.
        if (!IsJpeg(bytes)) {
            Error(path, "(file)", "not a JPEG image (named by " + key + ")");
            return;
        }
        std::string error;
        // The pixels are dropped at once; only whether decoding succeeds matters here.
        if (!Surface::Decode(bytes.data(), bytes.size(), error)) {
            Error(path, "(file)", error);
        }
    }

    // Category ids, banner tags and level tags all go through this one rule.
    void CheckTag(const std::string& key, const std::string& tag) {
        if (!ContentNames::IsSafeFileName(tag)) {
            Error(ConfigFile, key, "\"" + tag + "\" is not safe as a file name (letters, digits, \"-\", \"_\", \".\")");
        }
    }

    // The three sections are examined independently: a missing or mistyped one is reported by
    // Require and the others are still checked.
    void CheckConfig() {
        Json root;
        if (!LoadJson(ConfigFile, root)) {
            return;
        }
        if (!root.is_object()) {
            Error(ConfigFile, "(document)", "expected an object");
            return;
        }
        WarnUnknownKeys(ConfigFile, root, "", {"CategoryOrder", "Banners", "Packs"});

        if (const Json* order = Require(ConfigFile, root, "", "CategoryOrder", JsonKind::Array)) {
            // Maps each id to the index where it first stood.
            std::map<std::string, std::size_t> seen;
            for (std::size_t i = 0; i < order->size(); ++i) {
                const std::string key = "CategoryOrder[" + std::to_string(i) + "]";
                const Json& id = (*order)[i];
                if (!id.is_string()) {
                    Error(ConfigFile, key, "expected a string, found " + id.dump());
                    continue;
                }
                const std::string text = id.get<std::string>();
                if (text == "all") {
                    Error(ConfigFile, key, "\"all\" is the built-in category and must not be listed");
                    continue;
                }
                // emplace leaves an existing entry alone, so each repeat names the first place:
                // for "a", "b", "a" the message at index 2 says that it repeats CategoryOrder[0].
                const auto [where, isNew] = seen.emplace(text, i);
                if (!isNew) {
                    Error(ConfigFile, key, "\"" + text + "\" repeats CategoryOrder[" + std::to_string(where->second) + "]");
                    continue;
                }
                CheckTag(key, text);
            }
        }

        if (const Json* banners = Require(ConfigFile, root, "", "Banners", JsonKind::Array)) {
            // Works like the map for CategoryOrder, but a repeated tag is only a warning, since
            // the game can still use the later banner.
            std::map<std::string, std::size_t> seen;
            for (std::size_t i = 0; i < banners->size(); ++i) {
                const std::string path = "Banners[" + std::to_string(i) + "]";
                const Json& banner = (*banners)[i];
                if (!banner.is_object()) {
                    Error(ConfigFile, path, "expected an object");
                    continue;
                }
                WarnUnknownKeys(ConfigFile, banner, path, {"Title", "Path", "Tag", "Version"});
                // The results are ignored on purpose: Require reports a missing or mistyped
                // member, and the values need no further test.
                Require(ConfigFile, banner, path, "Title", JsonKind::String);
                Require(ConfigFile, banner, path, "Version", JsonKind::Integer);
                if (const Json* file = Require(ConfigFile, banner, path, "Path", JsonKind::String)) {
                    CheckJpegFile(path + ".Path", file->get<std::string>());
                }
                if (const Json* tag = Require(ConfigFile, banner, path, "Tag", JsonKind::String)) {
                    const std::string text = tag->get<std::string>();
                    CheckTag(path + ".Tag", text);
                    // Done even when CheckTag has just complained, so a tag can be reported both
                    // as unfit and as repeated.
                    const auto [where, isNew] = seen.emplace(text, i);
                    if (!isNew) {
                        Warning(ConfigFile, path + ".Tag",
                                "\"" + text + "\" repeats Banners[" + std::to_string(where->second) +
                                    "].Tag; the game keeps only this later banner, at the earlier place");
                    }
                }
            }
        }

        if (const Json* packs = Require(ConfigFile, root, "", "Packs", JsonKind::Array)) {
            // Declared outside the loop over the packs, so level names have to be unique across
            // the whole configuration and not just within one pack.
            std::map<std::string, std::string> names;
            for (std::size_t p = 0; p < packs->size(); ++p) {
                const std::string path = "Packs[" + std::to_string(p) + "]";
                const Json& pack = (*packs)[p];
                if (!pack.is_object()) {
                    Error(ConfigFile, path, "expected an object");
                    continue;
                }
                WarnUnknownKeys(ConfigFile, pack, path, {"Date", "Levels"});
                if (const Json* date = Require(ConfigFile, pack, path, "Date", JsonKind::String)) {
                    // The string only has to parse; the order of the packs' dates and repeated
                    // dates are not looked at.
                    if (!ConfigDate::Parse(date->get<std::string>())) {
                        Error(ConfigFile, path + ".Date",
                              "\"" + date->get<std::string>() + "\" is not a date (2021-06-15 or 2021-06-15T10:00:00)");
                    }
                }
                if (const Json* levels = Require(ConfigFile, pack, path, "Levels", JsonKind::Array)) {
                    for (std::size_t l = 0; l < levels->size(); ++l) {
                        CheckLevel(path + ".Levels[" + std::to_string(l) + "]", (*levels)[l], names);
                    }
                }
            }
        }
    }

    // `names` maps each level name to the configuration path of the first level that used it and
    // is filled here, level by level. A fault in one member does not keep the other members from
    // being checked.
    void CheckLevel(const std::string& path, const Json& level, std::map<std::string, std::string>& names) {
        if (!level.is_object()) {
            Error(ConfigFile, path, "expected an object");
            return;
        }
        WarnUnknownKeys(ConfigFile, level, path, {"Tags", "PreviewPath", "DataPath", "Version"});
        if (const Json* tags = Require(ConfigFile, level, path, "Tags", JsonKind::Array)) {
            // Tags are checked one by one: neither a repeated tag nor one absent from
            // CategoryOrder is reported.
            for (std::size_t t = 0; t < tags->size(); ++t) {
                const std::string key = path + ".Tags[" + std::to_string(t) + "]";
                if (!(*tags)[t].is_string()) {
                    Error(ConfigFile, key, "expected a string, found " + (*tags)[t].dump());
                } else if ((*tags)[t].get<std::string>() == "all") {
                    Error(ConfigFile, key, "\"all\" is the built-in category; a level cannot carry it as a tag");
                } else {
                    CheckTag(key, (*tags)[t].get<std::string>());
                }
            }
        }
        Require(ConfigFile, level, path, "Version", JsonKind::Integer);
        if (const Json* preview = Require(ConfigFile, level, path, "PreviewPath", JsonKind::String)) {
            const std::string previewPath = preview->get<std::string>();
            // A level has no name member of its own; its name is taken from the preview path, so
            // two previews in different folders can still collide.
            const std::string name(ContentNames::StemOf(previewPath));
            // An unfit name is not entered in the map, so it is never reported as a duplicate as
            // well.
            if (!ContentNames::IsSafeFileName(name)) {
                Error(ConfigFile, path + ".PreviewPath",
                      "the level name \"" + name + "\" taken from it is not safe as a file name");
            } else {
                const auto [where, isNew] = names.emplace(name, path);
                if (!isNew) {
                    Error(ConfigFile, path + ".PreviewPath",
                          "the level name \"" + name + "\" is already used by " + where->second);
                }
            }
            // Runs whatever came of the name, so a bad name and a bad picture both show up in one
            // run.
            CheckJpegFile(path + ".PreviewPath", previewPath);
        }
        if (const Json* data = Require(ConfigFile, level, path, "DataPath", JsonKind::String)) {
            const std::string dataPath = data->get<std::string>();
            // Each step needs the one before it: the path is joined to the root only once it is
            // accepted, and the bundle is opened only once it is a regular file.
            if (!ContentNames::IsSafeRelativePath(dataPath)) {
                Error(ConfigFile, path + ".DataPath", "\"" + dataPath + "\" is not a safe relative path");
            } else if (!std::filesystem::is_regular_file(_root / (PlatformFolder + dataPath))) {
                Error(ConfigFile, path + ".DataPath", "file \"" + std::string(PlatformFolder) + dataPath + "\" is missing");
            } else {
                CheckBundle(std::string(PlatformFolder) + dataPath);
            }
        }
    }

    // Goes through the bundle in stages. Failing to open it, to find or read its asset, or to
    // parse that asset ends the check, because the later stages need the document; problems found
    // after that are collected side by side. Two levels that name the same DataPath have it
    // checked twice.
    void CheckBundle(const std::string& file) {
        std::string error;
        std::unique_ptr<BundleArchive> archive = BundleArchive::Open(_root / file, error);
        if (!archive) {
            Error(file, "(file)", error);
            return;
        }
        // An unfit entry name is an error but does not end the check: entries are read into memory
        // here and not unpacked to disk.
        for (const std::string& entry : archive->EntryNames()) {
            if (!BundleArchive::IsSafeEntryName(entry)) {
                Error(file, "(entries)", "entry name \"" + entry + "\" is unsafe (it could reach outside a folder)");
            }
        }
        const std::string asset(BundleArchive::AssetEntryName);
        if (!archive->HasEntry(asset)) {
            Error(file, asset, "missing: the bundle has no \"Bundle.asset\"");
            return;
        }
        std::vector<std::uint8_t> bytes;
        if (!archive->ReadEntry(asset, bytes, error)) {
            Error(file, asset, error);
            return;
        }
        BundleDocument document;
        // The bytes are viewed and not copied, and the fairness check reads the same bytes again
        // below, so the vector has to stay unchanged until then.
        if (!BundleDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), document,
                                   error)) {
            // The part before the first ": " is the place inside the document: "items[2].id:
            // missing" is filed under "Bundle.asset: items[2].id" with the message "missing".
            const std::size_t split = error.find(": ");
            if (split == std::string::npos) {
                Error(file, asset, error);
            } else {
                Error(file, asset + ": " + error.substr(0, split), error.substr(split + 2));
            }
            return;
        }

        // Decode each image once, for its size.
        std::map<std::string, std::pair<int, int>> sizes;
        // Images that could not be read or decoded. Without it, each further sprite on the same
        // image would repeat the error.
        std::set<std::string> broken;
        // Returns a pointer into `sizes`, which later insertions do not invalidate, or null once
        // the image has been reported. An unreadable image is filed under the first sprite that
        // names it, one that does not decode under its own entry name.
        auto sizeOf = [&](const std::string& image, const std::string& key) -> const std::pair<int, int>* {
            if (const auto found = sizes.find(image); found != sizes.end()) {
                return &found->second;
            }
            if (broken.count(image)) {
                return nullptr;
            }
            std::vector<std::uint8_t> data;
            std::string readError;
            if (!archive->ReadEntry(image, data, readError)) {
                Error(file, asset + ": " + key + ".image", readError);
                broken.insert(image);
                return nullptr;
            }
            Surface surface = Surface::Decode(data.data(), data.size(), readError);
            if (!surface) {
                Error(file, image, readError);
                broken.insert(image);
                return nullptr;
            }
            return &(sizes[image] = {surface.Width(), surface.Height()});
        };
        document.ForEachSprite([&](const std::string& key, const BundleSprite& sprite) {
            const std::pair<int, int>* size = sizeOf(sprite.Image, key);
            if (!size) {
                return;
            }
            const BundleRect& r = sprite.Rect;
            // Touching the edge is allowed: in an image 512 wide, X 500 with Width 12 ends at 512
            // and passes, and Width 13 is an error.
            if (r.X + r.Width > size->first || r.Y + r.Height > size->second) {
                Error(file, asset + ": " + key + ".rect",
                      "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.Width) + " x " +
                          std::to_string(r.Height) + ") reaches outside " + sprite.Image + " (" +
                          std::to_string(size->first) + " x " + std::to_string(size->second) + ")");
            }
        });

        // Taken from the document and not from the decoded image, so positions are still checked
        // when the picture itself is broken.
        const float width = static_cast<float>(document.Background.Rect.Width);
        const float height = static_cast<float>(document.Background.Rect.Height);
        if (document.Items.empty()) {
            Warning(file, asset + ": items", "the level has no items; it is complete as soon as it opens");
        }
        for (std::size_t i = 0; i < document.Items.size(); ++i) {
            const glm::vec2 centre = BundleDocument::CentreForPosition(document.Kind, document.Items[i].Position());
            // Judges only the centre, edges included, so an item may hang partly over the border.
            // In a picture 1000 wide, a centre at 1000 passes and one at 1000.5 does not.
            if (centre.x < 0.0f || centre.y < 0.0f || centre.x > width || centre.y > height) {
                Error(file, asset + ": items[" + std::to_string(i) + "].coords",
                      "item \"" + document.Items[i].Id + "\" lands at (" + std::to_string(centre.x) + ", " +
                          std::to_string(centre.y) + "), outside the " + std::to_string(static_cast<int>(width)) +
                          " x " + std::to_string(static_cast<int>(height)) + " picture");
            }
        }
        for (std::size_t i = 0; i < document.EnvironmentsItems.size(); ++i) {
            const BundleMask& mask = document.EnvironmentsItems[i];
            const glm::vec2 centre = BundleDocument::CentreForMaskPosition(mask.Position);
            // Masks are judged by their extent, unlike items, because one that reaches in from
            // outside still covers something. A mask 200 wide with its centre at -100 ends exactly
            // at 0 and passes; at -101 it lies off the picture.
            const float halfW = mask.Sprite.Rect.Width * 0.5f;
            const float halfH = mask.Sprite.Rect.Height * 0.5f;
            if (centre.x + halfW < 0.0f || centre.y + halfH < 0.0f || centre.x - halfW > width ||
                centre.y - halfH > height) {
                Error(file, asset + ": _environmentsItems[" + std::to_string(i) + "].Position",
                      "the mask lies entirely off the picture");
            }
        }

        // Fairness: every item large enough, visible, apart, unlike the decoys, with a true icon.
        LevelFairnessSummary fairness = BundleFairness::Check(
            *archive, document, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
            [&](const std::string& key, const std::string& message) { Error(file, asset + ": " + key, message); });
        // The fairness check does not know the file's name, so it is filled in here for the report
        // table.
        fairness.File = file;
        // Reached only by bundles whose document parsed, so a level that failed earlier has
        // problems in the report but no row in the table.
        _report.Levels.push_back(std::move(fairness));
    }

    // The file is optional, and so is each key in it: only values that are present are checked for
    // their kind.
    void CheckRemoteConfig() {
        if (!std::filesystem::exists(_root / RemoteConfigFile)) {
            return;
        }
        Json root;
        if (!LoadJson(RemoteConfigFile, root)) {
            return;
        }
        if (!root.is_object()) {
            Error(RemoteConfigFile, "(document)", "expected an object of key-value pairs");
            return;
        }
        // The keys the game knows and the kind each must have; a key that is not in this table
        // gets the warning below.
        static const std::pair<const char*, JsonKind> Keys[] = {
            {"start_hints", JsonKind::Integer},        {"promo_hint_interval", JsonKind::Integer},
            {"is_promo_hint_enabled", JsonKind::Boolean}, {"interstitial_delay", JsonKind::Integer},
            {"interstitial_start_level", JsonKind::Integer}, {"interstitial_end_level", JsonKind::Boolean},
        };
        // Walks the file's keys and not the table, which is why a known key that is absent goes
        // unreported.
        for (const auto& [key, value] : root.items()) {
            bool isKnown = false;
            for (const auto& [name, kind] : Keys) {
                if (key == name) {
                    isKnown = true;
                    if (!IsKind(value, kind)) {
                        Error(RemoteConfigFile, key, std::string("expected ") + KindText(kind) + ", found " + value.dump());
                    }
                }
            }
            if (!isKnown) {
                Warning(RemoteConfigFile, key, "unknown key; the game ignores it");
            }
        }
    }

    // Optional like the remote configuration, but once the file exists its one required member
    // must be there as a boolean. Other members are accepted without a warning.
    void CheckConsentAnswer() {
        if (!std::filesystem::exists(_root / ConsentFile)) {
            return;
        }
        Json root;
        if (!LoadJson(ConsentFile, root)) {
            return;
        }
        if (!root.is_object()) {
            Error(ConsentFile, "(document)", "expected an object");
            return;
        }
        Require(ConsentFile, root, "", "is_request_in_eea_or_unknown", JsonKind::Boolean);
    }

    std::filesystem::path _root;
    // Filled by all the checks and left moved-from after Run.
    ValidationReport _report;
};

}  // namespace

// Gives one line such as "error: config.json: Packs[0].Date: missing".
std::string ContentProblem::ToString() const {
    return std::string(Severity == ProblemSeverity::Error ? "error: " : "warning: ") + File + ": " + Key + ": " + Message;
}

// Counts afresh on each call and leaves warnings out, so a report with nothing but warnings gives
// 0.
std::size_t ValidationReport::ErrorCount() const {
    std::size_t count = 0;
    for (const ContentProblem& problem : Problems) {
        count += problem.Severity == ProblemSeverity::Error ? 1 : 0;
    }
    return count;
}

// Only stores the path; nothing is read before Run.
ContentValidator::ContentValidator(std::filesystem::path root) : _root(std::move(root)) {}

// Each call builds a new Checker, so repeated runs read the folder again and do not add up their
// problems.
ValidationReport ContentValidator::Run() const {
    Checker checker(_root);
    return checker.Run();
}

}  // namespace orvia
