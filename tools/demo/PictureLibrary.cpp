/*
 * Supplies background pictures from two sources: photographs found on disk, and painted landscapes
 * when there are none. The constructor walks the folders once, gathers the size variants of each
 * picture under one key and keeps the variant that best suits the wanted size. It goes by file
 * names and decodes nothing; LoadPhoto decodes on demand and fits the result to the requested
 * size. Generate is independent of that index and paints back to front, from sky through hills to
 * scattered blobs, with its choices drawn from the caller's random stream.
 */
#include "demo/PictureLibrary.h"

#include "demo/ValueNoise.h"
#include "image/ImageOps.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <regex>

namespace orvia {

namespace {

struct Variant {
    std::filesystem::path Path;
    int Width = 0;  // 0 when the file name does not say
    int Height = 0;
};

// Each run of other characters becomes one hyphen, and none is kept at the start or the end before
// the cut to 24: "Blue  Sky (2)" gives "blue-sky-2". A name without a usable character becomes
// "picture", so the result is not empty.
std::string Slugify(const std::string& text) {
    std::string slug;
    for (const char c : text) {
        // The cast matters for non-ASCII names: passing a negative char to isalnum or tolower is
        // undefined behaviour.
        if (std::isalnum(static_cast<unsigned char>(c))) {
            slug += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!slug.empty() && slug.back() != '-') {
            slug += '-';
        }
    }
    while (!slug.empty() && slug.back() == '-') {
        slug.pop_back();
    }
    if (slug.size() > 24) {
        slug.resize(24);
    }
    return slug.empty() ? std::string("picture") : slug;
}

bool IsWanted(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension != ".jpg" && extension != ".jpeg" && extension != ".png") {
        return false;
    }
    const std::string name = path.filename().string();
    if (name.starts_with("screenshot") || name.find("Transparent") != std::string::npos) {
        return false;
    }
    // Desktop-branding art and the dark duplicates of wallpapers make poor scenes.
    for (const auto& part : path) {
        if (part == "desktop" || part == "images_dark") {
            return false;
        }
    }
    return true;
}


// Colours of one landscape. Far and Near are the two ends of the hill gradient. Generate draws
// accents with Range(0, 2), which has to match the array's length.
struct Theme {
    const char* Slug;
    Rgba SkyTop;
    Rgba SkyBottom;
    Rgba Far;
    Rgba Near;
    Rgba Accents[3];
};

// Adding, removing or reordering rows changes which landscape a given seed produces, because
// Generate picks a row by index.
constexpr Theme Themes[] = {
    {"meadow", {96, 160, 230, 255}, {200, 225, 245, 255}, {120, 160, 120, 255}, {40, 110, 40, 255},
     {{230, 200, 60, 255}, {220, 90, 90, 255}, {250, 250, 240, 255}}},
    {"dusk", {40, 40, 90, 255}, {240, 150, 100, 255}, {90, 70, 110, 255}, {30, 25, 45, 255},
     {{200, 120, 80, 255}, {120, 90, 140, 255}, {240, 200, 120, 255}}},
    {"lagoon", {80, 190, 230, 255}, {210, 240, 250, 255}, {60, 170, 170, 255}, {210, 190, 140, 255},
     {{240, 230, 200, 255}, {40, 140, 120, 255}, {250, 160, 120, 255}}},
    {"canyon", {110, 170, 220, 255}, {240, 220, 190, 255}, {200, 130, 90, 255}, {130, 60, 30, 255},
     {{90, 60, 40, 255}, {220, 170, 110, 255}, {120, 130, 70, 255}}},
    {"forest", {120, 170, 200, 255}, {210, 230, 220, 255}, {70, 110, 90, 255}, {20, 60, 30, 255},
     {{90, 70, 40, 255}, {140, 170, 60, 255}, {200, 210, 120, 255}}},
    {"snowfield", {150, 180, 220, 255}, {235, 240, 250, 255}, {180, 195, 215, 255}, {235, 240, 245, 255},
     {{90, 110, 140, 255}, {60, 90, 70, 255}, {200, 90, 80, 255}}},
};

// Blends from a (t = 0) to b (t = 1) and always returns an opaque colour. The subtraction is done
// in int, so a darker b works as well.
Rgba Mix(Rgba a, Rgba b, float t) {
    auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::clamp(x + (y - x) * t, 0.0f, 255.0f));
    };
    return {channel(a.R, b.R), channel(a.G, b.G), channel(a.B, b.B), 255};
}

