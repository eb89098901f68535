/*
 * Drives the swipe row by simulated touches and checks its event log, the order of its containers
 * and their positions. A test takes containers from the pool, arranges them, moves a finger and
 * lets the snap run out. The log stays empty while the finger is down. After the lift it reads
 * start, then next or prev if the swipe was long enough, then complete and current. Clearing the
 * row in the middle of a snap leaves out that last entry.
 */
#include "mainscreen/SnapScrollView.h"

#include "mainscreen/RouletteTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::WordCarousel;
using testing::WordContainer;
using testing::WordScroll;

// The drag area on its own, with three containers named after their place in the first ring
// ("WordContainer_0" left, "_1" middle, "_2" right) and every event it raises written down.
class SnapScrollViewTest : public ::testing::Test {
protected:
    // Each handler copies the node's name into the log when the event is raised, so an entry stays
    // as written even if the container is later parked and named anew.
    SnapScrollViewTest() {
        scroll->SnapStartDrag.Subscribe([this] { events.push_back("start"); });
        scroll->SnapCompleteDrag.Subscribe([this] { events.push_back("complete"); });
        scroll->MoveNext.Subscribe([this](WordContainer* c) { events.push_back("next " + c->GetNode()->Name()); });
        scroll->MovePrev.Subscribe([this](WordContainer* c) { events.push_back("prev " + c->GetNode()->Name()); });
        scroll->SettedCurrentItem.Subscribe(
            [this](WordContainer* c) { events.push_back("current " + c->GetNode()->Name()); });
    }

    void MakeThree() {
        scroll->CreateContainers(3);
        scroll->Arrange();
        carousel.app.StepFrames(1);
        // Arrange itself reports the middle container as current, so the log is emptied last;
        // otherwise each expected list would have to begin with that entry.
        events.clear();
    }

    // Order is read from where the containers stand, not from their ring index. Names stay with
    // their containers, so a step to the left shows up as _1, _2, _0.
    std::vector<std::string> NamesLeftToRight() const {
        return testing::ShownLeftToRight(*scroll, [](WordContainer& c) { return c.GetNode()->Name(); });
    }

    // Must stay declared before scroll, which is initialised from it.
    WordCarousel carousel{WordCarousel::Controller::None};
    WordScroll* scroll = carousel.scroll;
    std::vector<std::string> events;
};

