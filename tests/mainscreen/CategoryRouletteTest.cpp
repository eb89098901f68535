/*
 * Runs the banner carousel from touches and downloads through to dots, reported categories,
 * analytics events and screen pixels. The fixture puts four pictures on a local content server and
 * records category changes; a test then fills the carousel, swipes or taps, and lets the snap
 * settle before it reads the result. Downloads finish on other threads, so tests about pictures
 * pump frames until a condition holds instead of counting frames. Two of them take a picture off
 * the server before filling, so that its first request fails.
 */
#include "mainscreen/CategoryRoulette.h"

#include "mainscreen/BannerTestSupport.h"
#include "engine/core/Time.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::AnalyticsParams;
using testing::AnalyticsCall;
using testing::BannerCarousel;

using Ids = std::vector<std::string>;

// Four banners that the server has, each of its own colour.
class CategoryRouletteTest : public ::testing::Test {
protected:
    // PutOnServer asserts inside itself, so a picture that can't be written is reported as a
    // failure, but the constructor still goes on to the next one.
    CategoryRouletteTest() {
        carousel.PutOnServer("animals", {200, 60, 40, 255});
        carousel.PutOnServer("cities", {40, 160, 70, 255});
        carousel.PutOnServer("food", {40, 80, 200, 255});
        carousel.PutOnServer("sea", {230, 200, 40, 255});
        carousel.roulette->CategoryChanged.Subscribe([this](std::string id) { changes.push_back(id); });
    }

    // The first id takes the middle place, and the row is a ring: "sea", the last one, stands to
    // the left of "animals".
    void Fill() { carousel.Fill({"animals", "cities", "food", "sea"}); }

    // The indices of the dots that are on.
    std::vector<int> LitDots() const {
        // Returns a list rather than one index, so that two lit dots, or none, fail the
        // comparison.
        std::vector<int> lit;
        const CategoryNavigatorBar* navigator = carousel.roulette->CategoryNavigator();
        for (int i = 0; i < navigator->CircleCount(); ++i) {
            if (navigator->Circle(i)->IsOn()) {
                lit.push_back(i);
            }
        }
        return lit;
    }

    // The ids of the "categoryopen" events in the order they were sent. An event without an id is
    // kept as "?", so it breaks a comparison instead of vanishing from it.
    Ids CategoryOpens() const {
        Ids ids;
        for (const AnalyticsCall& call : carousel.journal) {
            if (call.eventName == "categoryopen") {
                const AnalyticsCore::AnalyticsValue* id = call.params.Find("id");
                ids.push_back(id ? AnalyticsParams::FormatValue(*id) : "?");
            }
        }
        return ids;
    }

    BannerCarousel carousel;
    Ids changes;
};

TEST_F(CategoryRouletteTest, TheCarouselShowsThreeBannerContainersAndADotPerBanner) {
    Fill();
    for (const char* name : {"CategoryContainer_0", "CategoryContainer_1", "CategoryContainer_2"}) {
        SCOPED_TRACE(name);
        Node* node = carousel.App().Find(std::string("Canvas/CategoryRoulette/Scroll/Content/") + name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Size(), CategoryContainer::Size);
    }
    // Three containers serve four banners; "food" has no container until a swipe brings it in.
    EXPECT_EQ(carousel.Shown(), (Ids{"sea", "animals", "cities"}));
    EXPECT_EQ(carousel.roulette->CategoryNavigator()->CircleCount(), 4);
    EXPECT_EQ(LitDots(), (std::vector<int>{0}));
    EXPECT_EQ(carousel.App().Find("Canvas/CategoryRoulette/Navigator")->ChildCount(), 4u);
}

