/*
 * Loads text and JSON assets from the resources folder, decodes pictures into RGBA surfaces and
 * finds installed fonts. Asset names pass through PathOf, which refuses those that would leave the
 * folder, and the loaders build on the path it returns. The image overloads lead to the one that
 * takes bytes, which tests the header and the end marker before SDL_image sees the data. Failures
 * are logged and come back as an empty optional or a null surface. What stays between calls is the
 * one-time codec setup and a read buffer per thread.
 */
#include "engine/io/Resources.h"

#include "engine/io/BoundedJson.h"
#include "engine/io/FileUtil.h"
#include "engine/io/ImageHeader.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <mutex>
#include <string>
#include <system_error>
#include <type_traits>

namespace orvia {

namespace {

// IMG_Init is not thread-safe and loads the codec libraries once; decoding itself is reentrant.
void EnsureImageCodecs() {
    static std::once_flag once;
    std::call_once(once, [] {
        const int wanted = IMG_INIT_PNG | IMG_INIT_JPG;
        // IMG_Init returns the formats that are ready, so every wanted bit is compared. A missing
        // codec is only a warning here; the decode itself reports what it cannot read.
        if ((IMG_Init(wanted) & wanted) != wanted) {
            Log::Warning("[Resources] Image codecs missing: {}", IMG_GetError());
        }
    });
}

// `file` is filled as soon as the name is accepted, so the caller can still name the file when its
// content turns out malformed. For a refused name it is left alone, and PathOf has logged the
// reason.
std::optional<std::string> ReadAsset(std::string_view name, std::string_view extension,
                                     std::filesystem::path* file) {
    auto path = Resources::PathOf(name, extension);
    if (!path) {
        return std::nullopt;
    }
    *file = *path;
    auto text = FileUtil::ReadFile(*path);
    if (!text) {
        Log::Error("[Resources] Asset '{}' not found: {}", name, path->string());
    }
    return text;
}

// One body for both document types: ordered_json keeps the keys in the file's order, while json
// sorts them.
template <typename Json>
std::optional<Json> LoadJsonAs(std::string_view name) {
    std::filesystem::path file;
    auto text = ReadAsset(name, ".json", &file);
    if (!text) {
        return std::nullopt;
    }
    std::string reason;
    auto document = BoundedJson::ParseText<Json>(*text, reason);
    if (!document) {
        Log::Error("[Resources] Asset '{}' is malformed ({}): {}", name, file.string(), reason);
    }
    return document;
}

}  // namespace

// Surfaces are allocated by SDL and have to be released through it, not with delete.
void SurfaceDeleter::operator()(SDL_Surface* surface) const {
    SDL_FreeSurface(surface);
}

// Only builds the path; whether a file is there is left to the caller.
std::optional<std::filesystem::path> Resources::PathOf(std::string_view name, std::string_view extension) {
    if (!FileUtil::IsSafeRelativePath(name)) {
        Log::Error("[Resources] Refused asset name '{}': it must stay inside the resources folder", name);
        return std::nullopt;
    }
    std::string relative(name);
    // Appended as text, so a dot in the name survives: "a.b" with ".json" becomes "a.b.json",
    // where replace_extension would drop the ".b".
    relative += extension;
    return Paths::ResourcesDir() / std::filesystem::path(relative);
}

std::optional<nlohmann::json> Resources::LoadJson(std::string_view name) {
    return LoadJsonAs<nlohmann::json>(name);
}

std::optional<nlohmann::ordered_json> Resources::LoadOrderedJson(std::string_view name) {
    return LoadJsonAs<nlohmann::ordered_json>(name);
}

std::optional<std::string> Resources::LoadText(std::string_view name) {
    // The bare name comes first, so a caller may include the extension. For "notes" the order is
    // notes, notes.txt, notes.csv, notes.json; the first regular file decides the result, even
    // when it then cannot be read.
    for (const std::string_view extension : {"", ".txt", ".csv", ".json"}) {
        auto path = PathOf(name, extension);
        // The name is what gets refused, so trying the other extensions would only repeat the log
        // line.
        if (!path) {
            return std::nullopt;
        }
        std::error_code error;
        if (std::filesystem::is_regular_file(*path, error)) {
            auto text = FileUtil::ReadFile(*path);
            if (!text) {
                Log::Error("[Resources] Can't read text '{}': {}", name, path->string());
            }
            return text;
        }
    }
    Log::Error("[Resources] Text '{}' not found in {}", name, Paths::ResourcesDir().string());
    return std::nullopt;
}

SurfacePtr Resources::DecodeImage(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::string_type, std::string>) {
        return DecodeImage(path.c_str());
    } else {
        // The temporary string lives until the end of the full expression, so the pointer stays
        // valid for the whole decode.
        return DecodeImage(path.string().c_str());
    }
}

