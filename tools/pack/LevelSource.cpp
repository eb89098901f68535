/*
 * Reads and writes level source folders: a JSON description plus the image files it names. Load
 * reads the description, has ParseDescription check its fields, then decodes each image and checks
 * that items and masks lie on the picture. Save goes the other way, writing images first and then
 * the text from DescriptionJson. WriteTemplate uses the same text for an empty level. Inside the
 * two reading methods a problem is thrown as a SourceFailure and turned into an error string
 * before returning.
 */
#include "pack/LevelSource.h"

#include "common/ContentNames.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace orvia {

namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// Carries a finished message from a helper up to the catch block in ParseDescription or Load. It
// is not derived from std::exception, so a handler for that type would not catch it.
struct SourceFailure {
    std::string Message;
};

// Puts the place before the problem, as in "items[2].x: missing". Being noreturn, it lets the
// helpers go on after a failed check without a return value for that branch.
[[noreturn]] void Fail(const std::string& key, const std::string& problem) { throw SourceFailure{key + ": " + problem}; }

// Takes the key to look up and, separately, the full path to show in messages: "x" is looked up
// while "items[2].x" is reported. The callers first make sure that object really is a JSON object.
// The reference points into that object and lasts only as long as it does.
const Json& Member(const Json& object, const std::string& key, const std::string& path) {
    const auto found = object.find(key);
    if (found == object.end()) {
        Fail(path, "missing");
    }
    return *found;
}

std::string StringAt(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = Member(object, key, path);
    if (!value.is_string()) {
        Fail(path, "expected a string");
    }
    return value.get<std::string>();
}

// Accepts whole numbers from -100000 to 100000, both ends included; 12.0 is refused because the
// parser stores it as a floating-point value. The value is compared as long long before it is
// narrowed to int. The limit also leaves plenty of room for the sums of offset and image size in
// Load.
int IntAt(const Json& object, const std::string& key, const std::string& path) {
    const Json& value = Member(object, key, path);
    if (!value.is_number_integer() || value.get<long long>() < -100000 || value.get<long long>() > 100000) {
        Fail(path, "expected a whole number of pixels");
    }
    return value.get<int>();
}

// The path is checked while the description is being parsed, before Load joins it to the level
// folder and opens anything.
std::string FileAt(const Json& object, const std::string& key, const std::string& path) {
    std::string file = StringAt(object, key, path);
    if (!ContentNames::IsSafeRelativePath(file)) {
        Fail(path, "\"" + file + "\" is not a safe relative file path");
    }
    return file;
}

// Returns false when the file cannot be opened or a read goes wrong. An empty file counts as read,
// with no bytes, and is left for the JSON parser or image decoder to judge.
bool ReadFile(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Looks at the content and not at the file extension: a JPEG begins with the start marker FF D8,
// and the next marker begins with FF again.
bool IsJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() > 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Reads and decodes one image, throwing with the given key when either step fails, so a returned
// surface is always filled. keepJpeg may be null, as it is for items and masks.
Surface LoadImage(const std::filesystem::path& folder, const std::string& file, const std::string& key,
                  std::vector<std::uint8_t>* keepJpeg) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(folder / file, bytes)) {
        Fail(key, "file \"" + file + "\" is missing or unreadable");
    }
    std::string error;
    Surface surface = Surface::Decode(bytes.data(), bytes.size(), error);
    if (!surface) {
        Fail(key, "\"" + file + "\": " + error);
    }
    // The raw bytes are given away only after decoding has used them. For other formats keepJpeg
    // is left alone, and an empty PictureJpeg is what later tells LevelPacker to encode the
    // picture.
    if (keepJpeg && IsJpeg(bytes)) {
        *keepJpeg = std::move(bytes);
    }
    return surface;
}

// Closing before the test flushes the text, so a full disk is noticed here and not lost in the
// destructor.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace

