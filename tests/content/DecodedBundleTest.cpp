/*
 * Checks that DecodedBundle turns images of a bundle into surfaces with the same pixels that
 * SDL_image gives, that it refuses broken ones by name, and that it lists a document's images
 * without repeats. The tests encode their pictures in memory, write them into a bundle in a
 * temporary folder and open it again as an archive, so decoding runs on entries read back from a
 * file.
 */
#include "content/DecodedBundle.h"

#include "content/BundleTestSupport.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace orvia {
namespace {

// A picture with detail in every channel, so that a wrong channel order or a shifted row shows.
Surface Gradient(int width, int height, bool withAlpha) {
    Surface surface = Surface::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows with x and green with y, so swapped channels or axes differ. Blue and
            // alpha wrap at 256, which gives neighbouring rows different bytes.
            surface.Set(x, y,
                        {static_cast<std::uint8_t>(x * 255 / width), static_cast<std::uint8_t>(y * 255 / height),
                         static_cast<std::uint8_t>((x * 7 + y * 3) & 0xFF),
                         static_cast<std::uint8_t>(withAlpha ? (x + y) & 0xFF : 255)});
        }
    }
    return surface;
}

// What SDL_image makes of the bytes, in the texture layout: the reference for our own decode.
SurfacePtr ThroughSdlImage(const std::vector<std::uint8_t>& bytes) {
    // The last argument makes SDL_image close the stream, even when loading fails. The stream
    // reads the vector's memory in place, so the bytes have to outlive this call.
    SurfacePtr loaded(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
    if (!loaded) {
        return nullptr;
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// Compares row by row, because the two surfaces may pad their rows to different pitches and the
// padding holds no picture data. The factor 4 is the bytes per pixel of ARGB8888, the format both
// callers' surfaces have.
bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) {
        return false;
    }
    for (int y = 0; y < a.h; ++y) {
        if (std::memcmp(static_cast<const std::uint8_t*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch,
                        static_cast<const std::uint8_t*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch,
                        static_cast<std::size_t>(a.w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

TEST(DecodedBundleTest, ImagesDecodeIntoTheTextureLayoutWithTheSamePixelsAsSdlImage) {
    testing::TempFolder folder;
    struct Case {
        const char* entry;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"picture.jpg", Gradient(333, 217, false).EncodeJpg(90)},  // odd sizes: rows are not padded alike
        {"atlas.png", Gradient(130, 70, true).EncodePng()},
        {"opaque.png", Gradient(64, 48, false).EncodePng()},
    };
    std::vector<BundleEntry> entries;
    for (const Case& c : cases) {
        entries.push_back({c.entry, c.bytes});
    }
    const auto path = folder / "images.bundle";
    testing::WriteBundle(path, std::nullopt, entries);
    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const SurfacePtr ours = DecodedBundle::DecodeImage(*archive, c.entry, error);
        ASSERT_NE(ours, nullptr) << error;
        EXPECT_EQ(ours->format->format, SDL_PIXELFORMAT_ARGB8888);
        // The reference starts from the same encoded bytes, so JPEG loss is equal on both sides
        // and an exact match can be asked for.
        const SurfacePtr reference = ThroughSdlImage(c.bytes);
        ASSERT_NE(reference, nullptr);
        EXPECT_TRUE(SamePixels(*ours, *reference));
    }
}

TEST(DecodedBundleTest, BrokenImagesAreRefusedWithTheEntryName) {
    testing::TempFolder folder;
    std::vector<std::uint8_t> cutShort = Surface::Create(64, 64, {1, 2, 3, 255}).EncodeJpg(90);
    cutShort.resize(40);  // inside the header
    const auto path = folder / "broken.bundle";
    testing::WriteBundle(path, std::nullopt,
                         {{"header.jpg", cutShort}, {"noise.png", {0x89, 'P', 'N', 'G', 1, 2, 3}}});
    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    // "absent.png" was never written to the bundle; a missing entry has to fail in the same way as
    // a damaged one.
    for (const char* entry : {"header.jpg", "noise.png", "absent.png"}) {
        SCOPED_TRACE(entry);
        // Cleared so that the message checked below comes from this call.
        error.clear();
        EXPECT_EQ(DecodedBundle::DecodeImage(*archive, entry, error), nullptr);
        EXPECT_TRUE(error.starts_with(std::string(entry) + ": ")) << error;
    }
}

TEST(DecodedBundleTest, ImagesAreListedOnceInOrderOfFirstUse) {
    // The second item is a copy with one image changed, so everything else it uses repeats the
    // first item's. Only "atlas1.png" is new, and it goes to the end.
    BundleDocument document = testing::OneItemDocument(10, 10);
    BundleItem second = document.Items[0];
    second.Id = "other";
    second.SpriteUi.Image = "atlas1.png";
    document.Items.push_back(second);
    EXPECT_EQ(DecodedBundle::ImageNames(document),
              (std::vector<std::string>{"background.jpg", "atlas0.png", "atlas1.png"}));
}

}  // namespace
}  // namespace orvia