TEST_F(SnapScrollViewTest, ContainersComeFromThePoolNamedByTheirPlaceInTheRing) {
    const auto items = scroll->CreateContainers(3);
    ASSERT_EQ(items.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const std::string path = "Canvas/Carousel/Scroll/Content/WordContainer_" + std::to_string(i);
        Node* node = carousel.app.Find(path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(items[static_cast<std::size_t>(i)]->Item->GetNode(), node);
        // The returned vector, the ring and the node names share one order: entry i is ring item i
        // and belongs to the node with suffix i.
        EXPECT_EQ(scroll->Containers().Item(i), items[static_cast<std::size_t>(i)]);
        // Before Arrange runs, all three stand at the same position; only Arrange spreads them
        // out.
        EXPECT_EQ(node->AnchoredPosition(), WordScroll::ContainerPosition);
    }

    scroll->Clear();
    EXPECT_TRUE(scroll->Containers().IsEmpty());
    // The exact count needs a pool with no idle containers of this type at the start: these three
    // are then the only ones parked, and taking three again brings it to zero.
    EXPECT_EQ(Pool::IdleCount<WordContainer>(), 3u);
    // Taken again, they are named afresh rather than piling up suffixes.
    scroll->CreateContainers(3);
    EXPECT_EQ(Pool::IdleCount<WordContainer>(), 0u);
    EXPECT_NE(carousel.app.Find("Canvas/Carousel/Scroll/Content/WordContainer_2"), nullptr);
    EXPECT_EQ(carousel.app.Find("Canvas/Carousel/Scroll/Content/WordContainer_2_2"), nullptr);
}

TEST_F(SnapScrollViewTest, ArrangePutsTheNeighboursOneStepToEitherSideOfTheMiddle) {
    scroll->CreateContainers(3);
    scroll->Arrange();
    EXPECT_EQ(events, (std::vector<std::string>{"current WordContainer_1"}));
    EXPECT_EQ(NamesLeftToRight(), (std::vector<std::string>{"WordContainer_0", "WordContainer_1", "WordContainer_2"}));
    EXPECT_EQ(testing::PositionsLeftToRight(*scroll),
              (std::vector<float>{-WordCarousel::Step, 0.0f, WordCarousel::Step}));
    // One step is the distance between neighbours, in canvas units. DistanceToMove below is in
    // screen pixels, 540 / 4 = 135, so the two can't be compared without CoefToDelta.
    EXPECT_FLOAT_EQ(scroll->PointDistance().x, WordCarousel::Step);
    // 540 screen pixels show 1080 canvas units; a swipe must cover a quarter of the 540.
    EXPECT_FLOAT_EQ(scroll->CoefToDelta(), 2.0f);
    EXPECT_FLOAT_EQ(scroll->DistanceToMove(), 135.0f);

    // A single container has no neighbours: index 0 becomes current and stands at 0, where a row
    // of three picks index 1.
    scroll->Clear();
    events.clear();
    scroll->CreateContainers(1);
    scroll->Arrange();
    EXPECT_EQ(events, (std::vector<std::string>{"current WordContainer_0"}));
    EXPECT_EQ(testing::PositionsLeftToRight(*scroll), (std::vector<float>{0.0f}));
}

TEST_F(SnapScrollViewTest, TheRowFollowsTheFingerUntilItLifts) {
    MakeThree();
    Node* middle = carousel.app.Find("Canvas/Carousel/Scroll/Content/WordContainer_1");
    // 100 screen pixels to the left are 200 canvas units.
    carousel.touches.DragAndHold({WordCarousel::CenterX, WordCarousel::BannerY},
                                 {WordCarousel::CenterX - 100.0f, WordCarousel::BannerY}, 10);
    EXPECT_TRUE(scroll->IsDragging());
    EXPECT_NEAR(middle->AnchoredPosition().x, -200.0f, 0.01f);
    // The left neighbour moves by the same 200 units as the middle one, so the spacing holds
    // during the drag.
    EXPECT_EQ(testing::PositionsLeftToRight(*scroll).front(), -WordCarousel::Step - 200.0f);
    EXPECT_TRUE(events.empty()) << "nothing is reported while the finger is down";

    carousel.touches.Up(0, {WordCarousel::CenterX - 100.0f, WordCarousel::BannerY});
    carousel.touches.Step();
    // The lift starts a snap even when the row only goes back, and the row takes no input until
    // that snap is over.
    EXPECT_FALSE(scroll->IsInteractive());
    carousel.Settle();
    EXPECT_NEAR(middle->AnchoredPosition().x, 0.0f, 0.01f) << "too short: back to where it was";
}

// A swipe over the banners, in screen pixels (the finger travels 20 frames; the first frame's
// move starts the drag and does not count), and what it leads to.
struct SwipeCase {
    const char* name;
    // The first of 20 frames is not counted, so 19/20 of the distance is. From 270 to 150 that is
    // 19 * 6 = 114 pixels, under the 135 needed; from 380 to 150 it is 19 * 11.5 = 218.5, which is
    // enough.
    float fromX;
    float toX;
    std::vector<std::string> events;
    std::vector<std::string> namesLeftToRight;
};

TEST_F(SnapScrollViewTest, ASwipeSnapsBackOrOneStepAndCarriesTheContainerRound) {
    // In the expected events, next and prev name the container carried round to the far side,
    // while current names the new middle one. A swipe to the left takes WordContainer_0 from the
    // left end to the right end and leaves WordContainer_2 in the middle.
    const std::vector<SwipeCase> cases = {
        {"a short swipe springs back", 270.0f, 150.0f,
         {"start", "complete", "current WordContainer_1"},
         {"WordContainer_0", "WordContainer_1", "WordContainer_2"}},
        {"a short swipe to the right springs back", 270.0f, 390.0f,
         {"start", "complete", "current WordContainer_1"},
         {"WordContainer_0", "WordContainer_1", "WordContainer_2"}},
        {"a swipe to the left brings the right neighbour", 380.0f, 150.0f,
         {"start", "next WordContainer_0", "complete", "current WordContainer_2"},
         {"WordContainer_1", "WordContainer_2", "WordContainer_0"}},
        {"a swipe to the right brings the left neighbour", 150.0f, 380.0f,
         {"start", "prev WordContainer_2", "complete", "current WordContainer_0"},
         {"WordContainer_2", "WordContainer_0", "WordContainer_1"}},
        {"a long fling to the left moves one all the same", 525.0f, 15.0f,
         {"start", "next WordContainer_0", "complete", "current WordContainer_2"},
         {"WordContainer_1", "WordContainer_2", "WordContainer_0"}},
        {"a long fling to the right moves one all the same", 15.0f, 525.0f,
         {"start", "prev WordContainer_2", "complete", "current WordContainer_0"},
         {"WordContainer_2", "WordContainer_0", "WordContainer_1"}},
    };
    for (const SwipeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Parks the previous case's containers so that MakeThree starts again from _0, _1, _2;
        // without it the order left by one swipe would carry over into the next case.
        scroll->Clear();
        MakeThree();
        carousel.Swipe(c.fromX, c.toX);
        carousel.Settle();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(NamesLeftToRight(), c.namesLeftToRight);
        EXPECT_EQ(testing::PositionsLeftToRight(*scroll),
                  (std::vector<float>{-WordCarousel::Step, 0.0f, WordCarousel::Step}))
            << "every snap ends on the grid";
        EXPECT_EQ(scroll->Current()->GetNode()->Name(), c.namesLeftToRight[1]);
        EXPECT_FALSE(scroll->IsDragging());
    }
}

TEST_F(SnapScrollViewTest, TheThresholdIsAQuarterOfTheScreen) {
    MakeThree();
    // Each swipe starts over the middle container as it stands and moves to the left.
    for (const auto& [travel, middle] : {std::pair{130.0f, "WordContainer_1"}, std::pair{140.0f, "WordContainer_2"},
                                         std::pair{450.0f, "WordContainer_2"}}) {
        // 130 falls just short of the 135 pixel threshold and 140 just passes it. 450 is more than
        // three times the threshold and still moves the row by one container only.
        SCOPED_TRACE(travel);
        scroll->Clear();
        MakeThree();
        // One frame of 10 pixels starts the drag; the rest is the travel that counts.
        const Vec2 press{520.0f, WordCarousel::BannerY};
        carousel.touches.Down(0, press);
        carousel.touches.Step();
        carousel.touches.Move(0, press - Vec2(10.0f, 0.0f));
        carousel.touches.Step();
        carousel.touches.Move(0, press - Vec2(10.0f + travel, 0.0f));
        carousel.touches.Step();
        // Lifts where the last move ended, so the release adds no travel of its own.
        carousel.touches.Up(0, press - Vec2(10.0f + travel, 0.0f));
        carousel.touches.Step();
        carousel.Settle();
        EXPECT_EQ(scroll->Current()->GetNode()->Name(), middle);
    }
}

TEST_F(SnapScrollViewTest, DragsDuringASnapAndSecondFingersAreIgnored) {
    MakeThree();
    carousel.Swipe(380.0f, 150.0f);
    // Guards the point of the test: if the snap were already over, the second swipe would be a
    // valid one and would log a second step.
    ASSERT_FALSE(scroll->IsInteractive());
    // Another swipe while the row is still snapping (no blocker here: the drag area itself
    // refuses it).
    carousel.Swipe(380.0f, 150.0f, 4);
    carousel.Settle();
    EXPECT_EQ(events, (std::vector<std::string>{"start", "next WordContainer_0", "complete", "current WordContainer_2"}));

    // A second finger that drags while the first one does moves nothing and ends nothing.
    events.clear();
    carousel.touches.DragAndHold({300.0f, WordCarousel::BannerY}, {290.0f, WordCarousel::BannerY}, 1);
    carousel.touches.Down(1, {100.0f, WordCarousel::BannerY});
    carousel.touches.Step();
    for (int i = 1; i <= 5; ++i) {
        // The second finger travels 300 pixels to the right, well past the threshold, so it would
        // show as a prev event or a shifted row if it were counted.
        carousel.touches.Move(1, {100.0f + 60.0f * static_cast<float>(i), WordCarousel::BannerY});
        carousel.touches.Step();
    }
    carousel.touches.Up(1, {400.0f, WordCarousel::BannerY});
    carousel.touches.Step();
    EXPECT_TRUE(events.empty());
    // The first finger's 10 pixels to the left, times 2 canvas units per pixel, give -20.
    EXPECT_NEAR(scroll->Current()->RectArea()->AnchoredPosition().x, -20.0f, 0.01f) << "only the first finger counts";
    carousel.touches.Up(0, {290.0f, WordCarousel::BannerY});
    carousel.touches.Step();
    carousel.Settle();
    // Start appears only now, after the first finger lifts. Its 10 pixels are too short for a
    // step, so the same container is reported as current again.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete", "current WordContainer_2"}));
}

TEST_F(SnapScrollViewTest, ClearingDuringASnapEndsItAndHandsTheContainersBack) {
    MakeThree();
    carousel.Swipe(380.0f, 150.0f);
    carousel.app.StepFrames(3);
    ASSERT_FALSE(scroll->IsInteractive());
    scroll->Clear();
    // Complete is still raised, so listeners see the end of the drag they saw start, but no
    // current follows because the row has been emptied.
    EXPECT_EQ(events, (std::vector<std::string>{"start", "next WordContainer_0", "complete"}));
    // Input is accepted again straight after Clear, with no frame in between.
    EXPECT_TRUE(scroll->IsInteractive());
    EXPECT_EQ(Pool::IdleCount<WordContainer>(), 3u);
    // Runs on past the cut snap: a movement left running would add events or shift the containers
    // now parked under the pool's root.
    carousel.app.StepFrames(30);
    EXPECT_EQ(events.size(), 3u) << "the cut snap reports nothing more";
    for (const auto& node : Pool::Root()->Children()) {
        EXPECT_EQ(node->LocalPosition(), Vec2(0.0f)) << "parked containers stay still";
    }
}

}  // namespace
}  // namespace orvia