// Checks the text alone and opens no image files, so the surfaces in the result are still empty.
// The fields go into a local result that replaces source only at the end; on failure source keeps
// its old content.
bool LevelSource::ParseDescription(std::string_view json, LevelSource& source, std::string& error) {
    Json root;
    // Syntax errors have a handler of their own because the parser throws its own exception type;
    // problems with the content come from the second block as SourceFailure.
    try {
        root = Json::parse(json.begin(), json.end());
    } catch (const Json::parse_error& parseError) {
        error = std::string(DescriptionFileName) + ": not JSON: " + parseError.what();
        return false;
    }
    try {
        if (!root.is_object()) {
            Fail("(document)", "expected an object");
        }
        LevelSource result;
        result.Name = StringAt(root, "name", "name");
        // The name has to work as a file name because the pack command builds the default bundle
        // and preview names from it.
        if (!ContentNames::IsSafeFileName(result.Name)) {
            Fail("name", "\"" + result.Name + "\" is not safe as a file name (letters, digits, \"-\", \"_\", \".\")");
        }
        const std::string kind = StringAt(root, "kind", "kind");
        if (kind == "plain") {
            result.Kind = BundleLevelKind::Plain;
        } else if (kind == "vanishing") {
            result.Kind = BundleLevelKind::Vanishing;
        } else {
            Fail("kind", "\"" + kind + "\" is neither \"plain\" nor \"vanishing\"");
        }
        result.Picture = FileAt(root, "picture", "picture");
        const Json& items = Member(root, "items", "items");
        if (!items.is_array()) {
            Fail("items", "expected an array");
        }
        std::set<std::string> ids;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string path = "items[" + std::to_string(i) + "]";
            if (!items[i].is_object()) {
                Fail(path, "expected an object");
            }
            LevelSourceItem item;
            item.Id = StringAt(items[i], "id", path + ".id");
            if (item.Id.empty()) {
                Fail(path + ".id", "must not be empty");
            }
            // insert reports false in second when the id is already in the set, so with two items
            // called "key" the later one is named in the error. Ids must be unique because
            // LevelPacker finds an item's scene record by its id.
            if (!ids.insert(item.Id).second) {
                Fail(path + ".id", "\"" + item.Id + "\" is used twice");
            }
            item.Image = FileAt(items[i], "image", path + ".image");
            // The icon is optional. Icon stays empty without it, and the packer then makes one
            // from the item image.
            if (items[i].contains("icon")) {
                item.Icon = FileAt(items[i], "icon", path + ".icon");
            }
            item.X = IntAt(items[i], "x", path + ".x");
            item.Y = IntAt(items[i], "y", path + ".y");
            // The look is optional as a whole, but once present it needs its image and both
            // coordinates.
            if (items[i].contains("look")) {
                const Json& look = items[i]["look"];
                if (!look.is_object()) {
                    Fail(path + ".look", "expected an object { \"image\", \"x\", \"y\" }");
                }
                item.Look = FileAt(look, "image", path + ".look.image");
                item.LookX = IntAt(look, "x", path + ".look.x");
                item.LookY = IntAt(look, "y", path + ".look.y");
            }
            result.Items.push_back(std::move(item));
        }
        if (root.contains("masks")) {
            const Json& masks = root["masks"];
            if (!masks.is_array()) {
                Fail("masks", "expected an array");
            }
            // An empty list is allowed for a plain level because DescriptionJson writes "masks"
            // for every level, and its output has to be readable again.
            if (!masks.empty() && result.Kind != BundleLevelKind::Vanishing) {
                Fail("masks", "only a vanishing level has masks");
            }
            for (std::size_t i = 0; i < masks.size(); ++i) {
                const std::string path = "masks[" + std::to_string(i) + "]";
                if (!masks[i].is_object()) {
                    Fail(path, "expected an object");
                }
                LevelSourceMask mask;
                mask.Image = FileAt(masks[i], "image", path + ".image");
                mask.X = IntAt(masks[i], "x", path + ".x");
                mask.Y = IntAt(masks[i], "y", path + ".y");
                result.Masks.push_back(std::move(mask));
            }
        }
        if (root.contains(SceneRecord::Key)) {
            SceneRecord scene;
            std::string sceneError;
            if (!SceneRecord::FromJson(root[SceneRecord::Key], scene, sceneError)) {
                // The record's parser supplies its own message, so it is thrown as it is instead
                // of going through Fail with another key.
                throw SourceFailure{sceneError};
            }
            result.Scene = std::move(scene);
        }
        source = std::move(result);
        return true;
    } catch (const SourceFailure& failure) {
        error = std::string(DescriptionFileName) + ": " + failure.Message;
        return false;
    }
}

