#include "demo/DemoGenerator.h"

#include "demo/DemoRandom.h"
#include "demo/PictureLibrary.h"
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
#include <thread>

namespace orvia {

namespace {

using OrderedJson = nlohmann::ordered_json;

struct Glyph {
    const char* Id;
    const char* Text;
};

// Things one might hide in a picture; each a single emoji with a colour presentation of its own.
constexpr Glyph ItemGlyphs[] = {
    {"apple", "\U0001F34E"},     {"banana", "\U0001F34C"},   {"cherries", "\U0001F352"},  {"grapes", "\U0001F347"},
    {"lemon", "\U0001F34B"},     {"strawberry", "\U0001F353"}, {"pear", "\U0001F350"},    {"carrot", "\U0001F955"},
    {"mushroom", "\U0001F344"},  {"cheese", "\U0001F9C0"},   {"bread", "\U0001F35E"},     {"cookie", "\U0001F36A"},
    {"key", "\U0001F511"},       {"bell", "\U0001F514"},     {"umbrella", "\U0001F302"},  {"glasses", "\U0001F453"},
    {"top-hat", "\U0001F3A9"},   {"crown", "\U0001F451"},    {"ring", "\U0001F48D"},      {"gem", "\U0001F48E"},
    {"light-bulb", "\U0001F4A1"}, {"book", "\U0001F4D5"},    {"paperclip", "\U0001F4CE"}, {"magnet", "\U0001F9F2"},
    {"hammer", "\U0001F528"},    {"wrench", "\U0001F527"},   {"padlock", "\U0001F512"},   {"hourglass", "\u231B"},
    {"watch", "\u231A"},         {"alarm-clock", "\u23F0"},  {"teddy-bear", "\U0001F9F8"}, {"balloon", "\U0001F388"},
    {"gift", "\U0001F381"},      {"football", "\u26BD"},     {"guitar", "\U0001F3B8"},    {"trumpet", "\U0001F3BA"},
    {"camera", "\U0001F4F7"},    {"butterfly", "\U0001F98B"}, {"snail", "\U0001F40C"},    {"ladybird", "\U0001F41E"},
    {"fish", "\U0001F41F"},      {"owl", "\U0001F989"},      {"duck", "\U0001F986"},      {"frog", "\U0001F438"},
    {"shell", "\U0001F41A"},     {"star", "\u2B50"},         {"sunflower", "\U0001F33B"}, {"rose", "\U0001F339"},
    {"clover", "\U0001F340"},    {"chestnut", "\U0001F330"}, {"pumpkin", "\U0001F383"},   {"anchor", "\u2693"},
    {"compass", "\U0001F9ED"},   {"boot", "\U0001F462"},     {"sock", "\U0001F9E6"},      {"gloves", "\U0001F9E4"},
    {"scarf", "\U0001F9E3"},     {"spoon", "\U0001F944"},    {"coffee", "\u2615"},        {"trophy", "\U0001F3C6"},
    {"medal", "\U0001F3C5"},     {"die", "\U0001F3B2"},      {"puzzle-piece", "\U0001F9E9"}, {"yarn", "\U0001F9F6"},
    {"candy", "\U0001F36C"},     {"lollipop", "\U0001F36D"}, {"doughnut", "\U0001F369"},  {"rocket", "\U0001F680"},
    {"bicycle", "\U0001F6B2"},   {"car", "\U0001F697"},      {"sailboat", "\u26F5"},      {"kite", "\U0001FA81"},
};

constexpr Glyph LeafGlyphs[] = {
    {"leaf-fluttering", "\U0001F343"}, {"herb", "\U0001F33F"}, {"fallen-leaf", "\U0001F342"}, {"maple-leaf", "\U0001F341"},
};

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

constexpr const char* PackDates[] = {"2024-03-01", "2025-01-15T10:00:00", DemoGenerator::FutureDate};
constexpr const char* PackFolders[] = {"pack1", "pack2", "pack3"};

// The glyph surfaces, rendered once before the workers start and only read by them.
class GlyphSet {
public:
    GlyphSet(const EmojiRenderer& renderer) : _hasFont(renderer.IsAvailable()) {
        int index = 0;
        for (const Glyph& glyph : ItemGlyphs) {
            Surface surface = _hasFont ? renderer.Render(glyph.Text) : Surface();
            if (!surface) {
                surface = Fallback(index);
            }
            _items.push_back({glyph.Id, std::move(surface)});
            ++index;
        }
        for (const Glyph& glyph : LeafGlyphs) {
            Surface surface = _hasFont ? renderer.Render(glyph.Text) : Surface();
            if (!surface) {
                surface = Fallback(index, {70, 150, 60, 255});
            }
            _leaves.push_back(std::move(surface));
            ++index;
        }
        for (const CategoryInfo& category : Categories) {
            Surface surface = _hasFont ? renderer.Render(category.Glyph) : Surface();
            if (!surface) {
                surface = Fallback(index);
            }
            _categories.push_back(std::move(surface));
            ++index;
        }
    }

