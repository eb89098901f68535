/*
 * Drives the drag area's banner containers through a whole carousel scene, with simulated taps and
 * a content server behind them. TakeOne draws one container from the pool and lays it out; a test
 * then binds a banner with SetData and watches clicks, loading state, picture and request counts.
 * Downloads need frames to pass, so tests wait in carousel.Pump until a condition holds. Clear
 * hands containers back to the pool instead of destroying them, which is why the release test can
 * still read one afterwards.
 */
#include "mainscreen/CategoryScroll.h"

#include "mainscreen/BannerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::BannerCarousel;

class CategoryScrollTest : public ::testing::Test {
protected:
    // One banner container taken by the drag area, in the middle of the band.
    CategoryContainer* TakeOne() {
        // A wrong count is recorded with EXPECT because ASSERT cannot be used in a function that
        // returns a value. The null return lets the caller's own ASSERT_NE stop the test.
        const auto items = carousel.Scroll().CreateContainers(1);
        EXPECT_EQ(items.size(), 1u);
        carousel.Scroll().Arrange();
        carousel.App().StepFrames(1);
        return items.empty() ? nullptr : items.front()->Item.Get();
    }

    BannerCarousel carousel;
};

TEST_F(CategoryScrollTest, BannerContainersComeFromThePoolTemplateWithTheirParts) {
    // The count has to be read before TakeOne draws from the pool.
    EXPECT_EQ(Pool::IdleCount<CategoryContainer>(), 3u) << "made at start-up from the pool's entry";
    CategoryContainer* container = TakeOne();
    ASSERT_NE(container, nullptr);
    Node* node = container->GetNode();
    EXPECT_EQ(node->Path(), "Canvas/CategoryRoulette/Scroll/Content/CategoryContainer_0");
    EXPECT_EQ(node->Size(), CategoryContainer::Size);
    EXPECT_EQ(node->AnchoredPosition(), CategoryScroll::ContainerPosition);
    EXPECT_EQ(container->BannerImage()->GetNode(), node->Find("Image"));
    EXPECT_EQ(container->LoadingPreview(), node->Find("Loading"));
    ASSERT_NE(node->Find("Frame"), nullptr);
    // The corner ring lies over the card and reaches a little beyond it, but not into the gap.
    const Vec2 ring = node->Find("Frame")->Size() - node->Size();
    EXPECT_GT(ring.x, 0.0f);
    // The size difference covers both sides, so half of it is the overhang on one side: a ring 12
    // wider than its card sticks out by 6.
    EXPECT_LT(ring.x * 0.5f, carousel.Scroll().Space());
    EXPECT_NE(container->BannerButton(), nullptr);
}

TEST_F(CategoryScrollTest, AContainerWithoutABannerSpinsAndClicksWithNoId) {
    CategoryContainer* container = TakeOne();
    ASSERT_NE(container, nullptr);
    std::vector<std::string> clicks;
    container->Click.Subscribe([&](std::string id) { clicks.push_back(id); });
    // With a null banner the container stays in its loading state but makes no attempt, as there
    // is nothing to ask for.
    container->SetData(nullptr);
    EXPECT_TRUE(container->IsLoading());
    EXPECT_EQ(container->LoadAttempts(), 0);
    carousel.touches.Tap(BannerCarousel::Middle);
    EXPECT_EQ(clicks, (std::vector<std::string>{""}));

    // A banner that is set gives its id.
    container->SetData(BannerCarousel::Banner("sea"));
    carousel.touches.Tap(BannerCarousel::Middle);
    EXPECT_EQ(clicks, (std::vector<std::string>{"", "sea"}));
}

TEST_F(CategoryScrollTest, AReleasedContainerStopsAskingAndForgetsItsListeners) {
    CategoryContainer* container = TakeOne();
    ASSERT_NE(container, nullptr);
    // No picture is served for this banner, so the tries go on; the short delay brings the second
    // one quickly.
    container->SetRetryDelay(std::chrono::milliseconds(50));
    container->Click.Subscribe([](std::string) {});
    container->SetData(BannerCarousel::Banner("nowhere"));
    ASSERT_TRUE(carousel.Pump([&] { return container->LoadAttempts() >= 2; }));

    carousel.Scroll().Clear();
    EXPECT_EQ(Pool::IdleCount<CategoryContainer>(), 3u);
    EXPECT_FALSE(container->Click.HasSubscribers());
    EXPECT_FALSE(container->IsLoading());
    EXPECT_EQ(container->Picture(), nullptr);
    // A request already on its way when the container went may still reach the server.
    ASSERT_FALSE(carousel.Pump([] { return false; }, std::chrono::milliseconds(150)));
    // These baselines are read after the 150 ms, so that a late request is not taken for a new
    // try. At 50 ms a pause, the next 400 ms have room for up to eight.
    const int attempts = container->LoadAttempts();
    const std::size_t requests = carousel.Server().RequestCount("banners/*");
    // Long enough for several more tries, had it kept asking.
    ASSERT_FALSE(carousel.Pump([] { return false; }, std::chrono::milliseconds(400)));
    EXPECT_EQ(container->LoadAttempts(), attempts);
    EXPECT_EQ(carousel.Server().RequestCount("banners/*"), requests);
}

TEST_F(CategoryScrollTest, ReplacingTheBannerDisposesThePictureShownBefore) {
    carousel.PutOnServer("food", {40, 80, 200, 255});
    carousel.PutOnServer("sea", {230, 200, 40, 255});
    CategoryContainer* container = TakeOne();
    ASSERT_NE(container, nullptr);
    container->SetData(BannerCarousel::Banner("food"));
    ASSERT_TRUE(carousel.Pump([&] { return !container->IsLoading(); }));
    // Holding the first sprite keeps its address in use, so the second sprite cannot be allocated
    // there and the final comparison of pointers means something.
    const std::shared_ptr<Sprite> first = container->Picture()->Data();
    ASSERT_NE(first, nullptr);

    container->SetData(BannerCarousel::Banner("sea"));
    EXPECT_TRUE(container->IsLoading());
    EXPECT_EQ(container->Picture(), nullptr) << "the old picture went at once";
    EXPECT_EQ(container->BannerImage()->GetSprite(), nullptr);
    ASSERT_TRUE(carousel.Pump([&] { return !container->IsLoading(); }));
    EXPECT_NE(container->Picture()->Data(), first);
}

}  // namespace
}  // namespace orvia
