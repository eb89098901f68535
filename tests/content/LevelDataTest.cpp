/*
 * Takes demo bundles or writes small ones, turns them into LevelData and checks what comes out.
 * The usual path is a bundle file opened by AsyncBundleLoader, its archive handed to
 * LevelData::ParseFrom, and an awaited result that is either a usable level or null. For the demo
 * levels the same file is also read synchronously into a BundleDocument, so the expected values
 * come from the bundle and not from numbers repeated here. Content that cannot be played has to
 * give null, and for unreadable content the captured log must also say which bundle and entry were
 * at fault.
 */
#include "content/LevelData.h"

#include "content/AsyncBundleLoader.h"
#include "content/DecodedBundle.h"
#include "content/VanishingLevelData.h"
#include "engine/runtime/Application.h"
#include "engine/render/Renderer.h"

#include "content/BundleTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvia {
namespace {

using testing::ContentTestApp;
using testing::DemoContent;

// Converts a stored sprite rectangle to the engine's float Rect so that the two can be compared
// with plain equality. Whole pixel values up to 2^24 are exact in a float, so no tolerance is
// needed.
Rect RectOf(const BundleSprite& sprite) {
    return {static_cast<float>(sprite.Rect.X), static_cast<float>(sprite.Rect.Y), static_cast<float>(sprite.Rect.Width),
            static_cast<float>(sprite.Rect.Height)};
}

// Gives the expected side of the demo comparison without going through LevelData. A function that
// returns a value cannot use ASSERT, so a failure is recorded and an unfilled or partly filled
// document may still be returned.
BundleDocument ReadDocument(const std::filesystem::path& bundle) {
    std::string error;
    const auto archive = BundleArchive::Open(bundle, error);
    EXPECT_NE(archive, nullptr) << error;
    BundleDocument document;
    // The archive is tested first so that a bundle that did not open fails this check instead of
    // being dereferenced.
    EXPECT_TRUE(archive && DecodedBundle::ReadDocument(*archive, document, error)) << error;
    return document;
}

// The application runs the asynchronous loads. Members are destroyed in reverse order, so the
// folder goes first and the log capture outlasts the application; level data held by a test body
// is released before any of them.
class LevelDataTest : public ::testing::Test {
protected:
    // Opens and parses in two awaited steps. The archive is expected to open even in tests of
    // broken content, so a null result there is the parser's refusal and not a file that failed to
    // open. If opening does fail, the failure is recorded and ParseFrom gets null, which it
    // answers with null.
    std::shared_ptr<LevelData> Parse(const std::filesystem::path& bundle) {
        const auto archive = app.Await(AsyncBundleLoader::LoadFromFile(bundle));
        EXPECT_NE(archive, nullptr) << bundle;
        return app.Await(LevelData::ParseFrom(archive));
    }