// Brightens or darkens with a limit: 200 x 1.2 gives 240, while 240 x 1.2 stops at 255. Alpha is
// kept.
Rgba Shade(Rgba c, float factor) {
    auto channel = [factor](std::uint8_t x) { return static_cast<std::uint8_t>(std::clamp(x * factor, 0.0f, 255.0f)); };
    return {channel(c.R), channel(c.G), channel(c.B), c.A};
}

}  // namespace

std::vector<std::filesystem::path> PictureLibrary::DefaultFolders() {
    return {"/usr/share/backgrounds", "/usr/share/wallpapers"};
}

PictureLibrary::PictureLibrary(const std::vector<std::filesystem::path>& folders, int width, int height) {
    static const std::regex SizeInName(R"((\d{3,5})x(\d{3,5}))");
    // A sorted map, so that _photos comes out in key order and not in the unspecified order of the
    // directory walk; photo indexes depend on that. Equal keys from different folders merge into
    // one picture.
    std::map<std::string, std::vector<Variant>> groups;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        if (!std::filesystem::is_directory(folder, ec)) {
            continue;
        }
        // Uses the error_code forms, so a failing walk ends this folder without throwing, and the
        // files found so far are kept.
        for (auto it = std::filesystem::recursive_directory_iterator(
                 folder, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec) || !IsWanted(it->path())) {
                continue;
            }
            const std::filesystem::path& path = it->path();
            Variant variant{path, 0, 0};
            std::smatch match;
            const std::string name = path.filename().string();
            if (std::regex_search(name, match, SizeInName)) {
                variant.Width = std::stoi(match[1].str());
                variant.Height = std::stoi(match[2].str());
            }
            // Wallpaper packages keep the variants of one picture in <Name>/contents/images/.
            std::string key;
            if (path.parent_path().filename() == "images" && path.parent_path().parent_path().filename() == "contents") {
                key = path.parent_path().parent_path().parent_path().filename().string();
            } else {
                // Strips a size at the end of the name: "lake_1920x1080" and "lake_3840x2160" both
                // give "lake" and compete as variants of one picture.
                key = std::regex_replace(path.stem().string(), std::regex(R"(_?\d{3,5}x\d{3,5}$)"), "");
            }
            groups[key].push_back(std::move(variant));
        }
    }
    const bool isLandscape = width >= height;
    for (auto& [key, variants] : groups) {
        // The walk's order is unspecified, and the strict comparisons below keep the first of
        // equals, so sorting by path settles ties the same way each time.
        std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) { return a.Path < b.Path; });
        const Variant* best = nullptr;
        const Variant* largest = nullptr;
        const Variant* unsized = nullptr;
        for (const Variant& v : variants) {
            if (v.Width == 0) {
                unsized = unsized ? unsized : &v;
                continue;
            }
            // Sized variants of the wrong orientation are passed over, as fitting them would cut
            // away much of the picture. A square counts as landscape.
            if ((v.Width >= v.Height) != isLandscape) {
                continue;
            }
            if (!largest || v.Width * v.Height > largest->Width * largest->Height) {
                largest = &v;
            }
            // The smallest variant that covers the wanted size saves decoding. For 2560 x 1600,
            // with 1920x1080, 2560x1600 and 5120x2880 on disk, the middle one wins.
            if (v.Width >= width && v.Height >= height && (!best || v.Width * v.Height < best->Width * best->Height)) {
                best = &v;
            }
        }
        // A file of unknown size is preferred to one known to be too small. If all variants have
        // the wrong orientation, nothing is chosen and the picture is left out.
        const Variant* chosen = best ? best : (unsized ? unsized : largest);
        if (chosen) {
            _photos.push_back({chosen->Path, Slugify(key)});
        }
    }
}

Surface PictureLibrary::LoadPhoto(std::size_t index, int width, int height, DemoRandom& random,
                                  std::string& error) const {
    // An index out of range throws from at(). A failed load returns an empty Surface before
    // anything is drawn from `random`.
    Surface photo = Surface::Load(_photos.at(index).Path, error);
    if (!photo) {
        return {};
    }
    ImageOps::Flatten(photo, {128, 128, 128, 255});
    return ImageOps::CoverResize(photo, width, height, random.Uniform(0.3f, 0.7f), random.Uniform(0.3f, 0.7f));
}

