/*
 * Exercises how the clip set is loaded from a settings asset and how one clip file is looked up,
 * with the dummy audio driver and a captured log from the fixture. A test first chooses the
 * resources folder and fills it if needed, then asks for the instance, because the set is read
 * once and kept. Bad input should show up as null clips or shorter lists plus logged errors, so
 * the tests check both sides.
 */
#include "services/SoundStorage.h"

#include "services/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvia {
namespace {

using testing::SoundFixture;
using testing::TempFolder;
using testing::ToneWav;
using testing::WriteText;

class SoundStorageTest : public SoundFixture {};

TEST_F(SoundStorageTest, TheShippedAssetNamesClipsThatTheBuildRenderedAndThatDecode) {
    Paths::SetResourcesDir({});
    SoundStorage& storage = SoundStorage::Instance();
    // The streamed front() is evaluated only when the expectation fails, so it is not called on an
    // empty list.
    EXPECT_TRUE(log->Messages(spdlog::level::err).empty()) << log->Messages(spdlog::level::err).front();

    struct Case {
        const char* key;
        // If a getter returns by value, the brace initialisation below extends that temporary's
        // life to the life of the array.
        const std::shared_ptr<AudioClip>& clip;
        float minSeconds;
        float maxSeconds;
    };
    const Case effects[] = {
        {"ButtonClick", storage.ButtonClick(), 0.03f, 0.2f},
        {"SuccessClick", storage.SuccessClick(), 0.5f, 2.0f},
        {"ErrorClick", storage.ErrorClick(), 0.2f, 1.0f},
    };
    for (const auto& [key, clip, minSeconds, maxSeconds] : effects) {
        SCOPED_TRACE(key);
        // A null clip ends the whole test here, before the dereferences below and before the
        // remaining effects.
        ASSERT_NE(clip, nullptr);
        EXPECT_NE(clip->Chunk(), nullptr) << "decodes as an effect";
        EXPECT_GE(clip->Length(), minSeconds);
        EXPECT_LE(clip->Length(), maxSeconds);
    }
    ASSERT_EQ(storage.BackgroundMusic().size(), 3u);
    for (const auto& track : storage.BackgroundMusic()) {
        SCOPED_TRACE(track->Name());
        EXPECT_NE(track->Music(), nullptr) << "opens as music";
        EXPECT_GE(track->Length(), 30.0f);
        EXPECT_LE(track->Length(), 60.0f);
    }
    EXPECT_EQ(&SoundStorage::Instance(), &storage) << "read once and kept";

    // Nothing is committed under resources/Sounds: the clips come from the build tree.
    const auto found = SoundStorage::FindClipFile("Sounds/ButtonClick.wav");
    ASSERT_TRUE(found.has_value());
    // The clip sits one folder down, so two steps up from Sounds/ButtonClick.wav lead to the root
    // of the generated resources.
    EXPECT_EQ(found->parent_path().parent_path(), SoundStorage::GeneratedResourcesDir());
}

TEST_F(SoundStorageTest, WithoutTheAssetTheSetIsSilentAndTheErrorNamesTheKindOfAsset) {
    TempFolder resources;
    Paths::SetResourcesDir(resources.Path());

    SoundStorage& storage = SoundStorage::Instance();
    const auto errors = log->Messages(spdlog::level::err);
    // A missing asset is one error, not one for each clip; the assertion also guards errors[0].
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test: 0 on a match,
    // npos otherwise.
    EXPECT_EQ(errors[0].rfind("SoundStorage settings no't found (SingletonSettingsAsset)", 0), 0u) << errors[0];
    EXPECT_EQ(storage.ButtonClick(), nullptr);
    EXPECT_EQ(storage.SuccessClick(), nullptr);
    EXPECT_EQ(storage.ErrorClick(), nullptr);
    EXPECT_TRUE(storage.BackgroundMusic().empty());

    // The player is started first, so the -1 below is the answer of an initialised player to a
    // null clip.
    SoundManager::Init(0.7f, 0.5f);
    EXPECT_EQ(SoundManager::PlaySound(storage.ButtonClick()), -1);
    EXPECT_EQ(SoundManager::ActiveSourceCount(), 0u);
}

TEST_F(SoundStorageTest, EntriesThatCantBeFoundOrReadAreLoggedByKeyAndLeftOut) {
    TempFolder resources;
    Paths::SetResourcesDir(resources.Path());
    WriteText(resources / "Sounds/Present.wav", ToneWav(0.5));
    // The entries cover a missing file, a value of the wrong type, a path leading out of the
    // folder, and a list that mixes a missing file, a good one and a null.
    WriteText(resources / "SoundStorage.json", R"({
        "ButtonClick": "Sounds/Missing.wav",
        "SuccessClick": 5,
        "ErrorClick": "../outside.wav",
        "BackgroundMusic": ["Sounds/Gone.wav", "Sounds/Present.wav", null]
    })");

