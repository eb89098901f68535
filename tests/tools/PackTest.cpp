/*
 * Packs small made-up levels and checks what comes out, down to single pixels. TwoItemSource
 * builds a level in memory, LevelPacker::Pack turns it into a bundle and a preview picture, and
 * OpenBundle reads the bundle back so that a test can sample the colour at a sprite's centre.
 * Plain and vanishing levels get a test each because they store positions differently. The
 * remaining tests skip the packer: they load faulty descriptions, write a level template and drive
 * AtlasBuilder directly. Tests that touch the disk each use their own TempFolder, so their order
 * does not matter.
 */
#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "image/ImageOps.h"
#include "pack/AtlasBuilder.h"
#include "pack/LevelPacker.h"
#include "pack/LevelSource.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace orvia {
namespace {

using testing::ReadBytes;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Grey is the picture, the others are items and icons. Any two of them differ by more than 40 in
// at least one channel, so IsNear cannot mistake one for another at its default tolerance.
const Rgba Grey{128, 128, 128, 255};
const Rgba Red{230, 20, 20, 255};
const Rgba Blue{20, 20, 230, 255};
const Rgba Green{20, 200, 20, 255};

// An opaque block of `colour`, with a transparent margin around it.
Surface Block(int width, int height, Rgba colour, int margin = 0) {
    // Only the inner block is written below, so the margin relies on Create leaving pixels
    // transparent when it is given no colour. Block(16, 12, Red, 2) is 20 x 16, with its opaque
    // pixels in columns 2 to 17 and rows 2 to 13.
    Surface surface = Surface::Create(width + margin * 2, height + margin * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            surface.Set(x + margin, y + margin, colour);
        }
    }
    return surface;
}

