#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace orvia {

// The faces of the user-interface fonts, found among the fonts the system has installed.
enum class FontFace { Regular, Bold, Emoji };

// Frees a decoded image with SDL_FreeSurface.
struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const;
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Read-only game data: settings assets and text files below the resources folder (Paths),
// image decoding and font lookup. Assets are named by their path below resources/ without the
// extension ("UI/Pool" is resources/UI/Pool.json). A name that would reach outside the folder is
// refused; a missing or malformed asset gives nothing and an error in the log naming the file, and
// the caller goes on with an empty asset. Nothing is cached here: the owners of assets keep them.
// Every function may be called from any thread.
class Resources {
public:
    // The file a name refers to (with the extension appended), or nothing, logged, when the name
    // is not a safe relative path.
    static std::optional<std::filesystem::path> PathOf(std::string_view name, std::string_view extension);

    static std::optional<nlohmann::json> LoadJson(std::string_view name);
    // The same, keeping the keys in the order the file has them.
    static std::optional<nlohmann::ordered_json> LoadOrderedJson(std::string_view name);

    // A text file by name: the exact name when such a file exists, else the name with ".txt",
    // ".csv" or ".json" appended, in that order ("Localization/Localization" finds the CSV).
    static std::optional<std::string> LoadText(std::string_view name);

    // Decodes a PNG or JPEG into a surface in SDL_PIXELFORMAT_RGBA32. Nothing, with an error in
    // the log, when the file is missing or not an image, when its header claims more than
    // ImageHeader::MaxSmallImagePixels, or when it ends before the picture does (a cut-off
    // download). Safe on worker threads.
    static SurfacePtr DecodeImage(const std::filesystem::path& path);
    // The same for a path given as native text (see FileUtil::Inspect).
    static SurfacePtr DecodeImage(const char* path);
    // The same from bytes in memory; `name` only labels the log line.
    static SurfacePtr DecodeImage(std::span<const std::byte> bytes, std::string_view name = "image");

    // The first installed font file for the face: Noto Sans, else DejaVu Sans; Noto Color Emoji
    // for emoji. Nothing, with an error in the log, when none is installed.
    static std::optional<std::filesystem::path> FindFont(FontFace face);
};

}  // namespace orvia