    LogCapture log;
    ContentTestApp app;
    testing::TempFolder folder;
};

TEST_F(LevelDataTest, ReadsEachKindOfDemoLevelAsItsBundleDescribesIt) {
    for (const BundleLevelKind kind : {BundleLevelKind::Plain, BundleLevelKind::Vanishing}) {
        const DemoLevelInfo& info = DemoContent::Get().FirstOf(kind);
        // Both kinds run through the same checks, so the trace tells which demo level a failure
        // belongs to. A failed ASSERT leaves the whole test, not just this round of the loop.
        SCOPED_TRACE(info.Name);
        const std::filesystem::path bundle = DemoContent::Get().BundleFile(info);
        const BundleDocument document = ReadDocument(bundle);
        const std::shared_ptr<LevelData> data = Parse(bundle);
        ASSERT_NE(data, nullptr);

        EXPECT_EQ(data->Kind(), kind);
        // The concrete class has to agree with the reported kind in both directions: a vanishing
        // level must be a VanishingLevelData, and a plain one must not be.
        EXPECT_EQ(dynamic_cast<VanishingLevelData*>(data.get()) != nullptr, kind == BundleLevelKind::Vanishing);
        ASSERT_NE(data->Background(), nullptr);
        EXPECT_EQ(data->PictureSize(), Vec2(320.0f, 200.0f));
        EXPECT_EQ(data->Background()->GetTexture()->Width(), 320);
        EXPECT_EQ(data->Background()->Pivot(), Vec2(0.5f, 0.5f));

        // The sizes are asserted because the loop below indexes both lists with the document's
        // count; a shorter list of items would be read past its end. Items must also keep the
        // order of the document, since they are compared index by index.
        ASSERT_EQ(data->Items().size(), document.Items.size());
        ASSERT_EQ(static_cast<int>(data->Items().size()), info.ItemCount);
        for (std::size_t i = 0; i < document.Items.size(); ++i) {
            const HiddenItem& item = data->Items()[i];
            const BundleItem& stored = document.Items[i];
            EXPECT_EQ(item.Id(), stored.Id);
            EXPECT_EQ(item.Position(), stored.Coords + stored.Offset);
            EXPECT_EQ(item.LevelSprite()->PixelRect(), RectOf(stored.SpriteLevel));
            EXPECT_EQ(item.UiSprite()->PixelRect(), RectOf(stored.SpriteUi));
            // Sprites of one atlas page share its texture.
            if (stored.SpriteLevel.Image == stored.SpriteUi.Image) {
                EXPECT_EQ(item.LevelSprite()->GetTexture(), item.UiSprite()->GetTexture());
            }
            EXPECT_TRUE(item.LevelSprite()->GetTexture()->IsValid());
        }
        EXPECT_EQ(data->ItemIds().size(), document.Items.size());

        // For the plain level the cast gives null and the mask checks are skipped; the type check
        // above has already made sure that a vanishing level cannot slip past here unnoticed.
        if (const auto* vanishing = dynamic_cast<VanishingLevelData*>(data.get())) {
            ASSERT_EQ(vanishing->EnvironmentsItems().size(), document.EnvironmentsItems.size());
            EXPECT_EQ(static_cast<int>(vanishing->EnvironmentsItems().size()), info.MaskCount);
            for (std::size_t i = 0; i < document.EnvironmentsItems.size(); ++i) {
                EXPECT_EQ(vanishing->EnvironmentsItems()[i].Position(), document.EnvironmentsItems[i].Position);
                EXPECT_EQ(vanishing->EnvironmentsItems()[i].Sprite()->PixelRect(),
                          RectOf(document.EnvironmentsItems[i].Sprite));
            }
        }
    }
}

TEST_F(LevelDataTest, ItemPositionIsCoordsPlusOffset) {
    const auto bundle = folder / "item.bundle";
    testing::WriteBundle(bundle, testing::OneItemDocument(200, 100).Serialize(),
                         {testing::JpgEntry("background.jpg", 200, 100), testing::PngEntry("atlas0.png", 64, 32)});
    const auto data = Parse(bundle);
    ASSERT_NE(data, nullptr);
    // With the centre at (100, 50), the stored coords are (-465, 587) and the offset is (2, 3), so
    // the position below comes to (-463, 590).
    ASSERT_EQ(data->Items().size(), 1u);
    // The middle of the 200 x 100 picture, less the plain items' shift, in coords and offset.
    EXPECT_EQ(data->Items()[0].Coords(), Vec2(100.0f - 563.0f - 2.0f, 640.0f - 50.0f - 3.0f));
    EXPECT_EQ(data->Items()[0].Offset(), Vec2(2.0f, 3.0f));
    EXPECT_EQ(data->Items()[0].Position(), Vec2(100.0f - 563.0f, 640.0f - 50.0f));
}

TEST_F(LevelDataTest, VanishingLevelWithoutMasksLoadsAndLevelsWithoutItemsOrWithItemsOffThePictureAreBroken) {
    BundleDocument vanishing = testing::OneItemDocument(64, 64);
    vanishing.Kind = BundleLevelKind::Vanishing;
    // The helper document places its item for a plain level. Changing the kind changes the shift
    // between picture and coords, so the coords are worked out again for the picture's centre,
    // (32, 32). The offset is subtracted because the position adds it back.
    vanishing.Items[0].Coords =
        BundleDocument::CoordsForCentre(BundleLevelKind::Vanishing, {32.0f, 32.0f}) - vanishing.Items[0].Offset;
    BundleDocument empty = testing::OneItemDocument(64, 64);
    empty.Items.clear();
    // The background is pointed at the atlas, which this bundle does contain. No image is missing,
    // so the lack of items is what remains to make the level broken.
    empty.Background = testing::SpriteOf("atlas0.png", 0, 0, 64, 32);

    testing::WriteBundle(folder / "vanishing.bundle", vanishing.Serialize(),
                         {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)});
    testing::WriteBundle(folder / "empty.bundle", empty.Serialize(), {testing::PngEntry("atlas0.png", 64, 32)});

    // The cast gives null both for a failed parse and for a level of the wrong class, so one
    // assertion covers the two.
    const auto withoutMasks = std::dynamic_pointer_cast<VanishingLevelData>(Parse(folder / "vanishing.bundle"));
    ASSERT_NE(withoutMasks, nullptr);
    EXPECT_TRUE(withoutMasks->EnvironmentsItems().empty());
    // Nothing to find would open as "0/0" and never end; an item off the picture could never be
    // found. Both are broken content, like any bundle that does not read.
    EXPECT_EQ(Parse(folder / "empty.bundle"), nullptr);
    BundleDocument offThePicture = testing::OneItemDocument(64, 64);
    // The coords alone put the item far outside the 64 x 64 picture; the rest of the document is
    // left as in the readable case.
    offThePicture.Items[0].Coords = {1e6f, 0.0f};
    testing::WriteBundle(folder / "off.bundle", offThePicture.Serialize(),
                         {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)});
    EXPECT_EQ(Parse(folder / "off.bundle"), nullptr);
}