Surface PictureLibrary::Generate(int width, int height, DemoRandom& random, std::string& slug) {
    // Has to stay the first draw, and independent of the size: DemoGenerator learns the slug from
    // a 64 x 64 picture and later paints the full-size one from an equal stream.
    const Theme& theme = Themes[random.Range(0, static_cast<int>(std::size(Themes)) - 1)];
    slug = theme.Slug;
    const auto seed = static_cast<std::uint32_t>(random.Next());
    Surface picture = Surface::Create(width, height, {0, 0, 0, 255});
    // Lengths below are meant for a picture 2560 pixels wide and shrink or grow with it.
    const float scale = width / 2560.0f;

    // Sky.
    for (int y = 0; y < height; ++y) {
        const Rgba sky = Mix(theme.SkyTop, theme.SkyBottom, static_cast<float>(y) / height);
        for (int x = 0; x < width; ++x) {
            picture.Set(x, y, sky);
        }
    }

    // Hills, far to near, each a ridge of summed waves with a noisy texture.
    constexpr int Layers = 4;
    for (int layer = 0; layer < Layers; ++layer) {
        const float depth = static_cast<float>(layer) / (Layers - 1);
        const Rgba colour = Mix(theme.Far, theme.Near, depth);
        // The base lines lie at 42, 56, 70 and 84% of the height. Each layer fills down to the
        // bottom edge, so the nearer ones must be painted later to cover the farther ones.
        const float base = height * (0.42f + 0.14f * layer);
        const float amplitude = height * random.Uniform(0.04f, 0.10f);
        // One to three full waves across the width, and three to seven smaller ones from f2 on top
        // of them.
        const float f1 = random.Uniform(1.0f, 3.0f) * 6.2831853f / width;
        const float f2 = random.Uniform(3.0f, 7.0f) * 6.2831853f / width;
        const float p1 = random.Uniform(0.0f, 6.2831853f);
        const float p2 = random.Uniform(0.0f, 6.2831853f);
        const float grain = std::max(2.0f, 40.0f * scale * (1.0f + depth));
        for (int x = 0; x < width; ++x) {
            const float ridge = base + amplitude * std::sin(x * f1 + p1) + amplitude * 0.4f * std::sin(x * f2 + p2);
            for (int y = std::max(0, static_cast<int>(ridge)); y < height; ++y) {
                // Coarse noise plus a finer one at a quarter of the grain. Seeds run from 0 to 3
                // and from 17 to 20 above the base, so no two layers share a pattern.
                const float n = ValueNoise(x / grain, y / grain, seed + layer) * 0.6f +
                                ValueNoise(x / (grain * 0.25f), y / (grain * 0.25f), seed + 17 + layer) * 0.4f;
                picture.Set(x, y, Shade(colour, 0.8f + 0.4f * n));
            }
        }
    }

    // Bushes, stones and flowers scattered over the lower part give the eye something to search.
    const int count = std::max(20, static_cast<int>(260 * scale * scale * (height / (width * 0.625f))));
    for (int i = 0; i < count; ++i) {
        const float cx = random.Uniform(0.0f, static_cast<float>(width));
        const float cy = random.Uniform(height * 0.5f, static_cast<float>(height));
        // The factor cy / height fakes perspective: a blob at mid-height is half as large as the
        // same draw at the bottom edge.
        const float radius = std::max(1.5f, random.Uniform(8.0f, 40.0f) * scale * (cy / height));
        const Rgba accent = theme.Accents[random.Range(0, 2)];
        const Rgba colour = Mix(accent, theme.Near, random.Uniform(0.0f, 0.5f));
        for (int y = static_cast<int>(cy - radius); y <= static_cast<int>(cy + radius); ++y) {
            for (int x = static_cast<int>(cx - radius); x <= static_cast<int>(cx + radius); ++x) {
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                // The factor 1.3 flattens the blob to about 77% of its width. d is 0 at the centre
                // and 1 at the rim.
                const float d = std::hypot(x - cx, (y - cy) * 1.3f) / radius;
                if (d >= 1.0f) {
                    continue;
                }
                // Opaque out to two thirds of the radius, then fading: d = 0.9 gives 0.3. This
                // softens the outline against whatever is already painted.
                const float alpha = std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f);
                const Rgba under = picture.At(x, y);
                picture.Set(x, y, Mix(under, Shade(colour, 1.1f - 0.3f * d), alpha));
            }
        }
    }
    return picture;
}

}  // namespace orvia
