/*
 * These tests run DecodedBundle against small bundles that are built in code, so the expected
 * result of each step follows from values in the test itself. The image tests encode or forge
 * picture bytes, write them to a bundle in a temporary folder, open it as an archive, and then
 * decode or read entries by name. The last two tests skip the archive and pass a BundleDocument
 * straight to the sprite check and the image listing. Failures are reported through a shared error
 * string, whose text is checked along with the result.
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
    // The first two values stay below 255, since x is always less than width: at width 333 the
    // last column gives 332 * 255 / 333 = 254. The third wraps at 256, which makes neighbouring
    // rows and columns differ even where the slow ramps repeat a value.
    Surface surface = Surface::Create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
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
    // The stream reads from the caller's bytes without copying them, so they must outlive this
    // call. The final 1 makes SDL_image close the stream, on failure as well.
    SurfacePtr loaded(IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1));
    if (!loaded) {
        return nullptr;
    }
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

bool SamePixels(const SDL_Surface& a, const SDL_Surface& b) {
    // The reference is always ARGB8888, so requiring equal formats also guarantees the four bytes
    // per pixel that the row comparison counts on.
    if (a.w != b.w || a.h != b.h || a.format->format != b.format->format) {
        return false;
    }
    // Rows are compared one at a time because the two pitches may differ and padding bytes have no
    // defined content. A picture 333 wide compares 1332 bytes per row.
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
    // Three kinds of failure are covered: a JPEG that ends early, a file with only the first four
    // bytes of the PNG signature right, and absent.png, which is never written.
    testing::WriteBundle(path, std::nullopt,
                         {{"header.jpg", cutShort}, {"noise.png", {0x89, 'P', 'N', 'G', 1, 2, 3}}});
    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    for (const char* entry : {"header.jpg", "noise.png", "absent.png"}) {
        SCOPED_TRACE(entry);
        error.clear();
        EXPECT_EQ(DecodedBundle::DecodeImage(*archive, entry, error), nullptr);
        EXPECT_TRUE(error.starts_with(std::string(entry) + ": ")) << error;
    }
}

// A PNG that is its signature and a header chunk claiming the given size, and no pixels.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
    // The chunk length 13 counts the two four-byte sizes and the five bytes that follow them, not
    // the chunk name or checksum.
    std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (const std::uint32_t value : {width, height}) {
        // PNG stores numbers with the highest byte first, so 30000 becomes 0, 0, 0x75, 0x30.
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    // Eight bits per channel and colour type 6, which is RGBA, then three zero settings. The last
    // four zeros fill the checksum's place, so the accepted entries below depend on the size being
    // read without verifying it.
    bytes.insert(bytes.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return bytes;
}

TEST(DecodedBundleTest, PicturesThatClaimTooMuchAreRefusedBeforeTheyAreDecoded) {
    testing::TempFolder folder;
    const auto path = folder / "huge.bundle";
    // At four bytes per pixel, 65535 squared needs about 17 GB, beyond 32 bits, and 30000 squared
    // needs 3.6 GB, beyond a signed 32-bit count. Each 6000 by 4000 picture needs 96 MB: two make
    // 192 MB and pass, three make 288 MB and do not.
    testing::WriteBundle(path, std::nullopt,
                         {{"huge.png", PngClaiming(65535, 65535)},
                          {"wide.png", PngClaiming(30000, 30000)},
                          {"a.png", PngClaiming(6000, 4000)},
                          {"b.png", PngClaiming(6000, 4000)},
                          {"c.png", PngClaiming(6000, 4000)},
                          {"small.png", Surface::Create(8, 8, {1, 2, 3, 255}).EncodePng()}});
    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    for (const char* entry : {"huge.png", "wide.png"}) {
        // Without clearing, the message left by huge.png could satisfy the check for wide.png.
        error.clear();
        EXPECT_EQ(DecodedBundle::DecodeImage(*archive, entry, error), nullptr);
        EXPECT_NE(error.find("claims"), std::string::npos) << error;
    }
    std::vector<std::vector<std::uint8_t>> entries;
    // Each of these fits alone; the three together are more than a level may take.
    EXPECT_TRUE(DecodedBundle::ReadImages(*archive, {"a.png", "b.png", "small.png"}, entries, error)) << error;
    EXPECT_EQ(entries.size(), 3u);
    // The total goes over the limit at the third picture, so the error has to name that one.
    EXPECT_FALSE(DecodedBundle::ReadImages(*archive, {"a.png", "b.png", "c.png"}, entries, error));
    EXPECT_TRUE(error.starts_with("c.png: ")) << error;
    EXPECT_NE(error.find("MB once decoded"), std::string::npos) << error;
    EXPECT_FALSE(DecodedBundle::ReadImages(*archive, {"small.png", "huge.png"}, entries, error));
    EXPECT_TRUE(error.starts_with("huge.png: ")) << error;
}

TEST(DecodedBundleTest, ItemsWhoseCentreLiesOutsideThePictureAreRefused) {
    std::vector<DecodedImage> images;
    // Only the size matters here; the pixels are never filled in.
    images.push_back({"bg.png", SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, 200, 100, 32, SDL_PIXELFORMAT_ARGB8888))});
    const BundleSprite picture{"bg.png", {0, 0, 200, 100}};
    const BundleSprite icon{"bg.png", {0, 0, 10, 10}};
    struct Case {
        BundleLevelKind Kind;
        glm::vec2 Centre;
        bool IsInside;
    };
    // The edges count as inside: 0, 0 and 200, 100 pass, while one unit beyond, 201 or 101, fails.
    // The huge values cover coordinates far outside the integer range.
    const Case cases[] = {
        {BundleLevelKind::Vanishing, {100, 50}, true},
        {BundleLevelKind::Vanishing, {0, 0}, true},
        {BundleLevelKind::Vanishing, {200, 100}, true},
        {BundleLevelKind::Plain, {150, 20}, true},
        {BundleLevelKind::Vanishing, {-1, 50}, false},
        {BundleLevelKind::Vanishing, {100, 101}, false},
        {BundleLevelKind::Plain, {201, 50}, false},
        {BundleLevelKind::Plain, {1e30f, -1e30f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Centre.x) + ", " + ::testing::PrintToString(c.Centre.y));
        BundleDocument document;
        document.Kind = c.Kind;
        document.Background = picture;
        // A valid item comes first, so the error must carry the index of the offending item rather
        // than just zero. CoordsForCentre turns the wanted centre into the coordinates its level
        // kind stores.
        document.Items.push_back({"ok", icon, icon, BundleDocument::CoordsForCentre(c.Kind, {5, 5}), {0, 0}});
        document.Items.push_back({"tested", icon, icon, BundleDocument::CoordsForCentre(c.Kind, c.Centre), {0, 0}});
        std::string error;
        EXPECT_EQ(DecodedBundle::CheckSprites(document, images, error), c.IsInside) << error;
        if (!c.IsInside) {
            EXPECT_NE(error.find("items[1].coords"), std::string::npos) << error;
            EXPECT_NE(error.find("outside the picture"), std::string::npos) << error;
        }
    }
}

TEST(DecodedBundleTest, ImagesAreListedOnceInOrderOfFirstUse) {
    BundleDocument document = testing::OneItemDocument(10, 10);
    // This is a copy, not a reference, since the push_back below may move the items. Only one of
    // its sprites gets a new image; the other repeats one already listed.
    BundleItem second = document.Items[0];
    second.Id = "other";
    second.SpriteUi.Image = "atlas1.png";
    document.Items.push_back(second);
    EXPECT_EQ(DecodedBundle::ImageNames(document),
              (std::vector<std::string>{"background.jpg", "atlas0.png", "atlas1.png"}));
}

}  // namespace
}  // namespace orvia
