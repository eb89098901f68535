#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace orvia {

// What a picture's header claims, read before anything is decoded. Pictures come from the
// content server (bundles, previews, banners, ad creatives), and a header that claims 65535 ×
// 65535 pixels would have the decoder ask for 16 GB: every decode of a downloaded picture asks
// Check first and refuses what is too large, or not a PNG or JPEG at all, as broken content.
//
// Only the header is read (a PNG's IHDR chunk, a JPEG's first start-of-frame marker), so a check
// costs next to nothing, whatever the file's size. Stateless; callable from any thread.
class ImageHeader {
public:
    enum class Format { Png, Jpeg };

    // The largest picture a level's bundle may hold (the picture itself is the largest, 8192 ×
    // 4096 at most), and the largest preview, banner or creative.
    static constexpr std::uint64_t MaxBundleImagePixels = 32ull * 1024 * 1024;
    static constexpr std::uint64_t MaxSmallImagePixels = 16ull * 1024 * 1024;
    // What every picture of one level may decode to in all (4 bytes a pixel).
    static constexpr std::uint64_t MaxLevelDecodedBytes = 64ull * 1024 * 1024 * 4;

    struct Info {
        Format Kind = Format::Png;
        std::uint32_t Width = 0;
        std::uint32_t Height = 0;

        std::uint64_t Pixels() const { return std::uint64_t{Width} * Height; }
        // What the decoded picture takes in memory, at 4 bytes a pixel.
        std::uint64_t DecodedBytes() const { return Pixels() * 4; }
    };

    // The header's claims; nothing, with the reason in `error`, when the bytes are not a PNG or
    // JPEG with a readable header, or claim no pixels.
    static std::optional<Info> Read(std::span<const std::uint8_t> bytes, std::string& error);
    static std::optional<Info> Read(std::span<const std::byte> bytes, std::string& error);

    // Whether the bytes run to the picture's end marker (a JPEG's end of image, a PNG's IEND
    // chunk): a transfer cut off early still decodes, as a picture grey below the cut.
    static bool IsComplete(std::span<const std::uint8_t> bytes);
    static bool IsComplete(std::span<const std::byte> bytes);

    // Read, and refused too when the picture has more than `maxPixels` pixels.
    static std::optional<Info> Check(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels, std::string& error);
    static std::optional<Info> Check(std::span<const std::byte> bytes, std::uint64_t maxPixels, std::string& error);
};

}  // namespace orvia
