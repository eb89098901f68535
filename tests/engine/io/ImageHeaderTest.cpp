/*
 * Tests how ImageHeader finds the format and size of a PNG or JPEG, and how it refuses pictures by
 * their claimed size. Real encoded pictures prove the normal path; the claiming helpers build
 * headers with any size and no pixels behind them, and Cut shortens those to reach the truncation
 * errors. Read reports the size, while Check also applies a pixel limit.
 */
#include "engine/io/ImageHeader.h"

#include "image/Surface.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvia {
namespace {

// A PNG that is nothing but its signature and a header chunk claiming the given size: what a
// hostile server sends to make a decoder ask for gigabytes.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores both sizes as four bytes, highest first: 8192 is 0x2000 and becomes 00 00 20 00.
    for (const std::uint32_t value : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Five bytes complete the 13-byte header and four zeros stand where its checksum goes. The
    // accepted 8192 x 4096 claim below relies on the reader not verifying that checksum.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

// The same for a JPEG: start of image, an APP0 segment, then a baseline frame header.
std::vector<std::uint8_t> JpegClaiming(std::uint16_t width, std::uint16_t height) {
    // A JPEG frame header puts height before width, the reverse of PNG and of this function's
    // parameters.
    return {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xC0, 0x00, 0x0B, 0x08,
            static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(width >> 8),
            static_cast<std::uint8_t>(width), 0x01, 0x01, 0x11, 0x00};
}

// Works on its own copy, so the caller's bytes stay whole. The length must not exceed the size, or
// resize would pad with zeros instead of cutting.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

TEST(ImageHeaderTest, RealPicturesReadAsTheSizeTheyAre) {
    // Unequal sides reveal swapped width and height. Decoded size counts four bytes a pixel even
    // for JPEG: 37 x 21 x 4 = 3108.
    const Surface surface = Surface::Create(37, 21, {10, 20, 30, 255});
    std::string error;
    const auto png = ImageHeader::Read(surface.EncodePng(), error);
    ASSERT_TRUE(png) << error;
    EXPECT_EQ(png->Kind, ImageHeader::Format::Png);
    EXPECT_EQ(png->Width, 37u);
    EXPECT_EQ(png->Height, 21u);
    const auto jpeg = ImageHeader::Read(surface.EncodeJpg(80), error);
    ASSERT_TRUE(jpeg) << error;
    EXPECT_EQ(jpeg->Kind, ImageHeader::Format::Jpeg);
    EXPECT_EQ(jpeg->Width, 37u);
    EXPECT_EQ(jpeg->Height, 21u);
    EXPECT_EQ(jpeg->DecodedBytes(), 37u * 21u * 4u);
}

TEST(ImageHeaderTest, HugeClaimsAreRefusedBeforeAnyDecode) {
    // The largest claim also guards the arithmetic: 0xFFFFFFFF squared wraps to 1 in 32 bits and
    // would look tiny.
    const std::vector<std::vector<std::uint8_t>> claims{
        PngClaiming(65535, 65535), PngClaiming(30000, 30000), PngClaiming(0xFFFFFFFF, 0xFFFFFFFF),
        JpegClaiming(16384, 16384), JpegClaiming(65535, 65535)};
    for (const auto& bytes : claims) {
        std::string error;
        EXPECT_FALSE(ImageHeader::Check(bytes, ImageHeader::MaxBundleImagePixels, error));
        EXPECT_NE(error.find("more than the"), std::string::npos) << error;
    }
    std::string error;
    // 8192 x 4096 is 33,554,432 pixels and passes; one more row makes 33,562,624 and fails, which
    // pins the limit between them.
    EXPECT_TRUE(ImageHeader::Check(PngClaiming(8192, 4096), ImageHeader::MaxBundleImagePixels, error)) << error;
    EXPECT_FALSE(ImageHeader::Check(PngClaiming(8192, 4097), ImageHeader::MaxBundleImagePixels, error));
}

TEST(ImageHeaderTest, AnythingButAReadableHeaderIsRefusedWithTheReason) {
    std::vector<std::uint8_t> wrongChunk = PngClaiming(10, 10);
    // Index 12 is the first letter of the chunk type, after 8 signature bytes and 4 length bytes.
    wrongChunk[12] = 'X';
    std::vector<std::uint8_t> noFrame{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    std::vector<std::uint8_t> zeroLength{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x00};
    // The cuts land inside the size fields: 20 bytes end a PNG right after its width, and 14 end
    // the JPEG between the two bytes of its height. A JPEG segment's length includes its own two
    // bytes, so 0 is impossible.
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> cases{
        {{}, "neither"},
        {{'G', 'I', 'F', '8', '9', 'a'}, "neither"},
        {Cut(PngClaiming(10, 10), 20), "cut off"},
        {wrongChunk, "header chunk"},
        {PngClaiming(0, 10), "0 x 10"},
        {JpegClaiming(10, 0), "10 x 0"},
        {{0xFF, 0xD8, 0xFF}, "ends before"},
        {noFrame, "without a frame header"},
        {zeroLength, "below 2"},
        {Cut(JpegClaiming(10, 10), 14), "cut off"},
    };
    for (const auto& [bytes, reason] : cases) {
        std::string error;
        EXPECT_FALSE(ImageHeader::Read(bytes, error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << reason << ": " << error;
    }
}

}  // namespace
}  // namespace orvia
