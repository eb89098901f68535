/*
 * Turns an archive into a parsed document plus one ARGB8888 surface for each distinct picture its
 * sprites use. Decode runs the steps in order: read the document, collect the picture names, read
 * and measure all the entries, decode them, then compare sprites and items with the real surface
 * sizes. JPEGs go through libjpeg directly, other formats and JPEGs that path declines through
 * SDL_image with a conversion afterwards. Each failing step leaves a message in the caller's error
 * string and ends the chain. The only state kept between calls is the one-time codec setup.
 */
#include "content/DecodedBundle.h"

#include "engine/io/ImageHeader.h"
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <mutex>

// jpeglib.h wants FILE and size_t declared before it.
#include <jpeglib.h>

namespace orvia {

namespace {

// Threads that arrive together wait here until the first has finished the setup. The result of
// IMG_Init is not looked at: a codec that is not available shows up later as a failed load.
void EnsureCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });
}

// The largest picture side we decode; bundle sprites are at most 65535 px and pictures far less.
constexpr int MaxImageSide = 16384;

// A JPEG starts with the marker FF D8, and the FF after it opens the next marker. The size test
// comes first, so shorter or empty input is never indexed.
bool IsJpeg(const std::vector<std::uint8_t>& bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The manager must stay the first member: libjpeg only knows a pointer to it, and OnJpegError
// casts that pointer back to the whole struct to reach the jump buffer and the message.
struct JpegErrorManager {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return, and its default one ends the process. The
// text is formatted while the decoder still exists, then the jump makes setjmp in DecodeJpegArgb
// return 1.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    errors->manager.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Replaces the default output to stderr. Recoverable damage, such as data that ends early, is only
// a warning to libjpeg, so it does not stop the decode.
void IgnoreJpegMessage(j_common_ptr, int) {}

// A JPEG straight into an ARGB8888 surface through libjpeg-turbo (the library SDL_image decodes
// JPEGs with): its colour converter writes the four-byte layout itself, so the picture needs no
// second pass and no second buffer. SDL_image would give RGB24, and widening 4 million pixels
// afterwards costs a third of the decode. Nothing when the file is not a JPEG this path takes
// (a CMYK one, say): the caller then goes through SDL_image. Plain C inside: libjpeg reports
// errors by longjmp, which must not cross anything with a destructor.
SDL_Surface* DecodeJpegArgb(const std::uint8_t* data, std::size_t size, std::string& error) {
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    // jpeg_std_error fills in every handler, so the two replacements have to come after it. All of
    // this precedes jpeg_create_decompress, which can itself report an error.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = IgnoreJpegMessage;
    // Volatile because it is assigned after setjmp: without it, its value after a longjmp would be
    // indeterminate and the surface could leak or a wrong pointer be freed.
    SDL_Surface* volatile surface = nullptr;
    // Every libjpeg call below can land here. The surface may still be null at that point, which
    // SDL_FreeSurface accepts.
    if (setjmp(errors.jump) != 0) {
        error = errors.message;
        jpeg_destroy_decompress(&info);
        SDL_FreeSurface(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The error string stays untouched here. A null result without a message is how
    // DecodeImageBytes learns that it should try SDL_image instead of giving up.
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // ARGB8888 names a 32-bit value, not a byte order: in little-endian memory its bytes lie as B,
    // G, R, A. The extended colour spaces also fill the alpha byte with 255, so the picture comes
    // out opaque.
    info.out_color_space = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
    jpeg_start_decompress(&info);
    if (info.output_width == 0 || info.output_height == 0 || info.output_width > MaxImageSide ||
        info.output_height > MaxImageSide) {
        error = "the picture's size " + std::to_string(info.output_width) + "x" + std::to_string(info.output_height) +
                " is out of range";
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width),
                                             static_cast<int>(info.output_height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = SDL_GetError();
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
    // jpeg_read_scanlines may deliver fewer rows than asked for, so each round starts from
    // output_scanline rather than adding 8. With 3 rows left, count is 3 and no row pointer goes
    // past the surface.
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[8];
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(8, info.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = pixels + static_cast<std::ptrdiff_t>(first + i) * surface->pitch;
        }
        jpeg_read_scanlines(&info, rows, count);
    }
    // An error raised while finishing still jumps to the block above, which frees the finished
    // surface and returns null.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

// RGBA32 (what SDL_image gives for a PNG with alpha) to ARGB8888: red and blue change places.
SurfacePtr SwapRedBlue(const SDL_Surface& source) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, source.w, source.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) {
        return nullptr;
    }
    for (int y = 0; y < source.h; ++y) {
        const auto* in = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(source.pixels) +
                                                                static_cast<std::ptrdiff_t>(y) * source.pitch);
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * target->pitch);
        for (int x = 0; x < source.w; ++x) {
            const std::uint32_t p = in[x];
            // Green and alpha stay, the lowest byte moves up 16 bits and the third comes down. On
            // a little-endian machine red 11, green 22, blue 33, alpha FF reads as FF332211: the
            // parts FF002200, 00110000 and 00000033 combine to FF112233.
            out[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
        }
    }
    return target;
}

// RGB24 (SDL_image's JPEGs, when the path above does not take one) to ARGB8888 in one pass,
// much faster than SDL's generic blitter.
SurfacePtr ExpandRgb24(const SDL_Surface& source) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, source.w, source.h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!target) {
        return nullptr;
    }
    for (int y = 0; y < source.h; ++y) {
        // Each row starts from the pitch, because rows may be padded: 5 pixels of RGB24 take 15
        // bytes, but SDL gives the row 16.
        const auto* in = static_cast<const std::uint8_t*>(source.pixels) + static_cast<std::ptrdiff_t>(y) * source.pitch;
        auto* out = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(target->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * target->pitch);
        for (int x = 0; x < source.w; ++x) {
            // RGB24 has no alpha, so it is set to full. Bytes 11, 22, 33 become FF112233, whatever
            // the machine's byte order, since they are read one at a time.
            out[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
            in += 3;
        }
    }
    return target;
}

// Gives text such as "64x32 at (10, 5)" for the messages of CheckSprites.
std::string RectText(const BundleRect& rect) {
    return std::to_string(rect.Width) + "x" + std::to_string(rect.Height) + " at (" + std::to_string(rect.X) +
           ", " + std::to_string(rect.Y) + ")";
}

}  // namespace