    SoundStorage& storage = SoundStorage::Instance();
    EXPECT_EQ(storage.ButtonClick(), nullptr);
    EXPECT_EQ(storage.SuccessClick(), nullptr);
    EXPECT_EQ(storage.ErrorClick(), nullptr);
    // A bad list entry drops only itself: the second of three entries survives and moves to index
    // 0.
    ASSERT_EQ(storage.BackgroundMusic().size(), 1u);
    EXPECT_EQ(storage.BackgroundMusic()[0]->Name(), "Present.wav");

    // Five bad entries give six messages, because the path outside the folder is first refused and
    // then also reported as not found.
    const char* logged[] = {
        "Clip 'Sounds/Missing.wav' of SoundStorage.ButtonClick not found",
        "SoundStorage.SuccessClick must be a clip's file name",
        "Refused asset name '../outside.wav'",
        "Clip '../outside.wav' of SoundStorage.ErrorClick not found",
        "Clip 'Sounds/Gone.wav' of SoundStorage.BackgroundMusic not found",
        "SoundStorage.BackgroundMusic must be a clip's file name, not null",
    };
    for (const char* text : logged) {
        EXPECT_TRUE(log->Contains(text)) << text;
    }
    // With the loop above this rules out extra errors; the order of the messages is not checked.
    EXPECT_EQ(log->Messages(spdlog::level::err).size(), std::size(logged));
}

TEST_F(SoundStorageTest, AClipInTheResourcesFolderComesBeforeTheRenderedOne) {
    TempFolder resources;
    Paths::SetResourcesDir(resources.Path());
    // The resources folder is still empty, so the lookup falls through to the generated folder.
    const auto rendered = SoundStorage::FindClipFile("Sounds/ButtonClick.wav");
    ASSERT_TRUE(rendered.has_value());
    EXPECT_EQ(*rendered, SoundStorage::GeneratedResourcesDir() / "Sounds/ButtonClick.wav");

    WriteText(resources / "Sounds/ButtonClick.wav", ToneWav(0.1));
    // The file written a moment ago is found without unloading anything, so a lookup must not
    // reuse its earlier answer.
    EXPECT_EQ(SoundStorage::FindClipFile("Sounds/ButtonClick.wav"), resources / "Sounds/ButtonClick.wav");
    EXPECT_EQ(SoundStorage::FindClipFile("Sounds/NoSuchClip.wav"), std::nullopt);
}

TEST_F(SoundStorageTest, AMalformedAssetIsNamedAndGivesAnEmptySet) {
    TempFolder resources;
    Paths::SetResourcesDir(resources.Path());
    // The text stops after the comma, with no closing brace. Its one complete entry must not be
    // kept either.
    WriteText(resources / "SoundStorage.json", R"({"ButtonClick": "Sounds/ButtonClick.wav",)");

    SoundStorage& storage = SoundStorage::Instance();
    EXPECT_EQ(storage.ButtonClick(), nullptr);
    EXPECT_TRUE(log->Contains("malformed"));
    // An asset that exists but does not parse must not be reported as a missing one.
    EXPECT_FALSE(log->Contains("no't found"));
}

}  // namespace
}  // namespace orvia
