/*
 * Turns one seed into a content folder in two phases: the main thread first decides everything
 * about each level, then workers build the levels from those decisions. The glyph objects, the
 * photo index and the cut-out pictures are finished before the first worker starts and are shared
 * by const reference, so nothing there needs a lock. Each level, banner and ad batch gets a stream
 * forked from the root by number, not by drawing from a shared generator. Banners, ads and JSON
 * follow once the workers have joined, and the JSON comes last because it names the files made
 * before it.
 */
#include "demo/DemoGenerator.h"

#include "demo/DemoRandom.h"
#include "demo/PictureLibrary.h"
#include "demo/SceneComposer.h"
#include "demo/SceneThemes.h"
#include "engine/core/Log.h"
#include "image/ImageOps.h"
#include "pack/LevelPacker.h"
#include "pack/LevelSource.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace orvia {

namespace {

using OrderedJson = nlohmann::ordered_json;

// One row per category. Tag does several jobs: it names the banner file, goes into the JSON and
// picks the scene theme, so changing it changes all three.
struct CategoryInfo {
    const char* Tag;
    const char* Title;
    const char* Glyph;
};

constexpr CategoryInfo Categories[] = {
    {"nature", "Nature", "\U0001F333"},
    {"city", "City", "\U0001F306"},
    {"animals", "Animals", "\U0001F43E"},
    {"places", "Places", "\U0001F682"},
    {"rare", "Rare finds", "\U0001F48E"},
};
// The first four are ordinary categories a level is sorted into; "rare" is special (kept out of "all").
constexpr int OrdinaryCategories = 4;
// "places" and "rare" are left out on purpose: their categories come from the levels' tags.
constexpr const char* CategoryOrder[] = {"nature", "city", "animals"};

// Matched by index with PackFolders and with LevelPlan::Pack. Generate marks packs 0 and 1 as
// released, so the future date has to stay last.
constexpr const char* PackDates[] = {"2024-03-01", "2025-01-15T10:00:00", DemoGenerator::FutureDate};
constexpr const char* PackFolders[] = {"pack1", "pack2", "pack3"};

// Every object of every theme, rendered once before the workers start and only read by them;
// and the big glyph of each category for its banner.
class SceneLibrary {
public:
    explicit SceneLibrary(const EmojiRenderer& renderer) : _hasFont(renderer.IsAvailable()) {
        int index = 0;
        // Maps a glyph's Id to its place in _objects, so a glyph listed in several themes is
        // rendered once and shared. BuildLevel depends on this sharing when it compares objects by
        // address.
        std::map<std::string, std::size_t> byId;
        for (const SceneTheme& theme : SceneThemes::All()) {
            // Positions rather than pointers, because _objects still grows in this loop and a
            // reallocation would leave pointers dangling.
            std::vector<std::size_t> members;
            for (const SceneGlyph& glyph : theme.Glyphs) {
                const std::string id = glyph.Id;
                if (const auto found = byId.find(id); found != byId.end()) {
                    members.push_back(found->second);
                    continue;
                }
                Surface surface;
                if (_hasFont) {
                    if (!renderer.Provides(glyph.Text)) {
                        // The glyph is dropped from this theme and not entered in byId, so with a
                        // font present a theme can end up shorter than its list, even empty.
                        continue;  // an older font without this emoji
                    }
                    surface = renderer.Render(glyph.Text);
                    if (!surface) {
                        continue;
                    }
                } else {
                    surface = Fallback(index++);
                }
                byId[id] = _objects.size();
                members.push_back(_objects.size());
                _objects.push_back(SceneObject::Make(id, std::string(glyph.FamilyName()), std::move(surface)));
            }
            _themes.emplace_back(theme.Name, std::move(members));
        }
        for (const CategoryInfo& category : Categories) {
            // One surface is pushed for each row whatever happens, which keeps _categories aligned
            // with Categories. The disc counter runs on from the objects, so a category's disc
            // gets a hue of its own instead of starting again at 0.
            Surface surface = _hasFont ? renderer.Render(category.Glyph) : Surface();
            _categories.push_back(surface ? std::move(surface) : Fallback(index++));
        }
    }