TEST_F(CategoryRouletteTest, ThePageDotMarksTheBannerInTheMiddle) {
    struct Case {
        const char* swipes;  // L to the left, R to the right, l a long fling to the left (one step too)
        int dot;
        Ids shown;
    };
    // The dot follows the ring in both directions. "RRLR" goes from 0 to 3, 2, 3 and back to 2,
    // and "LLLL" goes all the way round to 0.
    const std::vector<Case> cases = {
        {"L", 1, {"animals", "cities", "food"}},
        {"LLL", 3, {"food", "sea", "animals"}},
        {"LLLL", 0, {"sea", "animals", "cities"}},
        {"R", 3, {"food", "sea", "animals"}},
        {"RRLR", 2, {"cities", "food", "sea"}},
        {"l", 1, {"animals", "cities", "food"}},
    };
    Fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipes);
        // Goes back to the first banner, so that a case does not start where the one before it
        // ended.
        carousel.roulette->Arrange();
        for (const char* swipe = c.swipes; *swipe; ++swipe) {
            switch (*swipe) {
                case 'L': carousel.Swipe(380.0f, 150.0f); break;
                case 'R': carousel.Swipe(150.0f, 380.0f); break;
                // A fling over 530 of the screen's 540 pixels still moves the carousel by one
                // banner.
                default: carousel.Swipe(535.0f, 5.0f); break;
            }
            // The snap has to end before the next swipe, because touches are held back while it
            // runs.
            ASSERT_TRUE(carousel.Settle());
        }
        EXPECT_EQ(carousel.roulette->CurrentIndex(), c.dot);
        EXPECT_EQ(LitDots(), (std::vector<int>{c.dot}));
        EXPECT_EQ(carousel.Shown(), c.shown);
    }
}

TEST_F(CategoryRouletteTest, TappingABannerReportsItsCategoryAndDragsDoNot) {
    Fill();
    carousel.touches.Tap(BannerCarousel::Middle);
    // The right neighbour peeks in at the screen's right edge.
    carousel.touches.Tap({525.0f, BannerCarousel::Middle.y});
    // The middle banner covers x from 100 to 440, so the tap at 525 lands on its neighbour and
    // reports that one's id.
    EXPECT_EQ(changes, (Ids{"animals", "cities"}));
    EXPECT_EQ(CategoryOpens(), (Ids{"animals", "cities"}));

    changes.clear();
    carousel.journal.clear();
    // A drag that springs back, and a swipe: neither is a tap.
    carousel.touches.Drag(BannerCarousel::Middle, BannerCarousel::Middle - Vec2(60.0f, 0.0f), 6);
    ASSERT_TRUE(carousel.Settle());
    // Swipe returns without waiting for the snap to end, so the tap that follows falls within it.
    // A Settle between the two would turn it into an ordinary tap.
    carousel.Swipe(150.0f, 380.0f);
    // A tap during the snap is held back.
    carousel.touches.Tap(BannerCarousel::Middle);
    ASSERT_TRUE(carousel.Settle());
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(CategoryOpens().empty());

    carousel.touches.Tap(BannerCarousel::Middle);
    // The swipe to the right brought "sea" to the middle. A tap that counts again shows that the
    // carousel lets touches through once it has settled.
    EXPECT_EQ(changes, (Ids{"sea"}));
    EXPECT_EQ(CategoryOpens(), (Ids{"sea"}));
}

TEST_F(CategoryRouletteTest, ClearingEmptiesTheBannersAndTheDots) {
    Fill();
    // With the loads finished, the containers hold pictures when they are cleared, not just
    // pending requests.
    ASSERT_TRUE(carousel.PumpUntilLoaded());
    carousel.roulette->Clear();
    carousel.App().StepFrames(1);
    EXPECT_EQ(carousel.roulette->Items().Count(), 0);
    EXPECT_EQ(carousel.roulette->CategoryNavigator()->CircleCount(), 0);
    EXPECT_EQ(carousel.App().Find("Canvas/CategoryRoulette/Navigator")->ChildCount(), 0u);
    EXPECT_EQ(carousel.App().Find("Canvas/CategoryRoulette/Scroll/Content")->ChildCount(), 0u);
    // All three containers went back to the pool, and the checks above show that they no longer
    // hang under the content.
    EXPECT_EQ(Pool::IdleCount<CategoryContainer>(), 3u);

    // Filled again on the next opening, it starts from the first banner with one dot each.
    carousel.Fill({"food", "sea"});
    // Two banners still fill three places, so "sea" stands on both sides of "food".
    EXPECT_EQ(carousel.Shown(), (Ids{"sea", "food", "sea"}));
    EXPECT_EQ(LitDots(), (std::vector<int>{0}));
    EXPECT_EQ(carousel.roulette->CategoryNavigator()->CircleCount(), 2);
}

