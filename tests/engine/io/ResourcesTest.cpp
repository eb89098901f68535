/*
 * Tests how Resources loads JSON and text by name below one folder, decodes pictures from a file
 * or from memory, and finds fonts. Failures give an empty result and a log entry, so most tests
 * hold a LogCapture and check both. The fixture nests the resources folder inside a root of its
 * own, which leaves room for files that a name must not reach. Pictures are made in code, saved as
 * PNG and compared pixel by pixel after decoding.
 */
#include "engine/io/Resources.h"

#include "engine/io/FileUtil.h"
#include "engine/io/Paths.h"
#include "support/LogCapture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <future>
#include <random>
#include <string>
#include <vector>

namespace orvia {
namespace {

namespace fs = std::filesystem;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("orvia-resources-" + std::to_string(std::random_device{}()));
        dir = root / "resources";
        fs::create_directories(dir / "UI");
        Paths::SetResourcesDir(dir);
    }
    void TearDown() override {
        Paths::SetResourcesDir({});
        fs::remove_all(root);
    }
    void Write(const fs::path& relative, const std::string& content) {
        // The parents come first because WriteFileAtomic fails in a folder that does not exist.
        fs::create_directories((dir / relative).parent_path());
        ASSERT_TRUE(FileUtil::WriteFileAtomic(dir / relative, content));
    }

    fs::path root;
    fs::path dir;
};

TEST_F(ResourcesTest, SettingsAssetsLoadByNameBelowTheResourcesFolder) {
    Write("UI/Pool.json", R"({"Elements": [{"Name": "Icon", "Count": 4}], "b": 1, "a": 2})");

    const auto pool = Resources::LoadJson("UI/Pool");
    ASSERT_TRUE(pool.has_value());
    EXPECT_EQ((*pool)["Elements"][0]["Count"], 4);

    const auto ordered = Resources::LoadOrderedJson("UI/Pool");
    ASSERT_TRUE(ordered.has_value());
    // The order is Elements, b, a. Sorted keys would put "a" second and give 2 instead of 1.
    EXPECT_EQ(ordered->begin().key(), "Elements");
    EXPECT_EQ(std::next(ordered->begin())->get<int>(), 1) << "keys stay in file order";
}

TEST_F(ResourcesTest, AMissingOrMalformedAssetGivesNothingAndNamesTheFile) {
    // The text stops after a comma with its object still open, so it cannot parse.
    Write("SoundStorage.json", R"({"ButtonClick": "click.wav",)");
    Write("AdsProjectSettings.json", "{\"Keys\": " + std::string(500'000, '[') + std::string(500'000, ']') + "}");
    struct Case {
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {"CrossPromoSettings", "not found"},
        {"UI/Missing", "not found"},
        {"SoundStorage", "malformed"},
        {"AdsProjectSettings", "nested deeper"},
    };
    for (const auto& [name, logged] : cases) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(name), std::nullopt);
        const auto errors = log.Messages(spdlog::level::err);
        // Exactly one error per failed load: a second one for the same cause would fail here too.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(logged), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find((dir / (std::string(name) + ".json")).string()), std::string::npos) << errors[0];
    }
}

TEST_F(ResourcesTest, NamesThatWouldLeaveTheResourcesFolderAreRefused) {
    // A real file just outside, so a name that escaped would find something.
    ASSERT_TRUE(FileUtil::WriteFileAtomic(root / "secret.json", R"({"leaked": true})"));
    // This one lies inside the folder on purpose: stripping the ".." parts or the doubled slash
    // from a hostile name would find it, and the load would wrongly succeed.
    Write("UI/secret.json", R"({"inside": true})");
    const char* hostile[] = {"../secret", "UI/../../secret", "UI/../../../secret", "/etc/passwd",
                             "..\\secret", "UI\\..\\..\\secret", "C:secret", "", "UI//secret"};
    // JSON and text loading must both refuse, since each takes a name from the caller.
    for (const char* name : hostile) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(Resources::LoadJson(name), std::nullopt);
        EXPECT_EQ(Resources::LoadText(name), std::nullopt);
        EXPECT_TRUE(log.Contains("Refused"));
    }
}

TEST_F(ResourcesTest, TextFilesAreFoundWithOrWithoutTheirExtension) {
    Write("Localization/Localization.csv", "Key,English\nMessage_On,On\n");
    Write("Credits.txt", "Made in Orvia");

    // Without an extension, the name has to find the .csv here and the .txt further down; with
    // one, it is used as given.
    EXPECT_EQ(Resources::LoadText("Localization/Localization"), "Key,English\nMessage_On,On\n");
    EXPECT_EQ(Resources::LoadText("Localization/Localization.csv"), "Key,English\nMessage_On,On\n");
    EXPECT_EQ(Resources::LoadText("Credits"), "Made in Orvia");

    LogCapture log;
    EXPECT_EQ(Resources::LoadText("Localization/Other"), std::nullopt);
    EXPECT_TRUE(log.Contains("Localization/Other"));
}

// A 3 × 2 picture whose every pixel differs, alpha included.
SDL_Surface* MakePicture() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 2; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond the 12 bytes that three pixels
        // need.
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < 3; ++x) {
            const Uint8 pixel[4] = {static_cast<Uint8>(40 * x), static_cast<Uint8>(100 * y),
                                    static_cast<Uint8>(200 - 30 * x), static_cast<Uint8>(255 - 60 * (x + y))};
            std::memcpy(row + 4 * x, pixel, 4);
        }
    }
    return surface;
}