    bool HasFont() const { return _hasFont; }
    const Surface& Category(std::size_t index) const { return _categories[index]; }

    // The objects of a theme, in the theme's order.
    std::vector<const SceneObject*> Theme(std::string_view name) const {
        std::vector<const SceneObject*> objects;
        for (const auto& [themeName, members] : _themes) {
            if (themeName == name) {
                for (const std::size_t member : members) {
                    objects.push_back(&_objects[member]);
                }
            }
        }
        return objects;
    }

private:
    // Without the emoji font, a bold coloured disc with a ring stands in for a glyph.
    static Surface Fallback(int index) {
        constexpr int Size = 128;
        // Steps of 47 degrees put neighbouring indexes far apart in hue, and as 47 and 360 share
        // no factor the first 360 indexes all differ. Index 1 gives hue 47, so h = 0.78, r = 1 and
        // g = 0.78, which becomes the colour (240, 196, 40).
        const float hue = static_cast<float>((index * 47) % 360);
        const float h = hue / 60.0f;
        const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
        float r = 0, g = 0, b = 0;
        if (h < 1) { r = 1; g = x; } else if (h < 2) { r = x; g = 1; } else if (h < 3) { g = 1; b = x; }
        else if (h < 4) { g = x; b = 1; } else if (h < 5) { r = x; b = 1; } else { r = 1; b = x; }
        const Rgba colour{static_cast<std::uint8_t>(40 + r * 200), static_cast<std::uint8_t>(40 + g * 200),
                          static_cast<std::uint8_t>(40 + b * 200), 255};
        Surface surface = Surface::Create(Size, Size);
        for (int py = 0; py < Size; ++py) {
            for (int px = 0; px < Size; ++px) {
                const float d = std::hypot(px + 0.5f - Size / 2.0f, py + 0.5f - Size / 2.0f);
                // Fully opaque up to 61 pixels from the centre, fading to nothing at 62, so the
                // disc has a smooth rim and a small margin inside its 128-pixel square.
                const float edge = std::clamp(Size / 2.0f - 2.0f - d, 0.0f, 1.0f);
                if (edge <= 0.0f) {
                    continue;
                }
                const bool isRing = d > Size * 0.3f && d < Size * 0.36f;
                const Rgba c = isRing ? Rgba{255, 255, 255, 255} : colour;
                surface.Set(px, py, {c.R, c.G, c.B, static_cast<std::uint8_t>(edge * 255)});
            }
        }
        return surface;
    }

