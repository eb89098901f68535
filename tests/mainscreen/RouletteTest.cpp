#include "mainscreen/Roulette.h"

#include "mainscreen/RouletteTestSupport.h"
#include "ui/Blocker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::WordCarousel;
using testing::WordContainer;
using testing::WordRoulette;

using Shown = std::vector<std::string>;

class RouletteTest : public ::testing::Test {
protected:
    // Swipes: 'L' to the left (the next word comes), 'R' to the right, 'l' and 'r' long flings,
    // which move one word all the same.
    void Play(const std::string& swipes) {
        for (const char swipe : swipes) {
            switch (swipe) {
                case 'L': carousel.Swipe(380.0f, 150.0f); break;
                case 'R': carousel.Swipe(150.0f, 380.0f); break;
                case 'l': carousel.Swipe(525.0f, 15.0f); break;
                case 'r': carousel.Swipe(15.0f, 525.0f); break;
                default: FAIL() << "no swipe " << swipe;
            }
            carousel.Settle();
        }
    }

    Vec2 MiddleBanner() const { return {WordCarousel::CenterX, WordCarousel::BannerY}; }

    WordCarousel carousel;
    WordRoulette& roulette = *carousel.roulette;
};

// Five words; a table of cases arranges them afresh for each case.
class FiveWords : public RouletteTest {
protected:
    FiveWords() { carousel.Fill({"a", "b", "c", "d", "e"}); }
};