TEST_F(CategoryRouletteTest, ASingleBannerStandsStillWithOneDot) {
    carousel.Fill({"food"});
    EXPECT_EQ(carousel.Shown(), (Ids{"food"}));
    EXPECT_EQ(LitDots(), (std::vector<int>{0}));
    carousel.Swipe(380.0f, 150.0f);
    // Read right after the swipe, without settling: with one banner no snap may start, so nothing
    // blocks the tap below.
    EXPECT_FALSE(carousel.roulette->IsBlocking());
    EXPECT_EQ(carousel.Shown(), (Ids{"food"}));
    carousel.touches.Tap(BannerCarousel::Middle);
    EXPECT_EQ(changes, (Ids{"food"}));
}

// A colour channel close enough to what a JPEG of one colour gives back.
bool Near(SDL_Color actual, Rgba expected) {
    // Allows 12 steps either way in each channel, so 200 accepts 188 to 212; alpha is not
    // compared. SDL_Color's bytes are widened to int before the subtraction, so a negative
    // difference does not wrap around.
    return std::abs(actual.r - expected.R) <= 12 && std::abs(actual.g - expected.G) <= 12 &&
           std::abs(actual.b - expected.B) <= 12;
}

// Turns the theme's 0 to 1 channels into bytes; adding 0.5 before the cast rounds to the nearest,
// so 0.5 becomes 128.
bool IsBackground(SDL_Color actual) {
    const Color background = Theme::Background;
    return Near(actual, {static_cast<std::uint8_t>(background.r * 255.0f + 0.5f),
                         static_cast<std::uint8_t>(background.g * 255.0f + 0.5f),
                         static_cast<std::uint8_t>(background.b * 255.0f + 0.5f), 255});
}

TEST_F(CategoryRouletteTest, BannersTurnASpinnerUntilTheirPictureArrivesAndShowWithRoundCorners) {
    Fill();
    CategoryContainer* middle = carousel.Container("animals");
    ASSERT_NE(middle, nullptr);
    // Read before any pumping, while the picture is still on its way: the spinner stands in for
    // the hidden image.
    EXPECT_TRUE(middle->IsLoading());
    EXPECT_TRUE(middle->LoadingPreview()->ActiveInHierarchy());
    EXPECT_FALSE(middle->BannerImage()->GetNode()->ActiveSelf());

    ASSERT_TRUE(carousel.PumpUntilLoaded());
    EXPECT_FALSE(middle->LoadingPreview()->ActiveSelf());
    ASSERT_NE(middle->Picture(), nullptr);
    EXPECT_EQ(middle->BannerImage()->GetSprite(), middle->Picture()->Data());
    // Pumping stops as soon as the loading flags clear, so one more frame draws the picture before
    // pixels are read.
    carousel.App().StepFrames(1);

    const Vec2 center = BannerCarousel::Middle;
    // Half a banner is 170 by 85 pixels, so its top left corner lies at (100, 41).
    const Vec2 half = BannerCarousel::BannerPixels * 0.5f;
    const Rgba red{200, 60, 40, 255};
    EXPECT_TRUE(Near(carousel.App().PixelAt(static_cast<int>(center.x), static_cast<int>(center.y)), red));
    // Just inside the top edge the picture shows; just inside the corner the page does.
    EXPECT_TRUE(Near(carousel.App().PixelAt(static_cast<int>(center.x), static_cast<int>(center.y - half.y + 3)), red));
    // This samples (102, 43), inside the banner's rectangle but outside its rounded corner. A
    // square corner would show red here.
    EXPECT_TRUE(IsBackground(carousel.App().PixelAt(static_cast<int>(center.x - half.x + 2),
                                                    static_cast<int>(center.y - half.y + 2))));
}