    bool _hasFont;
    std::vector<SceneObject> _objects;
    std::vector<std::pair<std::string, std::vector<std::size_t>>> _themes;
    std::vector<Surface> _categories;
};

// Everything decided about a level before the workers start; they read it and do not change it.
// Pack indexes PackFolders and PackDates, and Rank runs from 0 for the first level to 1 for the
// last.
struct LevelPlan {
    int Index = 0;
    int Pack = 0;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::vector<std::string> Tags;
    int Photo = -1;  // -1: a generated picture
    std::string Name;
    float Rank = 0.0f;
};

// Written by the one worker that builds the level and read by the main thread after the join. Ok
// stays false on every early return, so a level counts as built only when BuildLevel reaches its
// end.
struct LevelOutcome {
    bool Ok = false;
    std::string Error;
    int ItemCount = 0;
    int MaskCount = 0;
    int DecoyCount = 0;
};

// Photographs (or generated pictures) at a modest size, for the shapes the scenes cut out.
struct CutOutSource {
    // The photo's index in the library, or -1 for a generated picture. BuildLevel uses it to keep
    // a level from getting cut-outs of its own background.
    int Photo = -1;
    Surface Picture;
};

// Keeps the aspect ratio: a 128 x 64 glyph with a long side of 50 becomes 50 x 25. The lower limit
// of 1 stops a very thin shape from rounding to zero pixels. The glyph must not be empty, as its
// longer side is the divisor.
Surface ScaledToLongSide(const Surface& glyph, float longSide) {
    const float scale = longSide / std::max(glyph.Width(), glyph.Height());
    return ImageOps::Resize(glyph, std::max(1, static_cast<int>(std::lround(glyph.Width() * scale))),
                            std::max(1, static_cast<int>(std::lround(glyph.Height() * scale))));
}

// Runs on a worker thread, so it touches nothing shared except through const references and
// reports failure in the outcome. `random` is a private copy whose draws are taken in a fixed
// order: picture, shuffle, item count, scene seed. An extra draw in between changes everything
// after it for the same seed.
LevelOutcome BuildLevel(const LevelPlan& plan, const DemoOptions& options, const PictureLibrary& pictures,
                        const SceneLibrary& library, const std::vector<CutOutSource>& cutOuts,
                        const std::filesystem::path& outFolder, DemoRandom random) {
    LevelOutcome outcome;
    const int width = options.PictureWidth;
    const int height = options.PictureHeight;
    SceneRequest request;
    request.Name = plan.Name;
    request.Kind = plan.Kind;
    if (plan.Photo >= 0) {
        request.Picture = pictures.LoadPhoto(static_cast<std::size_t>(plan.Photo), width, height, random, outcome.Error);
        if (!request.Picture) {
            outcome.Error = pictures.Photos()[static_cast<std::size_t>(plan.Photo)].Path.string() + ": " + outcome.Error;
            return outcome;
        }
    } else {
        std::string slug;
        // This must be the first use of `random`. The level's name was taken from an identical
        // stream in Generate, and the first draw picks the landscape's theme. The slug returned
        // here is therefore already part of plan.Name and is ignored.
        request.Picture = PictureLibrary::Generate(width, height, random, slug);
    }

    // Items and decoys come from the theme of the level's category, so nothing stands out.
    const SceneTheme& theme = SceneThemes::ForTags(plan.Tags);
    request.Theme = theme.Name;
    std::vector<const SceneObject*> objects = library.Theme(theme.Name);
    // Copied before the shuffle below, so the decoy list keeps the theme's own order.
    request.Decoys = objects;
    for (const SceneTheme& other : SceneThemes::All()) {
        if (std::string_view(other.Name) != theme.Name) {
            for (const SceneObject* object : library.Theme(other.Name)) {
                // Objects that this theme shares with another are left out of the accents.
                // Comparing addresses is enough, because the library holds one object per Id.
                if (std::find(objects.begin(), objects.end(), object) == objects.end()) {
                    request.Accents.push_back(object);
                }
            }
        }
    }
    random.Shuffle(objects);
    // At most half of the theme's objects become items, however many the options ask for: with 14
    // objects and a draw of 10, wanted is 7.
    const int wanted = std::min(random.Range(options.MinItems, options.MaxItems), static_cast<int>(objects.size()) / 2);
    std::set<std::string> families;
    for (const SceneObject* object : objects) {
        // One item per family: insert reports false for a family already taken. The shuffle
        // decides which member stands for its family. A theme with fewer families than `wanted`
        // gives fewer items, which is not an error.
        if (static_cast<int>(request.Items.size()) < wanted && families.insert(object->Family).second) {
            request.Items.push_back(object);
        }
    }
    for (const CutOutSource& source : cutOuts) {
        // Generated sources are always offered, photographs only when they are not this level's
        // background. With a single photograph in the library the list therefore stays empty.
        if (source.Photo < 0 || source.Photo != plan.Photo) {
            request.CutOutSources.push_back(&source.Picture);
        }
    }
    request.Difficulty = SceneComposer::DifficultyFor(plan.Rank);
    request.Seed = random.Next();
    SceneOutcome scene;
    // The request is moved away here and must not be read afterwards. The pointers it carried
    // refer to `library` and `cutOuts`, which Generate keeps alive until the workers have joined.
    if (!SceneComposer::Compose(std::move(request), scene, outcome.Error)) {
        outcome.Error = plan.Name + ": " + outcome.Error;
        return outcome;
    }
    LevelSource source = std::move(scene.Source);
    outcome.ItemCount = static_cast<int>(source.Items.size());
    outcome.MaskCount = static_cast<int>(source.Masks.size());
    outcome.DecoyCount = scene.DecoyCount;

    PackOptions packOptions;
    packOptions.PreviewCrop = 0.62f;
    // The DataPath that Generate puts into config.json is this path without the "Android" folder,
    // so the two have to change together. Names end in the level number, so no two workers write
    // the same file.
    const std::filesystem::path bundlePath =
        outFolder / "Android" / "levels" / PackFolders[plan.Pack] / (plan.Name + ".bundle");
    const std::filesystem::path previewPath = outFolder / "previews" / (plan.Name + ".jpg");
    if (!options.SourcesFolder.empty()) {
        // Round-trip through the folder an author would keep, so the demo packs what pack packs.
        const std::filesystem::path folder = options.SourcesFolder / plan.Name;
        std::error_code ec;
        // Clears what an earlier run left, so that stale files cannot be read back as part of this
        // level. Anything else stored under this name in the sources folder is deleted too.
        std::filesystem::remove_all(folder, ec);
        LevelSource reread;
        if (!source.Save(folder, outcome.Error) || !LevelSource::Load(folder, reread, outcome.Error)) {
            return outcome;
        }
        source = std::move(reread);
    }
    if (!LevelPacker::Pack(source, packOptions, bundlePath, previewPath, outcome.Error)) {
        outcome.Error = plan.Name + ": " + outcome.Error;
        return outcome;
    }
    outcome.Ok = true;
    return outcome;
}

// A banner as game art: the photograph, darkened toward the left where the game writes the
// category's name in the player's language, and a heap of the category's objects on the right
// around its big glyph.
bool BuildBanner(std::size_t category, const DemoOptions& options, const PictureLibrary& pictures, int photo,
                 const SceneLibrary& library, const std::filesystem::path& path, DemoRandom random, std::string& error) {
    const int width = options.BannerWidth;
    const int height = options.BannerHeight;
    Surface banner;
    if (photo >= 0) {
        banner = pictures.LoadPhoto(static_cast<std::size_t>(photo), width, height, random, error);
        if (!banner) {
            return false;
        }
    } else {
        std::string slug;
        banner = PictureLibrary::Generate(width, height, random, slug);
    }
    // A soft dark wash from the left edge, so light and dark photos alike carry a white title.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = banner.PixelAt(0, y);
        for (int x = 0; x < width; ++x) {
            // t is 1 at the left edge and reaches 0 at three quarters of the width. Squaring it
            // makes the wash fade out gently: on a 1080-pixel banner, x = 0 keeps 45% of the
            // brightness, x = 405 keeps 86%, and from x = 810 on nothing changes.
            const float t = std::clamp(1.0f - static_cast<float>(x) / (width * 0.75f), 0.0f, 1.0f);
            const float keep = 1.0f - 0.55f * t * t;
            // Colour channels only; the fourth byte, alpha, keeps its value.
            for (int k = 0; k < 3; ++k) {
                row[x * 4 + k] = static_cast<std::uint8_t>(row[x * 4 + k] * keep);
            }
        }
    }
    const SceneTheme& theme = SceneThemes::ForTags({Categories[category].Tag});
    const std::vector<const SceneObject*> objects = library.Theme(theme.Name);
    const float unit = static_cast<float>(height);
    // Draws one object centred on (cx, cy), shadow first so that the sprite covers it. Turns of
    // half a degree or less skip the rotation and its resampling.
    auto drop = [&](const Surface& image, float cx, float cy, float longSide, float turn) {
        Surface sprite = ScaledToLongSide(image, longSide);
        if (std::abs(turn) > 0.5f) {
            sprite = ImageOps::Trim(ImageOps::Rotate(sprite, turn));
        }
        // The glyph's own silhouette, blurred and dark, a little below and right.
        Surface silhouette = sprite.Clone();
        for (int y = 0; y < silhouette.Height(); ++y) {
            for (int x = 0; x < silhouette.Width(); ++x) {
                std::uint8_t* p = silhouette.PixelAt(x, y);
                p[0] = p[1] = p[2] = 10;
                p[3] = static_cast<std::uint8_t>(p[3] * 0.45f);
            }
        }
        // Measured after rotating and trimming, as both can change the sprite's size; using the
        // size from before would put it off centre.
        const int x = static_cast<int>(cx - sprite.Width() * 0.5f);
        const int y = static_cast<int>(cy - sprite.Height() * 0.5f);
        ImageOps::Composite(banner, silhouette, x + static_cast<int>(longSide * 0.05f), y + static_cast<int>(longSide * 0.07f));
        ImageOps::Composite(banner, sprite, x, y);
    };
    // A theme can be empty when the font lacks its glyphs. The banner then has just the big glyph,
    // and the Range call below is spared an upper bound of -1.
    if (!objects.empty()) {
        for (int i = 0; i < 18; ++i) {
            const SceneObject* object = objects[static_cast<std::size_t>(random.Range(0, static_cast<int>(objects.size()) - 1))];
            const float angle = random.Uniform(0.0f, 6.2831853f);
            const float reach = random.Uniform(0.28f, 0.62f) * unit;
            // Right of the name, whatever the banner's shape.
            const float cx = std::max(width * 0.62f, width * 0.76f + std::cos(angle) * reach * 1.3f);
            drop(object->Image, cx, height * 0.5f + std::sin(angle) * reach, unit * random.Uniform(0.16f, 0.3f),
                 random.Uniform(-40.0f, 40.0f));
        }
    }
    // Drawn after the heap so that it lies on top. The position uses the size of the image Glow
    // returns, so the glyph stays centred whatever margin the glow adds.
    const Surface big = ImageOps::Glow(ScaledToLongSide(library.Category(category), unit * 0.5f),
                                       std::max(2, static_cast<int>(unit / 22)), {255, 255, 255, 200});
    ImageOps::Composite(banner, big, static_cast<int>(width * 0.76f) - big.Width() / 2, (height - big.Height()) / 2);

    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return banner.SaveJpg(path, 88, error);
}

