#include "content/DecodedBundle.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <mutex>

namespace orvia {

namespace {

void EnsureCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });
}

// RGB24 (what the JPEG decoder gives) to ARGB8888 in one pass. SDL's generic blitter takes
// about as long as the decode itself for a big picture; this loop is a fraction of it.
SurfacePtr ExpandRgb24(const SDL_Surface& source) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, source.w, source.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) {
        return nullptr;
    }
    for (int y = 0; y < source.h; ++y) {
        const auto* in = static_cast<const std::uint8_t*>(source.pixels) + static_cast<std::ptrdiff_t>(y) * source.pitch;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * target->pitch);
        for (int x = 0; x < source.w; ++x) {
            out[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
            in += 3;
        }
    }
    return target;
}

std::string RectText(const BundleRect& rect) {
    return std::to_string(rect.Width) + "x" + std::to_string(rect.Height) + " at (" + std::to_string(rect.X) +
           ", " + std::to_string(rect.Y) + ")";
}

}  // namespace

bool DecodedBundle::ReadDocument(const BundleArchive& archive, BundleDocument& document, std::string& error) {
    const std::string entry(BundleArchive::AssetEntryName);
    if (!archive.HasEntry(entry)) {
        error = entry + ": no such entry (the bundle holds no level data)";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!archive.ReadEntry(entry, bytes, problem)) {
        error = entry + ": " + problem;
        return false;
    }
    if (!BundleDocument::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               document, problem)) {
        error = entry + ": " + problem;
        return false;
    }
    return true;
}

std::vector<std::string> DecodedBundle::ImageNames(const BundleDocument& document) {
    std::vector<std::string> names;
    document.ForEachSprite([&names](const std::string&, const BundleSprite& sprite) {
        if (std::find(names.begin(), names.end(), sprite.Image) == names.end()) {
            names.push_back(sprite.Image);
        }
    });
    return names;
}

SurfacePtr DecodedBundle::DecodeImage(const BundleArchive& archive, std::string_view name, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!archive.ReadEntry(name, bytes, problem)) {
        error = std::string(name) + ": " + problem;
        return nullptr;
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = std::string(name) + ": too large to decode";
        return nullptr;
    }
    EnsureCodecs();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        error = std::string(name) + ": not an image that can be decoded (" + IMG_GetError() + ")";
        return nullptr;
    }
    if (decoded->w <= 0 || decoded->h <= 0) {
        error = std::string(name) + ": the image is empty";
        return nullptr;
    }
    if (decoded->format->format == SDL_PIXELFORMAT_ARGB8888) {
        return decoded;
    }
    SurfacePtr converted = decoded->format->format == SDL_PIXELFORMAT_RGB24
                               ? ExpandRgb24(*decoded)
                               : SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) {
        error = std::string(name) + ": can't convert the decoded image (" + SDL_GetError() + ")";
    }
    return converted;
}

bool DecodedBundle::CheckSprites(const BundleDocument& document, const std::vector<DecodedImage>& images,
                                 std::string& error) {
    bool isValid = true;
    document.ForEachSprite([&](const std::string& key, const BundleSprite& sprite) {
        if (!isValid) {
            return;
        }
        const auto image = std::find_if(images.begin(), images.end(),
                                        [&](const DecodedImage& decoded) { return decoded.Name == sprite.Image; });
        if (image == images.end() || !image->Surface) {
            error = key + ".image: \"" + sprite.Image + "\" was not decoded";
            isValid = false;
            return;
        }
        const int width = image->Surface->w;
        const int height = image->Surface->h;
        const BundleRect& rect = sprite.Rect;
        // Sums in 64 bits: the rectangle's numbers come from the network.
        const bool inside = rect.X >= 0 && rect.Y >= 0 && rect.Width >= 1 && rect.Height >= 1 &&
                            std::int64_t{rect.X} + rect.Width <= width && std::int64_t{rect.Y} + rect.Height <= height;
        if (!inside) {
            error = key + ".rect: " + RectText(rect) + " lies outside " + sprite.Image + " (" + std::to_string(width) +
                    "x" + std::to_string(height) + ")";
            isValid = false;
        }
    });
    return isValid;
}

std::unique_ptr<DecodedBundle> DecodedBundle::Decode(const BundleArchive& archive, std::string& error) {
    auto decoded = std::make_unique<DecodedBundle>();
    if (!ReadDocument(archive, decoded->Document, error)) {
        return nullptr;
    }
    for (std::string& name : ImageNames(decoded->Document)) {
        SurfacePtr surface = DecodeImage(archive, name, error);
        if (!surface) {
            return nullptr;
        }
        decoded->Images.push_back({std::move(name), std::move(surface)});
    }
    if (!CheckSprites(decoded->Document, decoded->Images, error)) {
        return nullptr;
    }
    return decoded;
}

const DecodedImage* DecodedBundle::FindImage(std::string_view name) const {
    const auto found =
        std::find_if(Images.begin(), Images.end(), [&](const DecodedImage& image) { return image.Name == name; });
    return found == Images.end() ? nullptr : &*found;
}

}  // namespace orvia
