/*
 * Checks a list whose items are reached both by a wrapping index and by Next and Prev links that
 * close into a ring. The walk helpers turn the links into plain vectors, so after a change the
 * tests can compare both directions and notice a link updated on one side only. Items are removed
 * and moved by the pointer that Add or Item returned, and a pointer from another list is refused.
 */
#include "mainscreen/RouletteList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

// The values met walking the ring from index 0 by Next (and by Prev), twice round.
std::vector<std::string> WalkNext(const RouletteList<std::string>& list) {
    std::vector<std::string> walked;
    const RouletteItem<std::string>* item = list.Item(0);
    // Going round twice crosses the seam between last and first: three items give six values. The
    // null check ends the walk at once for an empty list, where Item(0) is null.
    for (int i = 0; item && i < 2 * list.Count(); ++i, item = item->Next()) {
        walked.push_back(item->Item);
    }
    return walked;
}

std::vector<std::string> WalkPrev(const RouletteList<std::string>& list) {
    std::vector<std::string> walked;
    const RouletteItem<std::string>* item = list.Item(0);
    for (int i = 0; item && i < 2 * list.Count(); ++i, item = item->Prev()) {
        walked.push_back(item->Item);
    }
    return walked;
}

void Fill(RouletteList<std::string>& list, const std::vector<std::string>& values) {
    for (const std::string& value : values) {
        list.Add(value);
    }
}

TEST(RouletteListTest, ItemsFormARingInTheOrderTheyWereAdded) {
    RouletteList<std::string> list;
    Fill(list, {"a", "b", "c"});
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    EXPECT_EQ(WalkPrev(list), (std::vector<std::string>{"a", "c", "b", "a", "c", "b"}));

    RouletteList<std::string> single;
    RouletteItem<std::string>* only = single.Add("only");
    EXPECT_EQ(only->Next(), only);
    EXPECT_EQ(only->Prev(), only);

    RouletteList<std::string> pair;
    Fill(pair, {"x", "y"});
    // With two items, the same neighbour stands on both sides.
    EXPECT_EQ(pair.Item(0)->Next(), pair.Item(1));
    EXPECT_EQ(pair.Item(0)->Prev(), pair.Item(1));
}

TEST(RouletteListTest, IndicesWrapRoundInBothDirections) {
    RouletteList<std::string> list;
    Fill(list, {"a", "b", "c", "d"});
    struct Case {
        int index;
        const char* expected;
    };
    // Worked for four items: 9 is two rounds plus 1, so "b"; -10 plus three rounds is 2, so "c".
    // Negative indices need care because the remainder of -5 by 4 is -1 in C++, not 3.
    for (const Case c : {Case{0, "a"}, Case{3, "d"}, Case{4, "a"}, Case{9, "b"}, Case{-1, "d"}, Case{-4, "a"},
                         Case{-5, "d"}, Case{-10, "c"}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.Item(c.index)->Item, c.expected);
        EXPECT_EQ(list.Get(c.index), list.Item(c.index));
    }
    RouletteList<std::string> empty;
    EXPECT_EQ(empty.Item(0), nullptr);
    EXPECT_EQ(empty.Item(-1), nullptr);
    // An empty list has no count to divide by, so wrapping has to answer 0 by itself.
    EXPECT_EQ(empty.Wrap(-3), 0);
}

TEST(RouletteListTest, RemovingUnlinksTheItemAndLeavesTheRingWhole) {
    RouletteList<std::string> list;
    Fill(list, {"a", "b", "c", "d"});
    EXPECT_TRUE(list.Remove(list.Item(2)));
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"a", "b", "d", "a", "b", "d"}));
    EXPECT_EQ(WalkPrev(list), (std::vector<std::string>{"a", "d", "b", "a", "d", "b"}));
    // Removing the first item makes "b" index 0, and the seam must now join "d" to "b".
    EXPECT_TRUE(list.Remove(list.Item(0)));
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"b", "d", "b", "d"}));

    RouletteList<std::string> other;
    RouletteItem<std::string>* stranger = other.Add("stranger");
    // The refusal must leave both the ring and the count as they were.
    EXPECT_FALSE(list.Remove(stranger));
    EXPECT_EQ(list.Count(), 2);

    EXPECT_TRUE(list.Remove(list.Item(1)));
    EXPECT_EQ(list.Item(0)->Next(), list.Item(0)) << "the one left is its own neighbour";
    EXPECT_TRUE(list.Remove(list.Item(0)));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Item(0), nullptr);

    // More can be added after the list was emptied.
    Fill(list, {"p", "q"});
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"p", "q", "p", "q"}));
}

TEST(RouletteListTest, MovingAnItemToEitherEndKeepsTheSameItemAndTheOthersOrder) {
    RouletteList<std::string> list;
    Fill(list, {"left", "middle", "right"});
    RouletteItem<std::string>* left = list.Item(0);

    EXPECT_TRUE(list.MoveToEnd(left));
    // Comparing pointers shows that the item itself was moved, not a copy, so pointers held
    // elsewhere stay good.
    EXPECT_EQ(list.Item(-1), left);
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"middle", "right", "left", "middle", "right", "left"}));
    EXPECT_EQ(WalkPrev(list), (std::vector<std::string>{"middle", "left", "right", "middle", "left", "right"}));

    RouletteItem<std::string>* last = list.Item(-1);
    EXPECT_TRUE(list.MoveToFront(last));
    EXPECT_EQ(list.Item(0), left);
    EXPECT_EQ(WalkNext(list), (std::vector<std::string>{"left", "middle", "right", "left", "middle", "right"}));
    EXPECT_EQ(list.IndexOf(left), 0);

    RouletteList<std::string> other;
    EXPECT_FALSE(list.MoveToEnd(other.Add("stranger")));
    // An item of another list has no index here and gives -1, even though its value could be
    // searched for.
    EXPECT_EQ(list.IndexOf(other.Item(0)), -1);
}

}  // namespace
}  // namespace orvia
