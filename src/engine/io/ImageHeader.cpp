/*
 * Works out a picture's format and pixel size from its first bytes, without decoding anything.
 * Read picks the PNG or JPEG parser by signature, and the parser returns the size or leaves a
 * reason in the caller's error text. Check puts a pixel limit on top of Read, and IsComplete uses
 * Read to learn which end marker to look for in the last bytes. Nothing is kept between calls.
 */
#include "engine/io/ImageHeader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orvia {

namespace {

// Each byte is widened before its shift, as a plain p[0] << 24 could shift into the sign bit of an
// int. The bytes 00 00 00 0D give 13. The caller makes sure that four bytes are there.
std::uint32_t BigEndian32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint16_t BigEndian16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }

std::optional<ImageHeader::Info> ReadPng(std::span<const std::uint8_t> bytes, std::string& error) {
    // The signature, then the IHDR chunk: length 13, type, width, height.
    if (bytes.size() < 8 + 8 + 8) {
        error = "a PNG cut off in its header";
        return std::nullopt;
    }
    // The 24 bytes checked above reach exactly to the end of the height, so the fixed offsets from
    // here on need no further tests.
    if (BigEndian32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) {
        error = "a PNG without its header chunk first";
        return std::nullopt;
    }
    ImageHeader::Info info;
    info.Kind = ImageHeader::Format::Png;
    info.Width = BigEndian32(bytes.data() + 16);
    info.Height = BigEndian32(bytes.data() + 20);
    return info;
}

bool IsStartOfFrame(std::uint8_t marker) {
    // SOF0..SOF15 but DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments behind the start of image until a start-of-frame marker gives the
// size. Each turn that does not return moves `at` on by at least 2, so a damaged file cannot keep
// the loop running.
std::optional<ImageHeader::Info> ReadJpeg(std::span<const std::uint8_t> bytes, std::string& error) {
    std::size_t at = 2;
    while (true) {
        // Markers may be padded with any number of 0xFF bytes.
        while (at < bytes.size() && bytes[at] == 0xFF && at + 1 < bytes.size() && bytes[at + 1] == 0xFF) {
            ++at;
        }
        // Four bytes are a marker and the length behind it. A segment length that points past the
        // end is caught here too, on the next turn.
        if (at + 4 > bytes.size()) {
            error = "a JPEG that ends before its frame header";
            return std::nullopt;
        }
        if (bytes[at] != 0xFF) {
            error = "a JPEG with a damaged marker before its frame header";
            return std::nullopt;
        }
        const std::uint8_t marker = bytes[at + 1];
        // End of image or start of scan: coded data cannot be walked by segment lengths, so the
        // frame header has to come before it.
        if (marker == 0xD9 || marker == 0xDA) {
            error = "a JPEG without a frame header before its data";
            return std::nullopt;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;  // markers without a length
            continue;
        }
        // The length counts its own two bytes but not the marker's: a segment of length 16 puts
        // the next marker 18 bytes on.
        const std::size_t length = BigEndian16(bytes.data() + at + 2);
        if (length < 2) {
            error = "a JPEG with a segment length below 2";
            return std::nullopt;
        }
        if (IsStartOfFrame(marker)) {
            // Length, precision, height, width.
            if (length < 7 || at + 2 + 7 > bytes.size()) {
                error = "a JPEG cut off in its frame header";
                return std::nullopt;
            }
            ImageHeader::Info info;
            info.Kind = ImageHeader::Format::Jpeg;
            // Marker (2), length (2) and precision (1) come first, so the height starts at 5. It
            // stands before the width, the reverse of a PNG.
            info.Height = BigEndian16(bytes.data() + at + 5);
            info.Width = BigEndian16(bytes.data() + at + 7);
            return info;
        }
        at += 2 + length;
    }
}

// Both types are one byte wide, so this is a view without a copy, valid only as long as the
// caller's bytes.
std::span<const std::uint8_t> AsUnsigned(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<ImageHeader::Info> ImageHeader::Read(std::span<const std::uint8_t> bytes, std::string& error) {
    static constexpr std::array<std::uint8_t, 8> PngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::optional<Info> info;
    if (bytes.size() >= PngSignature.size() && std::memcmp(bytes.data(), PngSignature.data(), PngSignature.size()) == 0) {
        info = ReadPng(bytes, error);
    } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
        info = ReadJpeg(bytes, error);
    } else {
        error = "neither a PNG nor a JPEG";
        return std::nullopt;
    }
    // Applies to both formats, so whatever leaves Read has at least one pixel.
    if (info && (info->Width == 0 || info->Height == 0)) {
        error = "a picture of " + std::to_string(info->Width) + " x " + std::to_string(info->Height) + " pixels";
        return std::nullopt;
    }
    return info;
}

std::optional<ImageHeader::Info> ImageHeader::Read(std::span<const std::byte> bytes, std::string& error) {
    return Read(AsUnsigned(bytes), error);
}

// Looks only for the end marker; the picture data before it is not examined. Bytes whose header
// Read refuses count as incomplete.
bool ImageHeader::IsComplete(std::span<const std::uint8_t> bytes) {
    // Encoders may pad after the end marker; a few bytes of slack are allowed.
    constexpr std::size_t Slack = 32;
    // A file of 100 bytes is searched from offset 68, a shorter one than the slack from 0, where
    // the bare subtraction would wrap around to a huge offset.
    const std::size_t from = bytes.size() > Slack ? bytes.size() - Slack : 0;
    const auto tail = bytes.subspan(from);
    static constexpr std::array<std::uint8_t, 8> PngEnd{'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::string ignored;
    const std::optional<Info> info = Read(bytes, ignored);
    if (!info) {
        return false;
    }
    if (info->Kind == Format::Png) {
        return std::search(tail.begin(), tail.end(), PngEnd.begin(), PngEnd.end()) != tail.end();
    }
    // In a JPEG's coded data every 0xFF is followed by 0x00 or a restart marker, so 0xFF 0xD9
    // near the end is the end of image itself.
    for (std::size_t i = 0; i + 1 < tail.size(); ++i) {
        if (tail[i] == 0xFF && tail[i + 1] == 0xD9) {
            return true;
        }
    }
    return false;
}

bool ImageHeader::IsComplete(std::span<const std::byte> bytes) { return IsComplete(AsUnsigned(bytes)); }

std::optional<ImageHeader::Info> ImageHeader::Check(std::span<const std::uint8_t> bytes, std::uint64_t maxPixels,
                                                    std::string& error) {
    std::optional<Info> info = Read(bytes, error);
    // Pixels() multiplies in 64 bits, so two large sides cannot wrap around to a small count. The
    // limit itself is allowed: 8192 x 4096 is exactly MaxBundleImagePixels and passes.
    if (info && info->Pixels() > maxPixels) {
        error = "the picture claims " + std::to_string(info->Width) + " x " + std::to_string(info->Height) +
                " pixels, more than the " + std::to_string(maxPixels) + " allowed";
        return std::nullopt;
    }
    return info;
}

std::optional<ImageHeader::Info> ImageHeader::Check(std::span<const std::byte> bytes, std::uint64_t maxPixels,
                                                    std::string& error) {
    return Check(AsUnsigned(bytes), maxPixels, error);
}

}  // namespace orvia
