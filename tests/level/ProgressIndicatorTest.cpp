/*
 * Checks what a level's progress badge shows for given numbers, and that it listens to just the
 * progress it was last given. A fake progress supplies the numbers and raises the change event.
 * One set of cases hands the badge a progress that is already filled in, while a longer test
 * changes the numbers under a live badge, swaps the progress and finally destroys the badge,
 * counting subscribers on the way.
 */
#include "level/ProgressIndicator.h"

#include "engine/render/Graphic.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "save/ILevelProgress.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <string>

namespace orvia {
namespace {

// A progress whose numbers the test sets by hand.
class FakeProgress final : public ILevelProgress {
public:
    Event<>& Inited() override { return _inited; }
    Event<>& Changed() override { return _changed; }
    Event<>& Resetted() override { return _resetted; }
    bool IsInited() const override { return inited; }
    // 0 of 0 is complete once inited, in line with the tick that the NoItems case expects. Before
    // that, even equal counts are not complete.
    bool IsComplete() const override { return inited && found == total; }
    std::int32_t FoundedCount() const override { return found; }
    std::int32_t TotalCount() const override { return total; }
    IClock::WallTime DateStarted() const override { return IClock::WallTime::min(); }
    bool Item(std::string_view) const override { return false; }
    void SetItem(std::string_view, bool) override {}
    std::string GetFirstNotFoundedItem() const override { return {}; }

    // All three values are stored before the event is raised, so a listener that reads them back
    // sees one consistent state. Only Changed is raised, even when isInited flips.
    void Set(bool isInited, std::int32_t foundCount, std::int32_t totalCount) {
        inited = isInited;
        found = foundCount;
        total = totalCount;
        _changed.Invoke();
    }

    // Writing these fields directly changes the numbers without raising an event; Set is the way
    // to notify listeners.
    bool inited = false;
    std::int32_t found = 0;
    std::int32_t total = 0;

private:
    Event<> _inited;
    Event<> _changed;
    Event<> _resetted;
};

// The first three values after the name are the input, the rest is what the badge must show for
// it. The fill is a fraction from 0 to 1, such as 3 / 12 = 0.25.
struct BadgeCase {
    const char* name;
    bool inited;
    std::int32_t found;
    std::int32_t total;
    bool shown;
    float fill;
    bool tick;
    const char* count;  // null when the count is hidden
};

class ProgressIndicatorTest : public ::testing::Test {
protected:
    ProgressIndicatorTest() {
        Node* node = app.SceneRoot()->CreateChild("Badge");
        node->SetSizeDelta({220.0f, 80.0f});
        badge = ProgressIndicator::Build(*node);
    }

    // Compares only the output half of the case; the inited, found and total values are not read
    // here. The text is checked only when a count is expected, because a disabled label may hold
    // anything.
    void ExpectShows(const BadgeCase& expected) const {
        EXPECT_EQ(badge->Container()->ActiveSelf(), expected.shown);
        EXPECT_FLOAT_EQ(badge->Progress()->FillAmount(), expected.fill);
        EXPECT_EQ(badge->Icon()->Enabled(), expected.tick);
        EXPECT_EQ(badge->CountText()->Enabled(), expected.count != nullptr);
        if (expected.count) {
            EXPECT_EQ(badge->CountText()->GetText(), expected.count);
        }
    }

    test::TestApplication app;
    ProgressIndicator* badge = nullptr;
};

class ProgressBadgeTest : public ProgressIndicatorTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(ProgressBadgeTest, ShowsTheProgressItIsGiven) {
    const BadgeCase& badgeCase = GetParam();
    FakeProgress progress;
    progress.inited = badgeCase.inited;
    progress.found = badgeCase.found;
    progress.total = badgeCase.total;
    // No change event was raised for these numbers, so the case passes only if SetData itself
    // refreshes the badge.
    badge->SetData(&progress);
    ExpectShows(badgeCase);
    // The progress is a local that dies before the fixture's badge does, so the badge must let go
    // of it first.
    badge->SetData(nullptr);
}

// NeverStarted expects an enabled count although its container is hidden: the two flags are
// checked separately. NoItems expects a fill of 0, so 0 / 0 must not reach the bar. The names
// become part of the test names, where GoogleTest does not accept spaces.
INSTANTIATE_TEST_SUITE_P(
    ProgressIndicator, ProgressBadgeTest,
    ::testing::Values(BadgeCase{"NeverStarted", false, 0, 12, false, 0.0f, false, "0/12"},
                      BadgeCase{"Started", true, 0, 12, true, 0.0f, false, "0/12"},
                      BadgeCase{"ThreeOfTwelve", true, 3, 12, true, 0.25f, false, "3/12"},
                      BadgeCase{"OneLeft", true, 11, 12, true, 11.0f / 12.0f, false, "11/12"},
                      BadgeCase{"Complete", true, 12, 12, true, 1.0f, true, nullptr},
                      BadgeCase{"NoItems", true, 0, 0, true, 0.0f, true, nullptr}),
    [](const ::testing::TestParamInfo<BadgeCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressIndicatorTest, FollowsChangesOfTheProgressItShowsAndOnlyThatOne) {
    FakeProgress first;
    first.Set(true, 3, 12);
    badge->SetData(&first);
    first.Set(true, 4, 12);
    ExpectShows({"", true, 4, 12, true, 4.0f / 12.0f, false, "4/12"});
    first.Set(true, 12, 12);
    ExpectShows({"", true, 12, 12, true, 1.0f, true, nullptr});

    // A recycled level button shows another level: the first one's changes no longer reach it.
    FakeProgress second;
    second.Set(false, 0, 8);
    badge->SetData(&second);
    EXPECT_EQ(first.Changed().SubscriberCount(), 0u);
    ExpectShows({"", false, 0, 8, false, 0.0f, false, "0/8"});
    first.Set(true, 1, 12);
    ExpectShows({"", false, 0, 8, false, 0.0f, false, "0/8"});

    // A destroyed badge lets go of its progress.
    Node::DestroyImmediate(badge->GetNode());
    // The node is destroyed at once, without a frame step, and the badge pointer must not be used
    // after it. Both progresses are still alive here, so the count can be read.
    EXPECT_EQ(second.Changed().SubscriberCount(), 0u);
}

}  // namespace
}  // namespace orvia