// Compares each colour channel on its own and ignores alpha. The default leaves room for JPEG loss
// in previews; sprites read from a bundle are compared with tolerance 0, which demands the exact
// colour.
bool IsNear(Rgba a, Rgba b, int tolerance = 40) {
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

// The bundle's document and its decoded images.
struct OpenedBundle {
    BundleDocument Document;
    std::map<std::string, Surface> Images;

    // Samples the middle, the spot furthest from edges that scaling may blend. A name absent from
    // Images makes at() throw, which fails the test.
    Rgba CentreOf(const BundleSprite& sprite) const {
        return Images.at(sprite.Image).At(sprite.Rect.X + sprite.Rect.Width / 2, sprite.Rect.Y + sprite.Rect.Height / 2);
    }
};

// Returns an empty bundle when the archive cannot be opened. EXPECT has recorded the failure by
// then; ASSERT cannot be used in a function that returns a value. Callers therefore assert the
// item count before they index Items.
OpenedBundle OpenBundle(const std::filesystem::path& path) {
    OpenedBundle opened;
    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    EXPECT_NE(archive, nullptr) << error;
    if (!archive) {
        return opened;
    }
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(archive->ReadEntry("Bundle.asset", bytes, error)) << error;
    EXPECT_TRUE(BundleDocument::Parse(std::string(bytes.begin(), bytes.end()), opened.Document, error)) << error;
    // Every entry other than the asset is taken for an image and stored under its entry name, the
    // same name a sprite's Image holds.
    for (const std::string& name : archive->EntryNames()) {
        if (name != "Bundle.asset" && archive->ReadEntry(name, bytes, error)) {
            opened.Images[name] = Surface::Decode(bytes.data(), bytes.size(), error);
        }
    }
    return opened;
}

// The two items ask for different work: red has a margin to trim and no icon, blue has no margin
// but brings an icon too large for the icon square. X and Y place the top-left corner of the whole
// image, margin included.
LevelSource TwoItemSource(BundleLevelKind kind) {
    LevelSource source;
    source.Name = "test-level";
    source.Kind = kind;
    source.Picture = "picture.jpg";
    source.PictureSurface = Surface::Create(300, 200, Grey);
    LevelSourceItem red;
    red.Id = "red";
    red.Image = "items/red.png";
    red.ImageSurface = Block(16, 12, Red, 2);  // 20 x 16 with its margin
    red.X = 50;
    red.Y = 40;
    LevelSourceItem blue;
    blue.Id = "blue";
    blue.Image = "items/blue.png";
    blue.Icon = "icons/blue.png";
    blue.ImageSurface = Block(10, 10, Blue);
    // Green rather than blue, so a test can tell the given icon from one made out of the item
    // image.
    blue.IconSurface = Block(200, 100, Green);
    blue.X = 280;  // touching the bottom-right corner of the picture
    blue.Y = 180;
    source.Items.push_back(std::move(red));
    source.Items.push_back(std::move(blue));
    return source;
}

// Goes through Save and Load before packing, so the level also has to survive its trip to disk.
TEST(PackTest, PlainLevelKeepsItemsWhereTheyLieOnThePicture) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(TwoItemSource(BundleLevelKind::Plain).Save(folder / "source", error)) << error;
    LevelSource source;
    ASSERT_TRUE(LevelSource::Load(folder / "source", source, error)) << error;
    ASSERT_TRUE(LevelPacker::Pack(source, PackOptions{}, folder / "out/test-level.bundle", folder / "out/test-level.jpg", error))
        << error;

    const OpenedBundle bundle = OpenBundle(folder / "out/test-level.bundle");
    const BundleDocument& document = bundle.Document;
    EXPECT_EQ(document.Kind, BundleLevelKind::Plain);
    EXPECT_EQ(document.Name, "test-level");
    EXPECT_EQ(document.Background.Rect, (BundleRect{0, 0, 300, 200}));
    ASSERT_EQ(document.Items.size(), 2u);
    EXPECT_EQ(document.Items[0].Id, "red");
    EXPECT_EQ(document.Items[1].Id, "blue");

    // The red block's margin is trimmed away; its opaque pixels stay where they were.
    const BundleItem& red = document.Items[0];
    EXPECT_EQ(red.SpriteLevel.Rect.Width, 16);
    EXPECT_EQ(red.SpriteLevel.Rect.Height, 12);
    // Red's image starts at (50, 40), its opaque part lies 2 pixels further in, and half of 16 x
    // 12 is 8 x 6: 50 + 2 + 8 = 60 and 40 + 2 + 6 = 48.
    EXPECT_EQ(BundleDocument::CentreForPosition(BundleLevelKind::Plain, red.Position()), glm::vec2(60.0f, 48.0f));
    // Stored coords have a shifted origin and y running upward, here (-503, 592), while
    // CentreForPosition answers in picture pixels.
    EXPECT_EQ(red.Coords, glm::vec2(60.0f - 563.0f, 640.0f - 48.0f));
    EXPECT_TRUE(IsNear(bundle.CentreOf(red.SpriteLevel), Red, 0));
    // No icon in the source: made from the item image, trimmed, never enlarged.
    EXPECT_EQ(red.SpriteUi.Rect.Width, 16);
    EXPECT_EQ(red.SpriteUi.Rect.Height, 12);
    EXPECT_TRUE(IsNear(bundle.CentreOf(red.SpriteUi), Red, 0));

    const BundleItem& blue = document.Items[1];
    // No margin to trim here, so the centre is simply 280 + 5 and 180 + 5.
    EXPECT_EQ(BundleDocument::CentreForPosition(BundleLevelKind::Plain, blue.Position()), glm::vec2(285.0f, 185.0f));
    // The given icon is used, scaled down to fit the icon square.
    EXPECT_EQ(blue.SpriteUi.Rect.Width, 128);
    // The longer side sets the scale: 128 / 200 = 0.64, and 100 x 0.64 = 64.
    EXPECT_EQ(blue.SpriteUi.Rect.Height, 64);
    EXPECT_TRUE(IsNear(bundle.CentreOf(blue.SpriteUi), Green, 0));

    // A JPEG picture goes into the bundle byte for byte.
    std::unique_ptr<BundleArchive> archive = BundleArchive::Open(folder / "out/test-level.bundle", error);
    // OpenBundle keeps only decoded surfaces, so the raw bytes are read from the archive again.
    std::vector<std::uint8_t> picture;
    ASSERT_TRUE(archive->ReadEntry(document.Background.Image, picture, error));
    EXPECT_EQ(picture, ReadBytes(folder / "source/picture.jpg"));

    Surface preview = Surface::Load(folder / "out/test-level.jpg", error);
    ASSERT_TRUE(preview) << error;
    // With default options a picture 300 pixels wide is not scaled for the preview.
    EXPECT_EQ(preview.Width(), 300);
    EXPECT_EQ(preview.Height(), 200);
}