// The cores this process may run on (a `taskset` narrows them); each worker holds a whole scene.
int UsableCores() {
#ifdef __linux__
    cpu_set_t set;
    // On failure this falls through to the portable count, which the standard allows to be 0 when
    // unknown; Generate clamps the result to at least 1.
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return CPU_COUNT(&set);
    }
#endif
    return static_cast<int>(std::thread::hardware_concurrency());
}

// Overwrites the file in place. A folder that cannot be created is not reported here, but shows up
// as a failed write below.
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test matters: buffered text may reach the disk only now, and an error at
    // that point, such as a full disk, would otherwise go unnoticed.
    out.close();
    if (!out) {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

// The tags of released level `index`; `ordinal` walks through the ordinary categories so that
// each comes up early, whatever the special cases take.
std::vector<std::string> TagsFor(int index, int& ordinal) {
    auto ordinary = [](int k) { return std::string(Categories[k % OrdinaryCategories].Tag); };
    if (index == 2) {
        return {};  // listed in "all" only
    }
    if (index == 3) {
        return {"rare"};  // listed in "rare" only, not in "all"
    }
    const std::string base = ordinary(ordinal++);
    // Tested before the second-category rule, so index 5, which fits both, becomes rare.
    if (index % 6 == 5) {
        return {base, "rare"};
    }
    if (index % 4 == 1) {
        // Peeks at the next category without advancing, so the next ordinary level still starts
        // with it.
        return {base, ordinary(ordinal)};
    }
    return {base};
}

}  // namespace