// Every message starts with the entry's name. A missing entry is told apart from one that cannot
// be read, as it means the bundle has no level data at all.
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

// Many sprites can share one picture, so each name is listed once, in order of first use. Decode
// therefore reads and decodes a shared picture a single time.
std::vector<std::string> DecodedBundle::ImageNames(const BundleDocument& document) {
    std::vector<std::string> names;
    document.ForEachSprite([&names](const std::string&, const BundleSprite& sprite) {
        if (std::find(names.begin(), names.end(), sprite.Image) == names.end()) {
            names.push_back(sprite.Image);
        }
    });
    return names;
}

// For a single picture. It has the per-picture limit from DecodeImageBytes, but not the total for
// the level, which only ReadImages adds up.
SurfacePtr DecodedBundle::DecodeImage(const BundleArchive& archive, std::string_view name, std::string& error) {
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!archive.ReadEntry(name, bytes, problem)) {
        error = std::string(name) + ": " + problem;
        return nullptr;
    }
    return DecodeImageBytes(name, bytes, error);
}

// On success entries[i] holds the still compressed bytes of names[i]; Decode relies on that
// pairing. On failure the entries read so far remain in the vector, so use it only after true.
bool DecodedBundle::ReadImages(const BundleArchive& archive, const std::vector<std::string>& names,
                               std::vector<std::vector<std::uint8_t>>& entries, std::string& error) {
    entries.clear();
    entries.reserve(names.size());
    std::uint64_t total = 0;
    for (const std::string& name : names) {
        std::vector<std::uint8_t> bytes;
        std::string problem;
        if (!archive.ReadEntry(name, bytes, problem)) {
            error = name + ": " + problem;
            return false;
        }
        // The header gives the decoded size before any pixel memory is spent, so an oversized
        // picture is refused while it is still compressed.
        const auto info = ImageHeader::Check(bytes, ImageHeader::MaxBundleImagePixels, problem);
        if (!info) {
            error = name + ": " + problem;
            return false;
        }
        // The sum runs over all pictures, because many that pass one by one can still be too much
        // together. A total exactly at the limit passes.
        total += info->DecodedBytes();
        if (total > ImageHeader::MaxLevelDecodedBytes) {
            error = name + ": the level's pictures would take more than " +
                    std::to_string(ImageHeader::MaxLevelDecodedBytes / (1024 * 1024)) + " MB once decoded";
            return false;
        }
        entries.push_back(std::move(bytes));
    }
    return true;
}