TEST(PackTest, VanishingLevelPlacesItemsAndMasksByCentreAndShowsThemInThePreview) {
    TempFolder folder;
    LevelSource source = TwoItemSource(BundleLevelKind::Vanishing);
    LevelSourceMask mask;
    mask.Image = "masks/cloud.png";
    mask.ImageSurface = Block(40, 30, {250, 250, 250, 255});
    // The top-left corner again: a 40 x 30 mask at (150, 100) has its centre at (170, 115).
    mask.X = 150;
    mask.Y = 100;
    source.Masks.push_back(std::move(mask));
    PackOptions options;
    // Half the picture's width, so the preview points sampled below are picture points divided by
    // 2.
    options.PreviewWidth = 150;
    std::string error;
    ASSERT_TRUE(LevelPacker::Pack(source, options, folder / "v.bundle", folder / "v.jpg", error)) << error;

    const OpenedBundle bundle = OpenBundle(folder / "v.bundle");
    EXPECT_EQ(bundle.Document.Kind, BundleLevelKind::Vanishing);
    ASSERT_EQ(bundle.Document.Items.size(), 2u);
    // A vanishing level keeps picture pixels but negates y: the centre (60, 48) becomes (60, -48).
    EXPECT_EQ(bundle.Document.Items[0].Position(), glm::vec2(60.0f, -48.0f));
    ASSERT_EQ(bundle.Document.EnvironmentsItems.size(), 1u);
    EXPECT_EQ(bundle.Document.EnvironmentsItems[0].Position, glm::vec2(170.0f, -115.0f));
    EXPECT_TRUE(IsNear(bundle.CentreOf(bundle.Document.EnvironmentsItems[0].Sprite), {250, 250, 250, 255}, 0));

    Surface preview = Surface::Load(folder / "v.jpg", error);
    ASSERT_TRUE(preview) << error;
    ASSERT_EQ(preview.Width(), 150);
    // The centres halved: red's (60, 48) gives (30, 24) and the mask's (170, 115) gives (85, 57),
    // rounded down. The last point is (240, 60) on the picture, clear of both items and the mask.
    EXPECT_TRUE(IsNear(preview.At(30, 24), Red)) << "item drawn on the preview";
    EXPECT_TRUE(IsNear(preview.At(85, 57), {250, 250, 250, 255})) << "mask drawn on the preview";
    EXPECT_TRUE(IsNear(preview.At(120, 30), Grey)) << "picture elsewhere";
}

TEST(PackTest, LoadingASourceReportsTheFileAndKeyOfEachFault) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(Surface::Create(100, 80, Grey).SavePng(folder / "picture.png", error));
    ASSERT_TRUE(Block(10, 10, Red).SavePng(folder / "a.png", error));
    const std::string good = R"({"name": "lvl", "kind": "plain", "picture": "picture.png",
        "items": [{"id": "a", "image": "a.png", "x": 5, "y": 5}]})";
    LevelSource source;
    WriteText(folder / "level.json", good);
    // This has to load before the cases run. It proves the folder and its images are in order, so
    // a later refusal comes from the description alone.
    ASSERT_TRUE(LevelSource::Load(folder.Path(), source, error)) << error;

    struct Case {
        const char* Json;
        const char* Expected;
    };
    // The first item spans columns 95 to 104 of a picture 100 wide; hanging over in part is enough
    // to refuse an item. The mask case starts at column 100, one past the last, because a mask is
    // refused for lying off the picture entirely.
    const Case cases[] = {
        {R"({"name": "lvl", "kind": "plain", "picture": "picture.png", "items": [{"id": "a", "image": "a.png", "x": 95, "y": 5}]})",
         "items[0]: the image (10 x 10 at 95, 5) does not lie wholly on the 100 x 80 picture"},
        {R"({"name": "lvl", "kind": "plain", "picture": "picture.png", "items": [{"id": "a", "image": "b.png", "x": 5, "y": 5}]})",
         "items[0].image: file \"b.png\" is missing"},
        {R"({"name": "lvl", "kind": "plain", "picture": "picture.png", "items": [{"id": "a", "image": "a.png", "x": 5, "y": 5},
             {"id": "a", "image": "a.png", "x": 50, "y": 5}]})",
         "items[1].id: \"a\" is used twice"},
        {R"({"name": "lvl", "kind": "plain", "picture": "../picture.png", "items": []})", "picture: \"../picture.png\" is not a safe"},
        {R"({"name": "lvl", "kind": "sideways", "picture": "picture.png", "items": []})", "kind: \"sideways\""},
        {R"({"name": "a/b", "kind": "plain", "picture": "picture.png", "items": []})", "name: \"a/b\" is not safe"},
        {R"({"name": "lvl", "kind": "plain", "picture": "picture.png", "items": [{"id": "a", "image": "a.png", "x": "5", "y": 5}]})",
         "items[0].x: expected a whole number"},
        {R"({"name": "lvl", "kind": "plain", "picture": "picture.png", "items": [], "masks": [{"image": "a.png", "x": 0, "y": 0}]})",
         "masks: only a vanishing level has masks"},
        {R"({"name": "lvl", "kind": "vanishing", "picture": "picture.png", "items": [], "masks": [{"image": "a.png", "x": 100, "y": 0}]})",
         "masks[0]: the mask lies entirely off the picture"},
        {R"({"name": "lvl", "kind": "plain", "items": []})", "picture: missing"},
        {R"({"name": "lvl", )", "not JSON"},
    };
    for (const Case& c : cases) {
        WriteText(folder / "level.json", c.Json);
        // Cleared so that a message left by the previous case cannot satisfy the searches below.
        error.clear();
        EXPECT_FALSE(LevelSource::Load(folder.Path(), source, error)) << c.Json;
        EXPECT_NE(error.find("level.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.Expected), std::string::npos) << error;
    }
}

TEST(PackTest, NewLevelTemplateStartsEmptyAndNeverReplacesAFile) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(LevelSource::WriteTemplate(folder / "harbour", BundleLevelKind::Vanishing, error)) << error;
    LevelSource source;
    // Parses the text alone: ParseDescription gets no folder, so no picture file is needed. The
    // level's name comes from the last part of the folder's path.
    ASSERT_TRUE(LevelSource::ParseDescription(ReadText(folder / "harbour/level.json"), source, error)) << error;
    EXPECT_EQ(source.Name, "harbour");
    EXPECT_EQ(source.Kind, BundleLevelKind::Vanishing);
    EXPECT_TRUE(source.Items.empty());

    // This text is not even JSON, so any rewrite of the file would show.
    WriteText(folder / "harbour/level.json", "my work");
    EXPECT_FALSE(LevelSource::WriteTemplate(folder / "harbour", BundleLevelKind::Plain, error));
    EXPECT_NE(error.find("already exists"), std::string::npos) << error;
    EXPECT_EQ(ReadText(folder / "harbour/level.json"), "my work");
}