bool DemoGenerator::Generate(const DemoOptions& options, const std::filesystem::path& outFolder, DemoSummary& summary,
                             std::string& error) {
    // With 3 levels the split below gives one to each pack. With 2 it would give released = 1 and
    // firstPack = 0, leaving the first pack empty.
    if (options.LevelCount < 3) {
        error = "a demo needs at least 3 levels (one per pack)";
        return false;
    }
    if (options.PictureWidth < 64 || options.PictureHeight < 64 || options.BannerWidth < 16 || options.BannerHeight < 16) {
        error = "pictures must be at least 64 x 64 pixels and banners 16 x 16";
        return false;
    }
    if (options.MinItems < 1 || options.MaxItems < options.MinItems) {
        error = "the item counts must satisfy 1 <= min <= max";
        return false;
    }
    std::error_code ec;
    std::filesystem::create_directories(outFolder, ec);
    if (ec) {
        error = "cannot create " + outFolder.string() + ": " + ec.message();
        return false;
    }

    // Const on purpose: Fork depends on the seed and the stream number alone, so workers can fork
    // at the same time, and a new stream number leaves the existing ones unchanged.
    const DemoRandom root(options.Seed);
    const EmojiRenderer renderer(options.EmojiFont);
    if (!renderer.IsAvailable()) {
        Log::Warning("[Demo] {}; items are drawn as plain discs", renderer.Error());
    }
    const SceneLibrary library(renderer);
    const PictureLibrary pictures(options.PhotoFolders, options.PictureWidth, options.PictureHeight);
    std::vector<int> photoOrder;
    for (std::size_t i = 0; i < pictures.Photos().size(); ++i) {
        photoOrder.push_back(static_cast<int>(i));
    }
    DemoRandom planRandom = root.Fork(0);
    planRandom.Shuffle(photoOrder);
    // Deals the shuffled photographs out in turn and wraps around: with 4 photos, use 5 gets
    // photoOrder[1]. With no photos every use gets -1, which means a generated picture.
    auto photoFor = [&](std::size_t use) { return photoOrder.empty() ? -1 : photoOrder[use % photoOrder.size()]; };

    // The plan: which level goes to which pack, its kind, tags and picture.
    const int future = std::max(1, options.LevelCount / 9);
    const int released = options.LevelCount - future;
    const int firstPack = released / 2;
    std::vector<LevelPlan> plans;
    int ordinal = 0;
    for (int i = 0; i < options.LevelCount; ++i) {
        LevelPlan plan;
        plan.Index = i;
        plan.Pack = i < firstPack ? 0 : (i < released ? 1 : 2);
        // Every third level, starting with the second, is a vanishing one.
        plan.Kind = i % 3 == 1 ? BundleLevelKind::Vanishing : BundleLevelKind::Plain;
        plan.Tags = i < released ? TagsFor(i, ordinal) : std::vector<std::string>{Categories[(i - released + 1) % OrdinaryCategories].Tag};
        plan.Photo = photoFor(static_cast<std::size_t>(i));
        std::string slug;
        if (plan.Photo >= 0) {
            slug = pictures.Photos()[static_cast<std::size_t>(plan.Photo)].Slug;
        } else {
            // A throwaway 64 x 64 picture, made just for its slug. The theme is the first thing
            // drawn from the stream, so the full-size picture made later from the same stream
            // number gets the same slug.
            DemoRandom probe = root.Fork(1000 + static_cast<std::uint64_t>(i));
            PictureLibrary::Generate(64, 64, probe, slug);
        }
        char number[16];
        // The number makes names unique even when a photograph is used again, and the bundle,
        // preview and source folder are all named after it.
        std::snprintf(number, sizeof(number), "%02d", i + 1);
        plan.Name = slug + "-" + number;
        // Levels grow harder through the packs, in catalogue order.
        plan.Rank = static_cast<float>(i) / static_cast<float>(std::max(1, options.LevelCount - 1));
        plans.push_back(std::move(plan));
    }

    // The photographs the scenes cut shapes out of, decoded once at a modest size.
    std::vector<CutOutSource> cutOuts;
    const int cutWidth = std::min(options.PictureWidth, 960);
    // Follows the shape of the level pictures: 2560 x 1600 gives 960 x 600.
    const int cutHeight = std::max(32, cutWidth * options.PictureHeight / options.PictureWidth);
    DemoRandom cutRandom = root.Fork(5000);
    if (photoOrder.empty()) {
        for (int k = 0; k < 3; ++k) {
            std::string slug;
            cutOuts.push_back({-1, PictureLibrary::Generate(cutWidth, cutHeight, cutRandom, slug)});
        }
    } else {
        for (std::size_t k = 0; k < std::min<std::size_t>(photoOrder.size(), 5); ++k) {
            std::string loadError;
            // An unreadable photograph is skipped here, as the scenes can do with fewer sources.
            // If it is also a level's background, BuildLevel reports the error and the run fails.
            Surface photo = pictures.LoadPhoto(static_cast<std::size_t>(photoOrder[k]), cutWidth, cutHeight, cutRandom, loadError);
            if (photo) {
                cutOuts.push_back({photoOrder[k], std::move(photo)});
            }
        }
    }

    // Levels in parallel: each has its own random stream, so the order of work does not matter.
    std::vector<LevelOutcome> outcomes(plans.size());
    std::atomic<std::size_t> next{0};
    // The limit of 8 applies to the automatic choice; an explicit Threads value is taken as it is.
    const int threads = options.Threads > 0 ? options.Threads : std::clamp(UsableCores(), 1, 8);
    auto work = [&] {
        // The atomic increment hands each index to exactly one worker, and a worker stops at the
        // first index past the end.
        for (std::size_t i = next++; i < plans.size(); i = next++) {
            // A generated picture's stream must match the probe that named it.
            const DemoRandom stream = plans[i].Photo >= 0 ? root.Fork(2000 + i) : root.Fork(1000 + i);
            outcomes[i] = BuildLevel(plans[i], options, pictures, library, cutOuts, outFolder, stream);
            Log::Debug("[Demo] level {} ({} of {})", plans[i].Name, i + 1, plans.size());
        }
    };
    std::vector<std::thread> workers;
    // Counts from 1 because the calling thread also runs work(): 8 threads means 7 started here.
    // No more are started than there are levels.
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(plans.size())); ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Checked in plan order after all have finished, so when several levels fail, the lowest index
    // is reported, whichever worker failed first.
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (!outcomes[i].Ok) {
            error = "level " + plans[i].Name + ": " + outcomes[i].Error;
            return false;
        }
    }

    // Banners, one per category.
    for (std::size_t c = 0; c < std::size(Categories); ++c) {
        const std::filesystem::path path = outFolder / "banners" / (std::string(Categories[c].Tag) + ".jpg");
        // Photo uses carry on after the levels' and the ads below repeat the same numbers, so a
        // category's ad and its banner share a photograph. The coming-soon ad takes the next one.
        if (!BuildBanner(c, options, pictures, photoFor(plans.size() + c), library, path, root.Fork(3000 + c), error)) {
            error = "banner " + std::string(Categories[c].Tag) + ": " + error;
            return false;
        }
    }

    // House ads for every category and the coming pack, under "ads/".
    std::vector<DemoAdSubject> adSubjects;
    for (std::size_t c = 0; c < std::size(Categories); ++c) {
        adSubjects.push_back({Categories[c].Tag, Categories[c].Title, Categories[c].Glyph, photoFor(plans.size() + c), false});
    }
    adSubjects.push_back({"coming-soon", "New pictures", "\U0001F381", photoFor(plans.size() + std::size(Categories)), true});
    DemoAdsOptions adsOptions = options.Ads;
    // The demo's own font setting replaces whatever font options.Ads carried.
    adsOptions.EmojiFont = options.EmojiFont;
    AdInventory adInventory;
    if (!DemoAds::Generate(adSubjects, pictures, adsOptions, root.Fork(4000), outFolder, adInventory, error)) {
        error = "house ads: " + error;
        return false;
    }

    // The configuration, keys in the order the game writes its local copy.
    OrderedJson config;
    config["CategoryOrder"] = OrderedJson::array();
    for (const char* tag : CategoryOrder) {
        config["CategoryOrder"].push_back(tag);
    }
    config["Banners"] = OrderedJson::array();
    for (const CategoryInfo& category : Categories) {
        OrderedJson banner;
        banner["Title"] = category.Title;
        banner["Path"] = std::string("banners/") + category.Tag + ".jpg";
        banner["Tag"] = category.Tag;
        // One banner asks for a fresh download once per run, as an updated banner would.
        banner["Version"] = std::string(category.Tag) == "rare" ? 2 : 1;
        config["Banners"].push_back(std::move(banner));
    }
    config["Packs"] = OrderedJson::array();
    // Reset this late, so a failure in the levels, banners or ads leaves the caller's summary as
    // it was. A failed write further down returns with it already filled.
    summary = DemoSummary{};
    for (int p = 0; p < 3; ++p) {
        OrderedJson pack;
        pack["Date"] = PackDates[p];
        pack["Levels"] = OrderedJson::array();
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (plans[i].Pack != p) {
                continue;
            }
            DemoLevelInfo info;
            info.Name = plans[i].Name;
            info.Kind = plans[i].Kind;
            info.Tags = plans[i].Tags;
            info.PackDate = PackDates[p];
            info.IsReleased = p < 2;
            info.ItemCount = outcomes[i].ItemCount;
            info.MaskCount = outcomes[i].MaskCount;
            info.DecoyCount = outcomes[i].DecoyCount;
            info.PreviewPath = "previews/" + plans[i].Name + ".jpg";
            info.DataPath = std::string("levels/") + PackFolders[p] + "/" + plans[i].Name + ".bundle";
            OrderedJson level;
            // The JSON copies from `info`, so it has to be complete before `info` is moved into
            // the summary below.
            level["Tags"] = info.Tags;
            level["PreviewPath"] = info.PreviewPath;
            level["DataPath"] = info.DataPath;
            level["Version"] = 1;
            pack["Levels"].push_back(std::move(level));
            summary.Levels.push_back(std::move(info));
        }
        config["Packs"].push_back(std::move(pack));
    }
    for (const CategoryInfo& category : Categories) {
        summary.Categories.emplace_back(category.Tag);
    }
    summary.PhotoCount = pictures.Photos().size();
    summary.HasEmojiFont = library.HasFont();

    OrderedJson remote;
    remote["start_hints"] = 3;
    remote["promo_hint_interval"] = 20;
    remote["is_promo_hint_enabled"] = true;
    remote["interstitial_delay"] = 300;
    remote["interstitial_start_level"] = 1;
    remote["interstitial_end_level"] = false;
    OrderedJson consent;
    consent["is_request_in_eea_or_unknown"] = true;

    // Written in this order, stopping at the first failure. As config.json comes after all the
    // media, a run that fails earlier does not write a catalogue of files that were not made.
    if (!WriteText(outFolder / "config.json", config.dump(2) + "\n", error) ||
        !WriteText(outFolder / "remote_config.json", remote.dump(2) + "\n", error) ||
        !WriteText(outFolder / "getconfig" / "pubvendors", consent.dump() + "\n", error)) {
        return false;
    }
    Log::Info("[Demo] {} levels, {} categories, {} into {}", summary.Levels.size(), summary.Categories.size(),
              summary.PhotoCount > 0 ? "photographs" : "generated pictures", outFolder.string());
    return true;
}

}  // namespace orvia