    bool HasFont() const { return _hasFont; }
    const std::vector<std::pair<std::string, Surface>>& Items() const { return _items; }
    const std::vector<Surface>& Leaves() const { return _leaves; }
    const Surface& Category(std::size_t index) const { return _categories[index]; }

private:
    // Without the emoji font, a bold coloured disc with a ring stands in for a glyph.
    static Surface Fallback(int index, Rgba colour = {0, 0, 0, 0}) {
        constexpr int Size = 128;
        if (colour.A == 0) {
            const float hue = static_cast<float>((index * 47) % 360);
            const float h = hue / 60.0f;
            const float x = 1.0f - std::abs(std::fmod(h, 2.0f) - 1.0f);
            float r = 0, g = 0, b = 0;
            if (h < 1) { r = 1; g = x; } else if (h < 2) { r = x; g = 1; } else if (h < 3) { g = 1; b = x; }
            else if (h < 4) { g = x; b = 1; } else if (h < 5) { r = x; b = 1; } else { r = 1; b = x; }
            colour = {static_cast<std::uint8_t>(40 + r * 200), static_cast<std::uint8_t>(40 + g * 200),
                      static_cast<std::uint8_t>(40 + b * 200), 255};
        }
        Surface surface = Surface::Create(Size, Size);
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) {
                const float d = std::hypot(x + 0.5f - Size / 2.0f, y + 0.5f - Size / 2.0f);
                const float edge = std::clamp(Size / 2.0f - 2.0f - d, 0.0f, 1.0f);
                if (edge <= 0.0f) {
                    continue;
                }
                const bool isRing = d > Size * 0.3f && d < Size * 0.36f;
                const Rgba c = isRing ? Rgba{255, 255, 255, 255} : colour;
                surface.Set(x, y, {c.R, c.G, c.B, static_cast<std::uint8_t>(edge * 255)});
            }
        }
        return surface;
    }

    bool _hasFont;
    std::vector<std::pair<std::string, Surface>> _items;
    std::vector<Surface> _leaves;
    std::vector<Surface> _categories;
};

struct LevelPlan {
    int Index = 0;
    int Pack = 0;
    BundleLevelKind Kind = BundleLevelKind::Plain;
    std::vector<std::string> Tags;
    int Photo = -1;  // -1: a generated picture
    std::string Name;
};

struct LevelOutcome {
    bool Ok = false;
    std::string Error;
    int ItemCount = 0;
    int MaskCount = 0;
};

Surface ScaledToLongSide(const Surface& glyph, float longSide) {
    const float scale = longSide / std::max(glyph.Width(), glyph.Height());
    return ImageOps::Resize(glyph, std::max(1, static_cast<int>(std::lround(glyph.Width() * scale))),
                            std::max(1, static_cast<int>(std::lround(glyph.Height() * scale))));
}

bool Overlaps(const PixelRect& a, const PixelRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

// A soft white cloud: overlapping discs, shaded a little darker toward the bottom.
Surface MakeCloud(int size, DemoRandom& random) {
    const int width = size;
    const int height = std::max(4, static_cast<int>(size * 0.7f));
    Surface cloud = Surface::Create(width, height);
    struct Puff {
        float X, Y, R;
    };
    std::vector<Puff> puffs;
    const int count = random.Range(5, 8);
    for (int i = 0; i < count; ++i) {
        const float r = random.Uniform(0.18f, 0.3f) * width;
        puffs.push_back({random.Uniform(r, width - r), random.Uniform(std::min(r, height * 0.5f), std::max(r, height - r)), r});
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float coverage = 0.0f;
            for (const Puff& puff : puffs) {
                const float d = std::hypot(x + 0.5f - puff.X, y + 0.5f - puff.Y);
                coverage = std::max(coverage, std::clamp((puff.R - d) / (puff.R * 0.35f), 0.0f, 1.0f));
            }
            if (coverage <= 0.0f) {
                continue;
            }
            const float shade = 1.0f - 0.18f * (static_cast<float>(y) / height);
            const auto grey = static_cast<std::uint8_t>(std::clamp(250.0f * shade, 0.0f, 255.0f));
            cloud.Set(x, y, {grey, grey, static_cast<std::uint8_t>(std::min(255, grey + 5)),
                             static_cast<std::uint8_t>(coverage * 235.0f)});
        }
    }
    return cloud;
}