SurfacePtr DecodedBundle::DecodeImageBytes(std::string_view name, const std::vector<std::uint8_t>& bytes,
                                           std::string& error) {
    {
        std::string problem;
        // Repeated even though ReadImages has checked the same bytes, because DecodeImage arrives
        // here without that step.
        if (!ImageHeader::Check(bytes, ImageHeader::MaxBundleImagePixels, problem)) {
            error = std::string(name) + ": " + problem;
            return nullptr;
        }
    }
    // SDL_RWFromConstMem takes its size as an int, so this must come before the cast below.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        error = std::string(name) + ": too large to decode";
        return nullptr;
    }
    if (IsJpeg(bytes)) {
        std::string problem;
        // There are three outcomes: a picture is returned, a message means a broken JPEG and ends
        // the decode, and neither means an unsupported kind that goes on to SDL_image.
        if (SurfacePtr picture{DecodeJpegArgb(bytes.data(), bytes.size(), problem)}) {
            return picture;
        }
        if (!problem.empty()) {
            error = std::string(name) + ": not a JPEG that can be decoded (" + problem + ")";
            return nullptr;
        }
    }
    EnsureCodecs();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes IMG_Load_RW close the stream, also when loading fails. The stream reads the
    // caller's bytes in place, so they have to live until this returns.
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
    SurfacePtr converted;
    if (decoded->format->format == SDL_PIXELFORMAT_RGB24) {
        converted = ExpandRgb24(*decoded);
    } else if (decoded->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(decoded.get())) {
        converted = SwapRedBlue(*decoded);
    } else {
        // Covers the remaining formats, palette pictures for example, and RGBA32 surfaces that
        // need locking, whose pixels may not be touched directly.
        converted.reset(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!converted) {
        error = std::string(name) + ": can't convert the decoded image (" + SDL_GetError() + ")";
    }
    return converted;
}

bool DecodedBundle::CheckSprites(const BundleDocument& document, const std::vector<DecodedImage>& images,
                                 std::string& error) {
    // The callback cannot stop the walk over the sprites, so once this is false the rest are
    // passed over and the first error is kept.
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
        // A rectangle may touch the far edge: X 100 with width 50 fits a picture 150 wide, but not
        // one 149 wide.
        if (!inside) {
            error = key + ".rect: " + RectText(rect) + " lies outside " + sprite.Image + " (" + std::to_string(width) +
                    "x" + std::to_string(height) + ")";
            isValid = false;
        }
    });
    if (!isValid) {
        return false;
    }
    // An item must sit on the picture: one outside it could never be tapped, so the level could
    // never be finished (and a hint spent on it would show nothing).
    const float width = static_cast<float>(document.Background.Rect.Width);
    const float height = static_cast<float>(document.Background.Rect.Height);
    for (std::size_t i = 0; i < document.Items.size(); ++i) {
        const glm::vec2 centre = BundleDocument::CentreForPosition(document.Kind, document.Items[i].Position());
        // Written as a negated "inside" so that a NaN coordinate, for which every comparison is
        // false, is refused too. The edges count as inside: on an 800x600 picture a centre at x
        // 800 passes and 800.5 does not.
        if (!(centre.x >= 0.0f && centre.x <= width && centre.y >= 0.0f && centre.y <= height)) {
            error = "items[" + std::to_string(i) + "].coords: the item's centre (" + std::to_string(centre.x) + ", " +
                    std::to_string(centre.y) + ") lies outside the picture (" + std::to_string(document.Background.Rect.Width) +
                    "x" + std::to_string(document.Background.Rect.Height) + ")";
            return false;
        }
    }
    return true;
}

// Returns a complete bundle or null, never a partly filled one. All entries are read and measured
// before the first is decoded, so a level over the memory limit costs no decoding.
std::unique_ptr<DecodedBundle> DecodedBundle::Decode(const BundleArchive& archive, std::string& error) {
    auto decoded = std::make_unique<DecodedBundle>();
    if (!ReadDocument(archive, decoded->Document, error)) {
        return nullptr;
    }
    std::vector<std::string> names = ImageNames(decoded->Document);
    std::vector<std::vector<std::uint8_t>> entries;
    if (!ReadImages(archive, names, entries, error)) {
        return nullptr;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        SurfacePtr surface = DecodeImageBytes(names[i], entries[i], error);
        if (!surface) {
            return nullptr;
        }
        // The name is moved out only after DecodeImageBytes has used it; names[i] must not be read
        // past this point.
        decoded->Images.push_back({std::move(names[i]), std::move(surface)});
    }
    // Comes last because it needs the sizes of the decoded surfaces.
    if (!CheckSprites(decoded->Document, decoded->Images, error)) {
        return nullptr;
    }
    return decoded;
}

// The pointer leads into Images, so it holds only as long as the bundle lives and that vector is
// not changed. An unknown name gives null.
const DecodedImage* DecodedBundle::FindImage(std::string_view name) const {
    const auto found =
        std::find_if(Images.begin(), Images.end(), [&](const DecodedImage& image) { return image.Name == name; });
    return found == Images.end() ? nullptr : &*found;
}

}  // namespace orvia