TEST_F(CategoryRouletteTest, AMissingBannerIsAskedForAgainUntilTheServerHasIt) {
    LogCapture log;
    // Removed before the carousel is filled, so the very first request for "cities" already fails.
    std::filesystem::remove(carousel.ServerPath("cities"));
    Fill();
    CategoryContainer* right = carousel.Container("cities");
    ASSERT_NE(right, nullptr);
    // The container is bound to "cities" only after Fill, so the delay is set here. A short one
    // lets three attempts fit well within Pump's 20 second guard.
    right->SetRetryDelay(std::chrono::milliseconds(100));

    // The others load; this one keeps its spinner and asks again and again while the frames go on.
    const std::uint64_t framesBefore = Time::FrameCount();
    ASSERT_TRUE(carousel.Pump([&] { return right->LoadAttempts() >= 3; }));
    EXPECT_TRUE(right->IsLoading());
    EXPECT_FALSE(carousel.Container("animals")->IsLoading());
    EXPECT_GT(Time::FrameCount(), framesBefore + 10) << "waiting for it freezes nothing";
    // Messages are matched by a part of their text and counted, because three attempts may leave
    // only one warning.
    std::size_t warnings = 0;
    for (const std::string& message : log.Messages()) {
        warnings += message.find("[Banner] No picture for banner cities") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1u) << "said once, not at every try";

    // The carousel can be used meanwhile.
    carousel.touches.Tap(BannerCarousel::Middle);
    EXPECT_EQ(changes, (Ids{"animals"}));

    carousel.PutOnServer("cities", {40, 160, 70, 255});
    // Nothing asks for the picture again from here; the container's own retry has to find it.
    ASSERT_TRUE(carousel.Pump([&] { return !right->IsLoading(); }));
    EXPECT_NE(right->Picture(), nullptr);
}

TEST_F(CategoryRouletteTest, ACarriedContainerDropsItsBannerAndLoadsTheNextOne) {
    std::filesystem::remove(carousel.ServerPath("sea"));
    Fill();
    CategoryContainer* left = carousel.Container("sea");
    ASSERT_NE(left, nullptr);
    // Waits until "sea" has been requested at least once and the middle banner is done, so that
    // the swipe meets a container with a failed or pending load.
    ASSERT_TRUE(carousel.Pump([&] { return left->LoadAttempts() >= 1 && !carousel.Container("animals")->IsLoading(); }));
    ASSERT_TRUE(left->IsLoading());

    // Swiped to the left, the container that waited for "sea" is carried round to show "food".
    carousel.Swipe(380.0f, 150.0f);
    ASSERT_TRUE(carousel.Settle());
    // One step to the left shows "animals", "cities" and "food", so the container from the left
    // edge is reused at the right.
    EXPECT_EQ(left->Data()->Id(), "food");
    ASSERT_TRUE(carousel.PumpUntilLoaded());
    EXPECT_NE(left->Picture(), nullptr);
    // The count starts afresh with the new banner: this is the one attempt for "food", without
    // those made for "sea".
    EXPECT_EQ(left->LoadAttempts(), 1);
    // "sea" comes to the server later: the container must not switch back to it.
    carousel.PutOnServer("sea", {230, 200, 40, 255});
    // Thirty frames give a leftover retry or a late answer for "sea" the chance to show itself;
    // the id and the attempt count must both stay as they were.
    carousel.App().StepFrames(30);
    EXPECT_EQ(left->Data()->Id(), "food");
    EXPECT_EQ(left->LoadAttempts(), 1);
}

}  // namespace
}  // namespace orvia