// A cluster of leaf glyphs turned every which way.
Surface MakeLeaves(int size, DemoRandom& random, const GlyphSet& glyphs) {
    Surface leaves = Surface::Create(size, size);
    const int count = random.Range(4, 7);
    const Surface& leaf = glyphs.Leaves()[static_cast<std::size_t>(random.Range(0, static_cast<int>(glyphs.Leaves().size()) - 1))];
    for (int i = 0; i < count; ++i) {
        Surface one = ImageOps::Rotate(ScaledToLongSide(leaf, size * random.Uniform(0.4f, 0.6f)), random.Uniform(0.0f, 360.0f));
        const int x = random.Range(0, std::max(0, size - one.Width()));
        const int y = random.Range(0, std::max(0, size - one.Height()));
        ImageOps::Composite(leaves, one, x, y);
    }
    return ImageOps::Trim(leaves);
}

LevelOutcome BuildLevel(const LevelPlan& plan, const DemoOptions& options, const PictureLibrary& pictures,
                        const GlyphSet& glyphs, const std::filesystem::path& outFolder, DemoRandom random) {
    LevelOutcome outcome;
    const int width = options.PictureWidth;
    const int height = options.PictureHeight;
    LevelSource source;
    source.Name = plan.Name;
    source.Kind = plan.Kind;
    source.Picture = "picture.jpg";
    if (plan.Photo >= 0) {
        source.PictureSurface = pictures.LoadPhoto(static_cast<std::size_t>(plan.Photo), width, height, random, outcome.Error);
        if (!source.PictureSurface) {
            outcome.Error = pictures.Photos()[static_cast<std::size_t>(plan.Photo)].Path.string() + ": " + outcome.Error;
            return outcome;
        }
    } else {
        std::string slug;
        source.PictureSurface = PictureLibrary::Generate(width, height, random, slug);
    }
    Surface& picture = source.PictureSurface;

    // Sizes like real hidden objects: 60..160 px on a 2560-px picture.
    const float scale = width / 2560.0f;
    std::vector<std::size_t> pool(glyphs.Items().size());
    for (std::size_t i = 0; i < pool.size(); ++i) {
        pool[i] = i;
    }
    random.Shuffle(pool);
    const int wanted = std::min(random.Range(options.MinItems, options.MaxItems), static_cast<int>(pool.size()));
    const float margin = std::max(2.0f, width * 0.02f);
    std::vector<PixelRect> taken;
    const bool isPlain = plan.Kind == BundleLevelKind::Plain;

    for (int k = 0; k < wanted; ++k) {
        const auto& [id, glyph] = glyphs.Items()[pool[static_cast<std::size_t>(k)]];
        const float longSide = std::max(8.0f, random.Uniform(60.0f, 160.0f) * scale);
        Surface shaped = ScaledToLongSide(glyph, longSide);
        if (random.Chance(isPlain ? 0.4f : 0.25f)) {
            const float limit = isPlain ? 35.0f : 20.0f;
            shaped = ImageOps::Trim(ImageOps::Rotate(shaped, random.Uniform(-limit, limit)));
        }
        // The found look carries the outline or glow around the painted glyph.
        const bool isGlow = random.Chance(0.4f);
        const int border = std::max(2, static_cast<int>(std::lround(longSide / (isGlow ? 10.0f : 22.0f))));
        const int pad = isPlain ? border : 0;
        const int boxWidth = shaped.Width() + pad * 2;
        const int boxHeight = shaped.Height() + pad * 2;
        const int spacing = static_cast<int>(longSide * 0.3f);

        bool placed = false;
        PixelRect box;
        for (int attempt = 0; attempt < 300 && !placed; ++attempt) {
            const int maxX = width - static_cast<int>(margin) - boxWidth;
            const int maxY = height - static_cast<int>(margin) - boxHeight;
            if (maxX < static_cast<int>(margin) || maxY < static_cast<int>(margin)) {
                break;
            }
            box = {random.Range(static_cast<int>(margin), maxX), random.Range(static_cast<int>(margin), maxY), boxWidth,
                   boxHeight};
            const PixelRect spaced{box.X - spacing, box.Y - spacing, box.Width + spacing * 2, box.Height + spacing * 2};
            placed = std::none_of(taken.begin(), taken.end(), [&](const PixelRect& other) { return Overlaps(spaced, other); });
        }
        if (!placed) {
            continue;
        }
        taken.push_back(box);

        LevelSourceItem item;
        item.Id = id;
        item.Image = "items/" + id + ".png";
        item.Icon = "icons/" + id + ".png";
        item.IconSurface = glyph.Clone();
        item.X = box.X;
        item.Y = box.Y;
        if (isPlain) {
            // Paint the glyph into the picture, pulled toward the colours around it and partly
            // see-through, so it takes a second look to spot.
            const PixelRect area{box.X + pad, box.Y + pad, shaped.Width(), shaped.Height()};
            const Rgba surroundings = ImageOps::MeanColour(picture, {area.X - area.Width / 2, area.Y - area.Height / 2,
                                                                     area.Width * 2, area.Height * 2});
            const Surface blended = ImageOps::Tinted(shaped, surroundings, random.Uniform(0.2f, 0.45f));
            ImageOps::Composite(picture, blended, area.X, area.Y, random.Uniform(0.65f, 0.88f));
            item.ImageSurface = isGlow ? ImageOps::Glow(shaped, border, {255, 236, 140, 235})
                                       : ImageOps::Outline(shaped, border,
                                                           random.Chance(0.5f) ? Rgba{255, 255, 255, 255}
                                                                               : Rgba{255, 208, 64, 255});
        } else {
            item.ImageSurface = std::move(shaped);
        }
        source.Items.push_back(std::move(item));
    }

    if (!isPlain && !source.Items.empty()) {
        // Scenery over a few items: each mask covers part of one item, never all of it.
        std::vector<std::size_t> covered(source.Items.size());
        for (std::size_t i = 0; i < covered.size(); ++i) {
            covered[i] = i;
        }
        random.Shuffle(covered);
        const int masks = std::min(random.Range(2, 4), static_cast<int>(covered.size()));
        for (int m = 0; m < masks; ++m) {
            const LevelSourceItem& target = source.Items[covered[static_cast<std::size_t>(m)]];
            const float itemSize = static_cast<float>(std::max(target.ImageSurface.Width(), target.ImageSurface.Height()));
            const int size = std::max(6, static_cast<int>(itemSize * random.Uniform(1.4f, 2.2f)));
            const bool isCloud = random.Chance(0.5f);
            LevelSourceMask mask;
            mask.ImageSurface = isCloud ? MakeCloud(size, random) : MakeLeaves(size, random, glyphs);
            mask.Image = std::string("masks/") + (isCloud ? "cloud" : "leaves") + std::to_string(m + 1) + ".png";
            const float angle = random.Uniform(0.0f, 6.2831853f);
            // Far enough out that the mask's soft edge, not its middle, lies over the item.
            const float reach = size * 0.5f * 0.75f + itemSize * 0.5f * random.Uniform(0.0f, 0.5f);
            const float cx = target.X + target.ImageSurface.Width() * 0.5f + std::cos(angle) * reach;
            const float cy = target.Y + target.ImageSurface.Height() * 0.5f + std::sin(angle) * reach;
            mask.X = static_cast<int>(std::lround(cx - mask.ImageSurface.Width() * 0.5f));
            mask.Y = static_cast<int>(std::lround(cy - mask.ImageSurface.Height() * 0.5f));
            source.Masks.push_back(std::move(mask));
        }
    }
    outcome.ItemCount = static_cast<int>(source.Items.size());
    outcome.MaskCount = static_cast<int>(source.Masks.size());

    PackOptions packOptions;
    const std::filesystem::path bundlePath =
        outFolder / "Android" / "levels" / PackFolders[plan.Pack] / (plan.Name + ".bundle");
    const std::filesystem::path previewPath = outFolder / "previews" / (plan.Name + ".jpg");
    if (!options.SourcesFolder.empty()) {
        // Round-trip through the folder an author would keep, so the demo packs what pack packs.
        const std::filesystem::path folder = options.SourcesFolder / plan.Name;
        std::error_code ec;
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

bool BuildBanner(std::size_t category, const DemoOptions& options, const PictureLibrary& pictures, int photo,
                 const GlyphSet& glyphs, const std::filesystem::path& path, DemoRandom random, std::string& error) {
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
    const Surface& glyph = glyphs.Category(category);
    const float side = height * 0.62f;
    Surface big = ImageOps::Glow(ScaledToLongSide(glyph, side), std::max(2, static_cast<int>(side / 12)), {255, 255, 255, 220});
    ImageOps::Composite(banner, big, static_cast<int>(width * 0.72f) - big.Width() / 2, (height - big.Height()) / 2);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return banner.SaveJpg(path, 88, error);
}

bool WriteText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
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
    if (index % 6 == 5) {
        return {base, "rare"};
    }
    if (index % 4 == 1) {
        return {base, ordinary(ordinal)};
    }
    return {base};
}

}  // namespace