TEST(PackTest, AtlasPagesHoldEverySpriteWithoutOverlap) {
    AtlasBuilder atlas(64, 2);
    std::vector<int> handles;
    std::vector<Rgba> colours;
    for (int i = 0; i < 40; ++i) {
        // i * 6 reaches 234 at most, so every block gets a colour of its own that fits a byte.
        // Widths run from 3 to 22 and heights from 2 to 26, which gives the packer mixed shapes.
        const Rgba colour{static_cast<std::uint8_t>(i * 6), static_cast<std::uint8_t>(255 - i * 6), 77, 255};
        const int w = 3 + (i * 7) % 20;
        const int h = 2 + (i * 11) % 25;
        handles.push_back(atlas.Add(Block(w, h, colour)));
        colours.push_back(colour);
    }
    handles.push_back(atlas.Add(Block(100, 20, Blue)));  // larger than a page
    colours.push_back(Blue);
    atlas.Build();
    // The 40 small blocks cover 7015 pixels, more than the 4096 of one 64 x 64 page, so they need
    // at least two pages. The 100 x 20 block fits on neither and adds a third.
    EXPECT_GT(atlas.Pages().size(), 2u);

    std::map<std::string, const Surface*> pages;
    for (std::size_t i = 0; i < atlas.Pages().size(); ++i) {
        // The keys must match the page names the builder puts in its sprites, or at() below
        // throws. The values point into the builder, so it must not be built again while the map
        // is in use.
        pages["atlas" + std::to_string(i) + ".png"] = &atlas.Pages()[i];
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const BundleSprite& sprite = atlas.SpriteOf(handles[i]);
        const Surface& page = *pages.at(sprite.Image);
        // ASSERT, not EXPECT: the corner samples below would read outside the page if the
        // rectangle did not fit.
        ASSERT_LE(sprite.Rect.X + sprite.Rect.Width, page.Width());
        ASSERT_LE(sprite.Rect.Y + sprite.Rect.Height, page.Height());
        // Opposite corners together catch a block that was shifted or given the wrong size.
        EXPECT_EQ(page.At(sprite.Rect.X, sprite.Rect.Y), colours[i]);
        EXPECT_EQ(page.At(sprite.Rect.X + sprite.Rect.Width - 1, sprite.Rect.Y + sprite.Rect.Height - 1), colours[i]);
        // Looks back at earlier sprites only, so each pair is compared once.
        for (std::size_t j = 0; j < i; ++j) {
            const BundleSprite& other = atlas.SpriteOf(handles[j]);
            if (other.Image != sprite.Image) {
                continue;
            }
            const BundleRect& a = sprite.Rect;
            const BundleRect& b = other.Rect;
            // Right and bottom edges are exclusive, so touching counts as apart: a sprite with X 0
            // and Width 10 does not overlap a neighbour at X 10.
            const bool isApart = a.X + a.Width <= b.X || b.X + b.Width <= a.X || a.Y + a.Height <= b.Y || b.Y + b.Height <= a.Y;
            EXPECT_TRUE(isApart) << "sprites " << i << " and " << j;
        }
    }
    EXPECT_EQ(atlas.SpriteOf(handles.back()).Rect, (BundleRect{0, 0, 100, 20}));
}

}  // namespace
}  // namespace orvia