// The limit is lowered before parsing because the picture's texture is made during the parse. At
// 1024 a side, a 2560 x 1600 picture needs at least three columns and two rows, while its texture
// must still report the full size.
TEST_F(LevelDataTest, BigPictureBecomesTilesTheDeviceTakesAndIsDrawnWhole) {
    // A phone-sized texture limit: the 2560 x 1600 picture cannot be one texture.
    app.App().App().GetRenderer()->SetMaxTextureSize(1024);
    const auto bundle = folder / "big.bundle";
    testing::WriteBundle(bundle, testing::OneItemDocument(2560, 1600).Serialize(),
                         {testing::JpgEntry("background.jpg", 2560, 1600), testing::PngEntry("atlas0.png", 64, 32)});
    const auto data = Parse(bundle);
    ASSERT_NE(data, nullptr);
    const Texture& picture = *data->Background()->GetTexture();
    EXPECT_EQ(picture.Width(), 2560);
    EXPECT_EQ(picture.Height(), 1600);
    ASSERT_TRUE(picture.IsTiled());
    long long covered = 0;
    for (const Texture::Tile& tile : picture.Tiles()) {
        EXPECT_LE(tile.rect.w, 1024);
        EXPECT_LE(tile.rect.h, 1024);
        covered += static_cast<long long>(tile.rect.w) * tile.rect.h;
    }
    // The tile areas must add up to 4,096,000 pixels. A missing tile would make the sum too small
    // and overlapping tiles would make it too large.
    EXPECT_EQ(covered, 2560LL * 1600LL);
    // The sprite's rectangle stays in the coordinates of the whole picture, so callers need not
    // know about the tiles.
    EXPECT_EQ(data->Background()->PixelRect(), (Rect{0.0f, 0.0f, 2560.0f, 1600.0f}));
}

TEST_F(LevelDataTest, UnreadableContentGivesNothingAndALogLineNamingTheEntryAndKey) {
    const std::string good = testing::OneItemDocument(64, 64).Serialize();
    BundleDocument outside = testing::OneItemDocument(64, 64);
    // The sprite spans x from 40 to 72, but the atlas is 64 wide, so it sticks out by 8 pixels.
    outside.Items[0].SpriteUi = testing::SpriteOf("atlas0.png", 40, 0, 32, 32);
    std::string malformed = good;
    // The new key has the same ten characters in length, quotes included, so the text stays valid
    // JSON and the fault is a missing key, not a syntax error.
    malformed.replace(malformed.find("\"spriteUi\""), 10, "\"spriteUX\"");

    struct Case {
        const char* name;
        std::optional<std::string> asset;
        std::vector<BundleEntry> images;
        const char* logged;
    };
    // Each row gives the level data, the images and the part of the warning to look for. An asset
    // of nullopt writes a bundle without Bundle.asset. Where the message ends in a bare
    // "atlas0.png: " or "Bundle.asset: ", only the entry is pinned and the wording after it is
    // left open.
    const std::vector<Case> cases = {
        {"no level data", std::nullopt,
         {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)},
         "Bundle.asset: no such entry"},
        {"level data under another name", std::nullopt,
         {BundleEntry{"Level.asset", std::vector<std::uint8_t>(good.begin(), good.end())},
          testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)},
         "Bundle.asset: no such entry"},
        {"a key missing", malformed,
         {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)},
         "Bundle.asset: items[0].spriteUi"},
        {"not JSON", std::string("{\"format\": 1, \"type\": "),
         {testing::JpgEntry("background.jpg", 64, 64)}, "Bundle.asset: "},
        {"sprite outside its image", outside.Serialize(),
         {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)},
         "items[0].spriteUi.rect: 32x32 at (40, 0) lies outside atlas0.png (64x32)"},
        {"image missing", good, {testing::JpgEntry("background.jpg", 64, 64)}, "atlas0.png: "},
        {"image that does not decode", good,
         {testing::JpgEntry("background.jpg", 64, 64), BundleEntry{"atlas0.png", {1, 2, 3, 4, 5, 6, 7, 8}}},
         "atlas0.png: neither a PNG nor a JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, a warning from an earlier row would stay in the list searched below.
        log.Clear();
        const auto bundle = folder / (std::string(c.name) + ".bundle");
        testing::WriteBundle(bundle, c.asset, c.images);
        EXPECT_EQ(Parse(bundle), nullptr);
        const std::string expected = "[Level bundle] " + bundle.filename().string() + ": ";
        bool found = false;
        for (const std::string& line : log.Messages(spdlog::level::warn)) {
            // One and the same line must begin with this bundle's file name and contain the
            // detail; two separate warnings that each hold half do not count.
            found = found || (line.starts_with(expected) && line.find(c.logged) != std::string::npos);
        }
        EXPECT_TRUE(found) << "expected a warning with \"" << c.logged << "\"";
    }
}

TEST_F(LevelDataTest, NoBundleGivesNothing) {
    const Task<std::shared_ptr<LevelData>> parsed = LevelData::ParseFrom(nullptr);
    // A null archive is answered at once, so the task is already complete and its result can be
    // read without running the application's loop.
    ASSERT_TRUE(parsed.IsCompleted());
    EXPECT_EQ(parsed.Result(), nullptr);
}

}  // namespace
}  // namespace orvia
