/*
 * Checks how many requests a category banner costs when its image is already cached on the device.
 * The fixture serves the shared demo content and runs an application against it. The test asks one
 * CategoryData for its sprite twice and compares the server's request counts.
 */
#include "content/CategoryData.h"

#include "save/DataStorage.h"

#include "content/BundleTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace orvia {
namespace {

using testing::ContentTestApp;
using testing::DemoContent;

class CategoryDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        app.emplace(&server);
    }
    void TearDown() override {
        // The application is taken down before the server it talks to.
        app.reset();
        server.Stop();
    }

    LogCapture log;
    ContentServer server{DemoContent::Get().Server()};
    std::optional<ContentTestApp> app;
};

TEST_F(CategoryDataTest, BannerImageIsFetchedOnceOrEveryRunWhenItsVersionChanged) {
    const std::string tag = DemoContent::Get().Summary().Categories.front();
    const CategoryConfig config{tag, "banners/" + tag + ".jpg", tag, 1};
    ASSERT_TRUE(std::filesystem::exists(DemoContent::Get().Server() / config.Path));
    struct Case {
        std::int32_t version;
        std::size_t requestsOnFirstGet;
    };
    // Version 1 equals the 1 passed to CategoryData below, so the cached file is enough and no
    // request is made. Version 2 differs from it, so the first get costs one request in spite of
    // the cached file.
    for (const Case c : {Case{1, 0}, Case{2, 1}}) {
        SCOPED_TRACE(c.version);
        CategoryConfig banner = config;
        banner.Version = c.version;
        // The image is cached from an earlier run.
        testing::WriteText(DataStorage::BannerPath(banner.Tag),
                           testing::ReadText(DemoContent::Get().Server() / banner.Path));
        // Both cases share one server, so requests are counted as a difference from here.
        const std::size_t before = server.RequestCount("banners/*");
        CategoryData data(banner, 1);
        const Task<std::unique_ptr<SpriteSource>> firstTask = data.GetSprite();
        ASSERT_TRUE(app->Finish(firstTask));
        const std::unique_ptr<SpriteSource>& first = firstTask.Result();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first->Data(), nullptr);
        EXPECT_EQ(server.RequestCount("banners/*") - before, c.requestsOnFirstGet);
        const Task<std::unique_ptr<SpriteSource>> second = data.GetSprite();
        ASSERT_TRUE(app->Finish(second));
        EXPECT_NE(second.Result(), nullptr);
        EXPECT_EQ(server.RequestCount("banners/*") - before, c.requestsOnFirstGet) << "once per run";
        first->Dispose();
        EXPECT_TRUE(first->IsDisposed());
    }
}

}  // namespace
}  // namespace orvia