bool DemoGenerator::Generate(const DemoOptions& options, const std::filesystem::path& outFolder, DemoSummary& summary,
                             std::string& error) {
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

    const DemoRandom root(options.Seed);
    const EmojiRenderer renderer(options.EmojiFont);
    if (!renderer.IsAvailable()) {
        Log::Warning("[Demo] {}; items are drawn as plain discs", renderer.Error());
    }
    const GlyphSet glyphs(renderer);
    const PictureLibrary pictures(options.PhotoFolders, options.PictureWidth, options.PictureHeight);
    std::vector<int> photoOrder;
    for (std::size_t i = 0; i < pictures.Photos().size(); ++i) {
        photoOrder.push_back(static_cast<int>(i));
    }
    DemoRandom planRandom = root.Fork(0);
    planRandom.Shuffle(photoOrder);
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
            DemoRandom probe = root.Fork(1000 + static_cast<std::uint64_t>(i));
            PictureLibrary::Generate(64, 64, probe, slug);
        }
        char number[16];
        std::snprintf(number, sizeof(number), "%02d", i + 1);
        plan.Name = slug + "-" + number;
        plans.push_back(std::move(plan));
    }

    // Levels in parallel: each has its own random stream, so the order of work does not matter.
    std::vector<LevelOutcome> outcomes(plans.size());
    std::atomic<std::size_t> next{0};
    const int threads = options.Threads > 0
                            ? options.Threads
                            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    auto work = [&] {
        for (std::size_t i = next++; i < plans.size(); i = next++) {
            // A generated picture's stream must match the probe that named it.
            const DemoRandom stream = plans[i].Photo >= 0 ? root.Fork(2000 + i) : root.Fork(1000 + i);
            outcomes[i] = BuildLevel(plans[i], options, pictures, glyphs, outFolder, stream);
            Log::Debug("[Demo] level {} ({} of {})", plans[i].Name, i + 1, plans.size());
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(plans.size())); ++t) {
        workers.emplace_back(work);
    }
    work();
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        if (!outcomes[i].Ok) {
            error = "level " + plans[i].Name + ": " + outcomes[i].Error;
            return false;
        }
    }

    // Banners, one per category.
    for (std::size_t c = 0; c < std::size(Categories); ++c) {
        const std::filesystem::path path = outFolder / "banners" / (std::string(Categories[c].Tag) + ".jpg");
        if (!BuildBanner(c, options, pictures, photoFor(plans.size() + c), glyphs, path, root.Fork(3000 + c), error)) {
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
            info.PreviewPath = "previews/" + plans[i].Name + ".jpg";
            info.DataPath = std::string("levels/") + PackFolders[p] + "/" + plans[i].Name + ".bundle";
            OrderedJson level;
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
    summary.HasEmojiFont = glyphs.HasFont();

    OrderedJson remote;
    remote["start_hints"] = 3;
    remote["promo_hint_interval"] = 20;
    remote["is_promo_hint_enabled"] = true;
    remote["interstitial_delay"] = 300;
    remote["interstitial_start_level"] = 1;
    remote["interstitial_end_level"] = false;
    OrderedJson consent;
    consent["is_request_in_eea_or_unknown"] = true;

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
