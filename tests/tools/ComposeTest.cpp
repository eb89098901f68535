/*
 * Checks the way from a folder of pictures to a playable bundle: ComposeFolder::Run scatters the
 * items and decoys over the picture and writes a level source, LevelPacker turns that into
 * entries, BundleArchive stores them, and BundleFairness judges the result. WriteSourceFolder()
 * and Token() draw the input, so no image files are needed. Further tests compare runs by seed and
 * look at the errors for incomplete folders.
 */
#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "demo/ComposeFolder.h"
#include "demo/DemoRandom.h"
#include "demo/PictureLibrary.h"
#include "pack/LevelPacker.h"
#include "validate/BundleFairness.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvia {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// A flat-coloured object: a disc, or a square when `isSquare`, with a light spot so it has a
// little inner detail.
Surface Token(Rgba colour, bool isSquare) {
    constexpr int Size = 96;
    Surface image = Surface::Create(Size, Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            // Half a pixel is added to measure from pixel centres, which makes the shape
            // symmetric: x = 0 gives -47.5 and x = 95 gives 47.5.
            const float dx = x + 0.5f - Size / 2.0f;
            const float dy = y + 0.5f - Size / 2.0f;
            // The larger of the two distances bounds a square, the straight-line distance a disc.
            // With a limit of 40 the square covers x = 8 to 87, so it is 80 pixels wide and keeps
            // a margin of 8 on both sides.
            const bool inside = isSquare ? std::max(std::abs(dx), std::abs(dy)) < 40.0f : std::hypot(dx, dy) < 44.0f;
            if (inside) {
                // Adding 14 moves the spot's centre to 34, 34 in the image, so the shape has no
                // rotational symmetry.
                const bool isSpot = std::hypot(dx + 14.0f, dy + 14.0f) < 10.0f;
                image.Set(x, y, isSpot ? Rgba{250, 250, 240, 255} : colour);
            }
        }
    }
    return image;
}

// An author's folder: a generated landscape, three items and one decoy image.
void WriteSourceFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "items");
    std::filesystem::create_directories(folder / "decoys");
    // A fixed seed gives the same landscape in every test, which the comparison of two runs
    // depends on.
    DemoRandom random(4);
    std::string slug;
    std::string error;
    // ASSERT_TRUE returns without a value, so this helper has to be void.
    ASSERT_TRUE(PictureLibrary::Generate(640, 400, random, slug).SavePng(folder / "picture.png", error)) << error;
    ASSERT_TRUE(Token({200, 40, 40, 255}, false).SavePng(folder / "items/red-disc.png", error)) << error;
    ASSERT_TRUE(Token({40, 90, 200, 255}, true).SavePng(folder / "items/blue-square.png", error)) << error;
    ASSERT_TRUE(Token({230, 190, 30, 255}, false).SavePng(folder / "items/yellow-disc.png", error)) << error;
    ASSERT_TRUE(Token({60, 160, 60, 255}, true).SavePng(folder / "decoys/green-square.png", error)) << error;
}

ComposeOptions TestOptions() {
    ComposeOptions options;
    options.Seed = 21;
    options.Theme = "none";  // the folder's own decoys and cut-outs: no font needed
    return options;
}

TEST(ComposeTest, AFolderBecomesAFairClutteredLevelSourceThatPacks) {
    TempFolder folder;
    WriteSourceFolder(folder / "attic-corner");
    SceneOutcome outcome;
    std::string error;
    ASSERT_TRUE(ComposeFolder::Run(folder / "attic-corner", folder / "out", TestOptions(), outcome, error)) << error;
    EXPECT_GE(outcome.DecoyCount, 200);

    LevelSource source;
    ASSERT_TRUE(LevelSource::Load(folder / "out", source, error)) << error;
    // The level is named after the source folder, not after "out", where it was written.
    EXPECT_EQ(source.Name, "attic-corner");
    ASSERT_EQ(source.Items.size(), 3u);
    EXPECT_EQ(source.Items[0].Id, "blue-square");  // items in name order, ids from the file names
    EXPECT_EQ(source.Items[2].Id, "yellow-disc");
    ASSERT_TRUE(source.Scene.has_value());
    // "green-square" is the decoy file's name; "cut-out" stands beside it although the folder
    // holds no file called that.
    EXPECT_EQ(source.Scene->DecoyObjects, (std::vector<std::string>{"cut-out", "green-square"}));

    PackedLevel packed;
    ASSERT_TRUE(LevelPacker::Build(source, PackOptions{}, packed, error)) << error;
    ASSERT_TRUE(BundleArchive::Write(folder / "level.bundle", packed.Entries, error)) << error;
    const auto archive = BundleArchive::Open(folder / "level.bundle", error);
    ASSERT_NE(archive, nullptr) << error;
    std::vector<std::uint8_t> asset;
    ASSERT_TRUE(archive->ReadEntry("Bundle.asset", asset, error)) << error;
    BundleDocument document;
    const std::string text(asset.begin(), asset.end());
    ASSERT_TRUE(BundleDocument::Parse(text, document, error)) << error;
    std::vector<std::string> problems;
    // The check reports through the callback, once per problem, and returns its measurements
    // separately, so both are examined.
    const LevelFairnessSummary fairness = BundleFairness::Check(
        *archive, document, text, [&](const std::string& key, const std::string& message) { problems.push_back(key + ": " + message); });
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(fairness.HasLooks);
    ASSERT_TRUE(fairness.Scene.has_value());
    EXPECT_EQ(fairness.Scene->Items.size(), 3u);
}

TEST(ComposeTest, TheSameFolderAndSeedGiveTheSameFilesAndAnotherSeedAnotherScene) {
    TempFolder folder;
    WriteSourceFolder(folder / "source");
    SceneOutcome outcome;
    std::string error;
    ASSERT_TRUE(ComposeFolder::Run(folder / "source", folder / "one", TestOptions(), outcome, error)) << error;
    ASSERT_TRUE(ComposeFolder::Run(folder / "source", folder / "two", TestOptions(), outcome, error)) << error;
    // Only the seed differs from the first two runs, so a changed picture can come from nothing
    // else.
    ComposeOptions other = TestOptions();
    other.Seed = 22;
    ASSERT_TRUE(ComposeFolder::Run(folder / "source", folder / "three", other, outcome, error)) << error;
    EXPECT_EQ(ReadBytes(folder / "one/picture.jpg"), ReadBytes(folder / "two/picture.jpg"));
    EXPECT_EQ(ReadBytes(folder / "one/level.json"), ReadBytes(folder / "two/level.json"));
    EXPECT_NE(ReadBytes(folder / "one/picture.jpg"), ReadBytes(folder / "three/picture.jpg"));
}

TEST(ComposeTest, AFolderWithoutPictureOrItemsIsRefusedWithTheMissingPart) {
    TempFolder folder;
    WriteSourceFolder(folder / "source");
    SceneOutcome outcome;
    std::string error;
    std::filesystem::remove_all(folder / "source/items");
    EXPECT_FALSE(ComposeFolder::Run(folder / "source", folder / "out", TestOptions(), outcome, error));
    EXPECT_NE(error.find("no item images"), std::string::npos) << error;
    // The items are still gone here, so both parts are missing; the error must name the picture,
    // which means that the picture is looked for first.
    std::filesystem::remove(folder / "source/picture.png");
    EXPECT_FALSE(ComposeFolder::Run(folder / "source", folder / "out", TestOptions(), outcome, error));
    EXPECT_NE(error.find("no picture.jpg or picture.png"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvia
