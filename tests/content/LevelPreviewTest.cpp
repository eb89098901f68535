/*
 * Checks how a level's preview shares one sprite among several holders and when it lets that
 * sprite go. Each GetSprite call counts its caller as a holder, whether or not a picture arrives,
 * and each Dispose gives one hold back. Pictures come from a local content server through the
 * application's loop, and the downloaded file stays on disk after the sprite is dropped. Server
 * request counts tell a fresh download from a cached file or a shared load.
 */
#include "content/LevelPreview.h"

#include "content/GameConfig.h"
#include "content/Level.h"
#include "save/DataStorage.h"

#include "content/BundleTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvia {
namespace {

using testing::ContentTestApp;
using testing::DemoContent;

// The application is optional so that it can be made after the server has started and destroyed
// before the server stops.
class LevelPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        app.emplace(&server);
    }
    // The application holds a pointer to the server, so it goes first. Resetting is harmless when
    // SetUp failed before making it.
    void TearDown() override {
        app.reset();
        server.Stop();
    }

    // The preview of a level made from the demo's entry, held with its level.
    static std::shared_ptr<LevelPreview> PreviewOf(const DemoLevelInfo& info) {
        auto owner = std::make_shared<Level>(LevelConfig{info.Tags, info.PreviewPath, info.DataPath, 1},
                                             *GameConfig::ParseDate("2026-01-01"));
        // The returned pointer refers to the preview inside the level but shares ownership of the
        // level itself, so the preview stays valid after the local owner is gone.
        return std::shared_ptr<LevelPreview>(owner, &owner->Preview());
    }

    std::size_t PreviewRequests() const { return server.RequestCount("previews/*"); }

    const DemoLevelInfo& level = DemoContent::Get().Summary().Levels.front();
    LogCapture log;
    ContentServer server{DemoContent::Get().Server()};
    std::optional<ContentTestApp> app;
};

TEST_F(LevelPreviewTest, HoldersShareOneSpriteThatGoesWithTheLastOfThem) {
    const auto preview = PreviewOf(level);
    // Two buttons ask in the same frame: one download, one sprite.
    const Task<std::shared_ptr<Sprite>> first = preview->GetSprite();
    const Task<std::shared_ptr<Sprite>> second = preview->GetSprite();
    const std::shared_ptr<Sprite> a = app->Await(first);
    const std::shared_ptr<Sprite> b = app->Await(second);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(PreviewRequests(), 1u);
    // Both callers count although they shared one download. From here the count goes to 1 after a
    // Dispose, back to 2 with the third holder, and to 0 after two more.
    EXPECT_EQ(preview->Holders(), 2);
    EXPECT_GT(a->PixelSize().x, 0.0f);

    preview->Dispose();
    EXPECT_TRUE(preview->HasSprite()) << "the other holder still shows it";
    EXPECT_EQ(app->Await(preview->GetSprite()), a) << "a third holder gets the same sprite";
    preview->Dispose();
    preview->Dispose();
    EXPECT_FALSE(preview->HasSprite());
    EXPECT_EQ(preview->Holders(), 0);
    preview->Dispose();  // one too many: stays at zero
    EXPECT_EQ(preview->Holders(), 0);

    EXPECT_TRUE(std::filesystem::exists(preview->LocalPath())) << "the JPEG stays cached";
    const std::shared_ptr<Sprite> again = app->Await(preview->GetSprite());
    ASSERT_NE(again, nullptr);
    // The test still holds the old sprite, so its address cannot have been reused and a different
    // pointer means a newly made sprite.
    EXPECT_NE(again, a);
    EXPECT_EQ(PreviewRequests(), 1u) << "the cached JPEG is decoded, not downloaded";
    preview->Dispose();
}

TEST_F(LevelPreviewTest, APreviewThatCannotBeHadGivesNothingAndStillCountsItsCaller) {
    std::string error;
    server.AddFault(*ContentFaultRule::Parse("404@previews/*", error));
    const auto preview = PreviewOf(level);
    EXPECT_EQ(app->Await(preview->GetSprite()), nullptr);
    // A failed request still leaves a hold, so a caller must pair each GetSprite with a Dispose
    // even when it got null.
    EXPECT_EQ(preview->Holders(), 1);
    EXPECT_FALSE(std::filesystem::exists(preview->LocalPath()));
    preview->Dispose();
    EXPECT_EQ(preview->Holders(), 0);

    server.ClearFaults();
    EXPECT_NE(app->Await(preview->GetSprite()), nullptr) << "a later call tries again";
    preview->Dispose();
}

TEST_F(LevelPreviewTest, ALoadThatOutlivesItsOnlyHolderKeepsNothing) {
    const auto preview = PreviewOf(level);
    const Task<std::shared_ptr<Sprite>> loading = preview->GetSprite();
    // The count goes from 1 to 0 before the load is awaited. The finished load must then see that
    // nobody holds the preview and keep no sprite, or it would stay with no holder left to release
    // it.
    preview->Dispose();  // the button was recycled before the picture came
    EXPECT_EQ(app->Await(loading), nullptr);
    EXPECT_FALSE(preview->HasSprite());
    EXPECT_FALSE(preview->IsLoading());
}

}  // namespace
}  // namespace orvia