SurfacePtr Resources::DecodeImage(const char* path) {
    // Each worker keeps the memory of the files it read (previews and banners, read one after
    // another while the player scrolls), unless one was unusually large.
    constexpr std::size_t KeptBufferBytes = 1u << 20;
    thread_local std::string bytes;
    if (!FileUtil::ReadFile(path, bytes)) {
        Log::Error("[Resources] Can't decode image {}: no such file", path);
        return nullptr;
    }
    SurfacePtr surface = DecodeImage(std::as_bytes(std::span(bytes.data(), bytes.size())), path);
    // The surface has pixels of its own, so the buffer can go once decoding is done. A 3 MiB file
    // takes the capacity past the 1 MiB limit, and the swap with an empty string gives the memory
    // back, which clear() would not.
    if (bytes.capacity() > KeptBufferBytes) {
        std::string().swap(bytes);
    }
    return surface;
}

SurfacePtr Resources::DecodeImage(std::span<const std::byte> bytes, std::string_view name) {
    // Downloaded pictures are checked before the decoder sees them: a header that claims a huge
    // size would have it ask for gigabytes, and a file cut off early would decode half grey.
    std::string problem;
    // The limit is 16777216 pixels: 4096 x 4096 still passes, 8192 x 4096 is refused.
    if (!ImageHeader::Check(bytes, ImageHeader::MaxSmallImagePixels, problem)) {
        Log::Error("[Resources] Can't decode image {}: refused, {}", name, problem);
        return nullptr;
    }
    if (!ImageHeader::IsComplete(bytes)) {
        Log::Error("[Resources] Can't decode image {}: refused, the file ends before the picture does", name);
        return nullptr;
    }
    // Needed before the first decode on whichever thread gets here first; others arriving
    // meanwhile wait in call_once until the codecs are ready.
    EnsureImageCodecs();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The stream reads straight from the caller's bytes, which need to stay valid only for this
    // call. The argument 1 has SDL_image close the stream, on failure as well.
    SurfacePtr decoded(stream ? IMG_Load_RW(stream, 1) : nullptr);
    if (!decoded) {
        Log::Error("[Resources] Can't decode image {}: {}", name, IMG_GetError());
        return nullptr;
    }
    // RGBA32 means the bytes lie as R, G, B, A in memory on any byte order. A picture already in
    // that format is returned as it is, without a second copy.
    if (decoded->format->format == SDL_PIXELFORMAT_RGBA32) {
        return decoded;
    }
    SurfacePtr converted(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!converted) {
        Log::Error("[Resources] Can't convert image {}: {}", name, SDL_GetError());
    }
    return converted;
}

std::optional<std::filesystem::path> Resources::FindFont(FontFace face) {
    // FIXME: only the Debian locations are searched; other platforms need their own lists.
    static constexpr std::array<const char*, 2> Regular{
        "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    static constexpr std::array<const char*, 2> Bold{
        "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"};
    static constexpr std::array<const char*, 2> Emoji{
        "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
        "/usr/share/fonts/noto/NotoColorEmoji.ttf"};
    // The three arrays need the same length, as the conditional binds one reference type to all of
    // them. Earlier entries are preferred, and a face other than Bold or Emoji gets the Regular
    // list.
    const auto& candidates = face == FontFace::Bold ? Bold : face == FontFace::Emoji ? Emoji : Regular;
    for (const char* candidate : candidates) {
        std::error_code error;
        // The error_code overload makes an unreadable location count as not found instead of
        // throwing, so the search goes on.
        if (std::filesystem::is_regular_file(candidate, error)) {
            return std::filesystem::path(candidate);
        }
    }
    const char* faceName = face == FontFace::Bold ? "Bold" : face == FontFace::Emoji ? "Emoji" : "Regular";
    Log::Error("[Resources] No font installed for face {} (looked for {})", faceName, candidates.front());
    return std::nullopt;
}

}  // namespace orvia