// Brings in the description and then its images, again in a local result, so source is replaced
// only when the whole level has passed. On failure the message begins with the path of the
// description file.
bool LevelSource::Load(const std::filesystem::path& folder, LevelSource& source, std::string& error) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(folder / DescriptionFileName, bytes)) {
        error = (folder / DescriptionFileName).string() + ": missing or unreadable";
        return false;
    }
    LevelSource result;
    if (!ParseDescription(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), result,
                          error)) {
        return false;
    }
    try {
        // The picture goes first because its size is what items and masks are checked against. It
        // is also the one image whose original JPEG bytes are kept.
        result.PictureSurface = LoadImage(folder, result.Picture, "picture", &result.PictureJpeg);
        const int width = result.PictureSurface.Width();
        const int height = result.PictureSurface.Height();
        for (std::size_t i = 0; i < result.Items.size(); ++i) {
            LevelSourceItem& item = result.Items[i];
            const std::string path = "items[" + std::to_string(i) + "]";
            item.ImageSurface = LoadImage(folder, item.Image, path + ".image", nullptr);
            if (!item.Icon.empty()) {
                item.IconSurface = LoadImage(folder, item.Icon, path + ".icon", nullptr);
            }
            if (!item.Look.empty()) {
                item.LookSurface = LoadImage(folder, item.Look, path + ".look.image", nullptr);
            }
            // An item must lie wholly on the picture, though it may touch the edge. On a picture
            // 1000 wide, an image 100 wide passes at X 900 and fails at 901.
            if (item.X < 0 || item.Y < 0 || item.X + item.ImageSurface.Width() > width ||
                item.Y + item.ImageSurface.Height() > height) {
                Fail(path, "the image (" + std::to_string(item.ImageSurface.Width()) + " x " +
                               std::to_string(item.ImageSurface.Height()) + " at " + std::to_string(item.X) + ", " +
                               std::to_string(item.Y) + ") does not lie wholly on the " + std::to_string(width) +
                               " x " + std::to_string(height) + " picture");
            }
        }
        for (std::size_t i = 0; i < result.Masks.size(); ++i) {
            LevelSourceMask& mask = result.Masks[i];
            const std::string path = "masks[" + std::to_string(i) + "]";
            mask.ImageSurface = LoadImage(folder, mask.Image, path + ".image", nullptr);
            // A mask may hang over an edge as long as some of it is on the picture. With a width
            // of 80, X -50 passes because 30 is above 0, while X -80 ends exactly at the edge and
            // fails.
            const bool overlaps = mask.X < width && mask.Y < height && mask.X + mask.ImageSurface.Width() > 0 &&
                                  mask.Y + mask.ImageSurface.Height() > 0;
            if (!overlaps) {
                Fail(path, "the mask lies entirely off the picture");
            }
        }
    } catch (const SourceFailure& failure) {
        error = (folder / DescriptionFileName).string() + ": " + failure.Message;
        return false;
    }
    source = std::move(result);
    return true;
}

// Uses ordered_json, which keeps keys in the order they are added, where the plain json type would
// sort them. Optional parts, such as icon, look and scene, are left out when not set, which
// matches how ParseDescription tests for them.
std::string LevelSource::DescriptionJson() const {
    OrderedJson root;
    root["format"] = 1;
    root["name"] = Name;
    root["kind"] = Kind == BundleLevelKind::Vanishing ? "vanishing" : "plain";
    root["picture"] = Picture;
    OrderedJson items = OrderedJson::array();
    for (const LevelSourceItem& item : Items) {
        OrderedJson json;
        json["id"] = item.Id;
        json["image"] = item.Image;
        if (!item.Icon.empty()) {
            json["icon"] = item.Icon;
        }
        json["x"] = item.X;
        json["y"] = item.Y;
        if (!item.Look.empty()) {
            OrderedJson look;
            look["image"] = item.Look;
            look["x"] = item.LookX;
            look["y"] = item.LookY;
            json["look"] = std::move(look);
        }
        items.push_back(std::move(json));
    }
    root["items"] = std::move(items);
    OrderedJson masks = OrderedJson::array();
    for (const LevelSourceMask& mask : Masks) {
        OrderedJson json;
        json["image"] = mask.Image;
        json["x"] = mask.X;
        json["y"] = mask.Y;
        masks.push_back(std::move(json));
    }
    root["masks"] = std::move(masks);
    if (Scene) {
        root[SceneRecord::Key] = Scene->ToJson();
    }
    // An indent of two spaces and a closing newline keep the file easy to edit by hand.
    return root.dump(2) + "\n";
}