TEST_F(FiveWords, TheBannersShowInRingOrderAndEverySwipeStepsByOneWrappingAtBothEnds) {
    struct Case {
        const char* swipes;
        int index;
        Shown shown;
    };
    const std::vector<Case> cases = {
        {"", 0, {"e", "a", "b"}},     {"L", 1, {"a", "b", "c"}},      {"LL", 2, {"b", "c", "d"}},
        {"R", 4, {"d", "e", "a"}},    {"RR", 3, {"c", "d", "e"}},     {"LR", 0, {"e", "a", "b"}},
        {"LLLLL", 0, {"e", "a", "b"}}, {"RRRRRR", 4, {"d", "e", "a"}}, {"l", 1, {"a", "b", "c"}},
        {"r", 4, {"d", "e", "a"}},    {"lL", 2, {"b", "c", "d"}},     {"rrr", 2, {"b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.swipes);
        roulette.Arrange();
        carousel.app.StepFrames(1);
        Play(c.swipes);
        EXPECT_EQ(roulette.CurrentIndex(), c.index);
        EXPECT_EQ(carousel.Shown(), c.shown);
        EXPECT_EQ(carousel.scroll->Current()->Data(), c.shown[1]);
    }
}

TEST_F(FiveWords, TheCarriedContainerIsClearedBeforeItGetsItsNextWord) {
    WordContainer* left = carousel.scroll->Containers().Item(0)->Item.Get();
    const int clearsBefore = left->clears;
    Play("L");
    EXPECT_EQ(left->clears, clearsBefore + 1);
    EXPECT_EQ(left->Data(), "c");
    EXPECT_EQ(left->RectArea()->AnchoredPosition().x, WordCarousel::Step) << "it went round to the right";
}

TEST_F(RouletteTest, TwoWordsStillMakeThreeContainers) {
    carousel.Fill({"a", "b"});
    EXPECT_EQ(carousel.scroll->Containers().Count(), 3);
    EXPECT_EQ(carousel.Shown(), (Shown{"b", "a", "b"}));
    Play("L");
    EXPECT_EQ(carousel.Shown(), (Shown{"a", "b", "a"}));
    EXPECT_EQ(roulette.CurrentIndex(), 1);
    Play("L");
    EXPECT_EQ(carousel.Shown(), (Shown{"b", "a", "b"}));
    Play("R");
    EXPECT_EQ(carousel.Shown(), (Shown{"a", "b", "a"}));
}

TEST_F(RouletteTest, ASingleWordCannotBeSwipedButCanBeTapped) {
    carousel.Fill({"only"});
    ASSERT_EQ(carousel.scroll->Containers().Count(), 1);
    EXPECT_FALSE(carousel.scroll->IsDragEnabled());
    Node* node = carousel.scroll->Current()->GetNode();
    const Vec2 before = node->AnchoredPosition();
    // A drag that starts and ends on the banner: it neither moves it nor taps it.
    carousel.touches.DragAndHold(MiddleBanner() + Vec2(100.0f, 0.0f), MiddleBanner() - Vec2(100.0f, 0.0f), 10);
    EXPECT_EQ(node->AnchoredPosition(), before) << "the drag area is off";
    carousel.touches.Up(0, MiddleBanner() - Vec2(100.0f, 0.0f));
    carousel.touches.Step();
    EXPECT_FALSE(roulette.IsBlocking());
    EXPECT_EQ(roulette.CurrentIndex(), 0);
    EXPECT_TRUE(roulette.clicks.empty());

    carousel.touches.Tap(MiddleBanner());
    EXPECT_EQ(roulette.clicks, (Shown{"only"}));

    // Refilled with more words, the drag area comes back on.
    roulette.Clear();
    roulette.AddItem("more");
    roulette.Arrange();
    EXPECT_TRUE(carousel.scroll->IsDragEnabled());
    EXPECT_EQ(carousel.Shown(), (Shown{"more", "only", "more"}));
}

TEST_F(RouletteTest, NoWordsMakeNoContainers) {
    carousel.Fill({});
    EXPECT_TRUE(carousel.scroll->Containers().IsEmpty());
    EXPECT_EQ(roulette.CurrentIndex(), 0);
    carousel.Swipe(380.0f, 150.0f);
    EXPECT_FALSE(roulette.IsBlocking());
}

TEST_F(FiveWords, ATapOnABannerReportsItsWordAndDragsDoNot) {
    carousel.touches.Tap(MiddleBanner());
    // The right neighbour peeks in from 430 pixels on.
    carousel.touches.Tap({500.0f, WordCarousel::BannerY});
    EXPECT_EQ(roulette.clicks, (Shown{"a", "b"}));

    roulette.clicks.clear();
    // Past the drag threshold but short of a swipe: it springs back and is no tap.
    carousel.Swipe(WordCarousel::CenterX, WordCarousel::CenterX - 60.0f, 6);
    carousel.Settle();
    // A swipe that moves the carousel is no tap either, nor is a drag that ends where it began.
    Play("L");
    carousel.touches.DragAndHold(MiddleBanner(), MiddleBanner() + Vec2(80.0f, 0.0f), 4);
    carousel.touches.Move(0, MiddleBanner());
    carousel.touches.Step();
    carousel.touches.Up(0, MiddleBanner());
    carousel.touches.Step();
    carousel.Settle();
    EXPECT_TRUE(roulette.clicks.empty());
    EXPECT_EQ(roulette.CurrentIndex(), 1);

    carousel.touches.Tap(MiddleBanner());
    EXPECT_EQ(roulette.clicks, (Shown{"b"}));
}

TEST_F(FiveWords, EverySnapHoldsInputUntilItEnds) {
    const std::size_t idleBlockers = Pool::IdleCount<Blocker>();
    carousel.Swipe(380.0f, 150.0f);
    ASSERT_TRUE(roulette.IsBlocking());
    Node* blocker = carousel.carousel->Children().back().get();
    EXPECT_NE(blocker->GetComponent<Blocker>(), nullptr) << "over the carousel, above the banners";
    EXPECT_EQ(Pool::IdleCount<Blocker>(), idleBlockers - 1);

    // Taps during the 0.3-second snap land on the blocker.
    carousel.touches.Tap(MiddleBanner());
    carousel.touches.Tap({500.0f, WordCarousel::BannerY});
    EXPECT_TRUE(roulette.clicks.empty());

    carousel.Settle();
    EXPECT_FALSE(roulette.IsBlocking());
    EXPECT_EQ(Pool::IdleCount<Blocker>(), idleBlockers);
    carousel.touches.Tap(MiddleBanner());
    EXPECT_EQ(roulette.clicks, (Shown{"b"}));

    // A swipe that springs back holds input as well.
    carousel.Swipe(WordCarousel::CenterX, WordCarousel::CenterX - 60.0f, 6);
    EXPECT_TRUE(roulette.IsBlocking());
    carousel.Settle();
    EXPECT_EQ(Pool::IdleCount<Blocker>(), idleBlockers);
}

TEST_F(FiveWords, ClearingHandsEverythingBackAndKeepsTheWords) {
    carousel.Swipe(380.0f, 150.0f);
    carousel.app.StepFrames(2);
    ASSERT_TRUE(roulette.IsBlocking());
    roulette.Clear();
    EXPECT_FALSE(roulette.IsBlocking()) << "a snap cut short gives its blocker back";
    EXPECT_TRUE(carousel.scroll->Containers().IsEmpty());
    EXPECT_EQ(carousel.app.Find("Canvas/Carousel/Scroll/Content")->ChildCount(), 0u);
    EXPECT_EQ(Pool::IdleCount<WordContainer>(), 3u);
    EXPECT_EQ(roulette.Items().Count(), 5);

    // Arranged again (twice, without a clear between) it starts over at the first word with
    // three containers.
    roulette.Arrange();
    roulette.Arrange();
    carousel.app.StepFrames(1);
    EXPECT_EQ(carousel.app.Find("Canvas/Carousel/Scroll/Content")->ChildCount(), 3u);
    EXPECT_EQ(carousel.Shown(), (Shown{"e", "a", "b"}));
    carousel.touches.Tap(MiddleBanner());
    EXPECT_EQ(roulette.clicks, (Shown{"a"})) << "one click handler per container";
}

}  // namespace
}  // namespace orvia