void ExpectSamePixels(SDL_Surface* expected, SDL_Surface* actual) {
    // The ASSERT checks leave the function at once, so a null surface is never dereferenced and a
    // different size never read out of bounds.
    ASSERT_NE(actual, nullptr);
    ASSERT_EQ(actual->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(actual->w, expected->w);
    ASSERT_EQ(actual->h, expected->h);
    for (int y = 0; y < expected->h; ++y) {
        // Compares only the 4 x width bytes of real pixels, because the padding and pitch of the
        // two surfaces may differ.
        EXPECT_EQ(std::memcmp(static_cast<Uint8*>(expected->pixels) + y * expected->pitch,
                              static_cast<Uint8*>(actual->pixels) + y * actual->pitch, 4 * expected->w),
                  0)
            << "row " << y;
    }
}

TEST_F(ResourcesTest, PngDecodesToTheSamePixelsFromFileOrMemoryOnAnyThread) {
    SurfacePtr picture(MakePicture());
    const fs::path file = root / "preview.png";
    ASSERT_EQ(IMG_SavePNG(picture.get(), file.string().c_str()), 0) << IMG_GetError();
    const std::string bytes = *FileUtil::ReadFile(file);

    ExpectSamePixels(picture.get(), Resources::DecodeImage(file).get());

    std::vector<std::future<SurfacePtr>> workers;
    for (int i = 0; i < 4; ++i) {
        // The async policy forces a thread for each call; the default could run them one by one
        // inside get. The tasks share "bytes" by reference, and it is declared before the futures
        // so that it outlives them.
        workers.push_back(std::async(std::launch::async, [&] {
            return Resources::DecodeImage(std::as_bytes(std::span(bytes.data(), bytes.size())), "preview");
        }));
    }
    for (auto& worker : workers) {
        // The first get waits and moves the picture out of the future, which works only once; the
        // second gets the raw pointer.
        ExpectSamePixels(picture.get(), worker.get().get());
    }
}

TEST_F(ResourcesTest, AnythingButAnImageDecodesToNothingWithTheNameLogged) {
    LogCapture log;
    const std::string garbage = "definitely not a PNG";
    EXPECT_EQ(Resources::DecodeImage(std::as_bytes(std::span(garbage.data(), garbage.size())), "banner.jpg"),
              nullptr);
    EXPECT_TRUE(log.Contains("banner.jpg"));
    EXPECT_EQ(Resources::DecodeImage(root / "absent.png"), nullptr);
    EXPECT_TRUE(log.Contains("absent.png"));
}

TEST_F(ResourcesTest, PicturesCutOffOrClaimingAHugeSizeAreRefusedBeforeDecoding) {
    SurfacePtr picture(MakePicture());
    const fs::path file = root / "preview.png";
    ASSERT_EQ(IMG_SavePNG(picture.get(), file.string().c_str()), 0) << IMG_GetError();
    const std::string png = *FileUtil::ReadFile(file);
    // The length is needed because of the null bytes: 8 for the signature, 8 for the chunk's
    // length and type, 13 for the header. Both sizes are 0xFFFF, the 65535 expected in the
    // message.
    const std::string huge("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\xFF\xFF\0\0\xFF\xFF\x08\x06\0\0\0", 29);
    // A PNG ends with an empty 12-byte closing chunk, so the first case has all its pixel data and
    // lacks only that mark, while the second loses pixels too.
    const std::vector<std::pair<std::string, std::string>> cases{
        {png.substr(0, png.size() - 12), "ends before the picture does"},
        {png.substr(0, png.size() / 2), "ends before the picture does"},
        {huge, "claims 65535 x 65535"},
    };
    for (const auto& [bytes, reason] : cases) {
        LogCapture log;
        EXPECT_EQ(Resources::DecodeImage(std::as_bytes(std::span(bytes.data(), bytes.size())), "banner.jpg"), nullptr);
        EXPECT_TRUE(log.Contains(reason)) << ::testing::PrintToString(log.Messages());
    }
    // The same bytes uncut still decode, so the refusals above come from the cuts and not from the
    // picture.
    EXPECT_NE(Resources::DecodeImage(std::as_bytes(std::span(png.data(), png.size())), "whole.png"), nullptr);
}

TEST(ResourcesFonts, InstalledNotoFacesArePreferred) {
    // The build's package list installs Noto Sans and Noto Color Emoji.
    struct Case {
        FontFace face;
        const char* file;
    };
    const Case cases[] = {{FontFace::Regular, "NotoSans-Regular.ttf"},
                          {FontFace::Bold, "NotoSans-Bold.ttf"},
                          {FontFace::Emoji, "NotoColorEmoji.ttf"}};
    for (const auto& [face, file] : cases) {
        const auto found = Resources::FindFont(face);
        ASSERT_TRUE(found.has_value()) << file;
        // Only the file name is compared, since the folder that holds the fonts depends on the
        // system.
        EXPECT_EQ(found->filename(), file);
        EXPECT_TRUE(fs::is_regular_file(*found));
    }
}

}  // namespace
}  // namespace orvia