// Writes the images first and the description last, so when an image fails the description has not
// been touched. Surfaces that are not loaded are skipped without an error, though the description
// still names their files. Files written before a failure stay in place.
bool LevelSource::Save(const std::filesystem::path& folder, std::string& error) const {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    // Creates the subfolders a name such as items/key.png needs and returns the full path. If that
    // does not work, the write that follows fails and reports it.
    auto prepare = [&](const std::string& file) {
        const std::filesystem::path path = folder / file;
        std::filesystem::create_directories(path.parent_path(), ec);
        return path;
    };
    if (PictureSurface) {
        const std::filesystem::path path = prepare(Picture);
        // Kept JPEG bytes are written back unchanged, so loading and saving a level does not wear
        // down its picture. Otherwise the file name decides between PNG and JPEG.
        if (!PictureJpeg.empty()) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(PictureJpeg.data()), static_cast<std::streamsize>(PictureJpeg.size()));
            if (!out) {
                error = "cannot write " + path.string();
                return false;
            }
        } else if (Picture.ends_with(".png") ? !PictureSurface.SavePng(path, error)
                                             : !PictureSurface.SaveJpg(path, 92, error)) {
            return false;
        }
    }
    for (const LevelSourceItem& item : Items) {
        // Short-circuiting matters here: prepare runs only for a surface that exists, so no
        // folders are made for images that are not written.
        if (item.ImageSurface && !item.ImageSurface.SavePng(prepare(item.Image), error)) {
            return false;
        }
        if (!item.Icon.empty() && item.IconSurface && !item.IconSurface.SavePng(prepare(item.Icon), error)) {
            return false;
        }
        if (!item.Look.empty() && item.LookSurface && !item.LookSurface.SavePng(prepare(item.Look), error)) {
            return false;
        }
    }
    for (const LevelSourceMask& mask : Masks) {
        if (mask.ImageSurface && !mask.ImageSurface.SavePng(prepare(mask.Image), error)) {
            return false;
        }
    }
    return WriteText(folder / DescriptionFileName, DescriptionJson(), error);
}

// Creates the folder if needed and puts a description without items in it. An existing description
// is never replaced: it is looked for first, which gives the clearer message, and the exclusive
// open below settles the matter.
bool LevelSource::WriteTemplate(const std::filesystem::path& folder, BundleLevelKind kind, std::string& error) {
    std::error_code ec;
    const std::filesystem::path path = folder / DescriptionFileName;
    if (std::filesystem::exists(path, ec)) {
        error = path.string() + " already exists; not replacing it";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    LevelSource empty;
    // The absolute path gives even "." a usable name. In /work/attic it becomes "/work/attic/"
    // once normalised, whose file name is empty because of the trailing slash, and its parent path
    // then ends in "attic".
    std::filesystem::path normal = std::filesystem::absolute(folder).lexically_normal();
    if (normal.filename().empty()) {
        normal = normal.parent_path();
    }
    const std::string folderName = normal.filename().string();
    // ParseDescription refuses names that do not pass this check, so a folder called, say,
    // "a/b"-style or otherwise unsuitable falls back to a fixed name.
    empty.Name = ContentNames::IsSafeFileName(folderName) ? folderName : "new-level";
    empty.Kind = kind;
    // Open exclusively: if another writer created the file meanwhile, it is still not replaced.
    std::FILE* file = std::fopen(path.string().c_str(), "wx");
    if (!file) {
        error = path.string() + " already exists or cannot be created; not replacing it";
        return false;
    }
    const std::string text = empty.DescriptionJson();
    const bool isWritten = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The file is closed even when the write fell short, so the handle is not leaked. The result
    // of closing counts as well, because buffered text may reach the disk only then.
    const bool isClosed = std::fclose(file) == 0;
    if (!isWritten || !isClosed) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace orvia
