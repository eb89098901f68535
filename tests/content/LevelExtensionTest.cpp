#include "content/LevelExtension.h"

#include "content/CatalogTestSupport.h"
#include "content/Level.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>

namespace orvia {
namespace {

using namespace std::chrono_literals;

class LevelExtensionTest : public testing::StorageFixture {
protected:
    // Levels named by letter, each started `minutes` after the clock's start (negative: never).
    std::vector<std::shared_ptr<Level>> Levels(const std::vector<int>& minutes) {
        std::vector<std::shared_ptr<Level>> levels;
        const auto start = clock.WallNow();
        for (std::size_t i = 0; i < minutes.size(); ++i) {
            const std::string name = "L" + std::to_string(i);
            auto level = std::make_shared<Level>(
                LevelConfig{{"x"}, "p/" + name + ".jpg", "d/" + name, 1}, start);
            if (minutes[i] >= 0) {
                FakeClock at;
                Time::SetClock(&at);
                at.AdvanceWall(std::chrono::minutes(minutes[i]));
                level->ProgressState().Init({"item"}, 1);
                Time::SetClock(&clock);
            }
            levels.push_back(level);
        }
        return levels;
    }

    static std::vector<std::string> Names(const std::vector<std::shared_ptr<Level>>& levels) {
        std::vector<std::string> names;
        for (const auto& level : levels) {
            names.push_back(level->Name());
        }
        return names;
    }

    // The plain recursion, kept beside the real one to pin the exact order it must produce.
    static void Textbook(std::vector<std::shared_ptr<Level>>& a, int min, int max) {
        while (min < max) {
            const auto pivot = a[max]->Progress().DateStarted();
            int i = min;
            for (int j = min; j < max; ++j) {
                if (!(a[j]->Progress().DateStarted() < pivot)) {
                    std::swap(a[i++], a[j]);
                }
            }
            std::swap(a[i], a[max]);
            Textbook(a, min, i - 1);
            min = i + 1;
        }
    }
};

TEST_F(LevelExtensionTest, LatestStartedComesFirst) {
    auto levels = Levels({5, 30, -1, 10, 20});
    LevelExtension::QuickSort(levels, 0, 4);
    EXPECT_EQ(Names(levels), (std::vector<std::string>{"L1", "L4", "L3", "L0", "L2"}));
}

TEST_F(LevelExtensionTest, OnlyTheGivenRangeIsSorted) {
    auto levels = Levels({1, 2, 3, 4, 5});
    auto& result = LevelExtension::QuickSort(levels, 1, 3);
    EXPECT_EQ(&result, &levels);
    EXPECT_EQ(Names(levels), (std::vector<std::string>{"L0", "L3", "L2", "L1", "L4"}));
}

TEST_F(LevelExtensionTest, EqualDatesFollowTheLomutoPartition) {
    // Nothing started yet: every date is the minimum and the order stays as it was.
    auto unstarted = Levels({-1, -1, -1, -1});
    LevelExtension::QuickSort(unstarted, 0, 3);
    EXPECT_EQ(Names(unstarted), (std::vector<std::string>{"L0", "L1", "L2", "L3"}));

    // A later pivot swaps the first equal pair past each other.
    auto swapped = Levels({1, 1, 2});
    LevelExtension::QuickSort(swapped, 0, 2);
    EXPECT_EQ(Names(swapped), (std::vector<std::string>{"L2", "L1", "L0"}));
}

TEST_F(LevelExtensionTest, MatchesThePlainRecursionOnManyTies) {
    std::mt19937 random(7);
    // Every start writes (and syncs) a progress file, so the set stays small; six distinct
    // dates over sixty levels still give long runs of ties.
    std::uniform_int_distribution<int> minute(-1, 4);
    std::vector<int> minutes(60);
    for (auto& m : minutes) {
        m = minute(random);
    }
    auto levels = Levels(minutes);
    auto expected = levels;
    Textbook(expected, 0, static_cast<int>(expected.size()) - 1);
    LevelExtension::QuickSort(levels, 0, static_cast<int>(levels.size()) - 1);
    EXPECT_EQ(Names(levels), Names(expected));
}

}  // namespace
}  // namespace orvia
