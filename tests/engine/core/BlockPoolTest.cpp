/*
 * Checks that BlockPool reuses freed blocks, both when called directly and through coroutine
 * frames and event subscriptions. The tests read HeapBlocks before and after some work, and an
 * equal count means the work left no additional heap blocks. The pool outlives each test, so they
 * compare with their own earlier reading and not with fixed numbers.
 */
#include "engine/core/BlockPool.h"

#include "engine/core/Event.h"
#include "tasks/Task.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace orvia {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool PoolsBlocks = false;
#else
constexpr bool PoolsBlocks = true;
#endif

class BlockPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PoolsBlocks) {
            GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
        }
    }
};

TEST_F(BlockPoolTest, AFreedBlockServesTheNextRequestOfItsSizeFromAnyThread) {
    void* first = BlockPool::Allocate(100);
    BlockPool::Deallocate(first, 100);
    const std::size_t heapBlocks = BlockPool::HeapBlocks();
    // 97 and 100 bytes fall into the same size class, so the block freed as 100 fits. It may then
    // be freed as 97.
    void* again = BlockPool::Allocate(97);
    EXPECT_EQ(again, first);

    // A coroutine that finishes on a worker frees its frame there.
    std::thread([again] { BlockPool::Deallocate(again, 97); }).join();
    void* third = BlockPool::Allocate(100);
    EXPECT_EQ(third, first);
    BlockPool::Deallocate(third, 100);
    EXPECT_EQ(BlockPool::HeapBlocks(), heapBlocks);
}

TEST_F(BlockPoolTest, LiveBlocksNeverOverlapAndComeBackAfterwards) {
    constexpr int Count = 200;
    for (const std::size_t size : {std::size_t{1}, std::size_t{40}, std::size_t{333}, BlockPool::MaxBlockSize}) {
        std::vector<unsigned char*> blocks;
        for (int i = 0; i < Count; ++i) {
            auto* block = static_cast<unsigned char*>(BlockPool::Allocate(size));
            // With 200 blocks each index fits in a byte, so every block has its own fill. An
            // overlap would show as a wrong first or last byte.
            std::memset(block, i & 0xff, size);
            blocks.push_back(block);
        }
        for (int i = 0; i < Count; ++i) {
            ASSERT_EQ(blocks[i][0], i & 0xff) << size;
            ASSERT_EQ(blocks[i][size - 1], i & 0xff) << size;
        }
        EXPECT_EQ(std::set<unsigned char*>(blocks.begin(), blocks.end()).size(), blocks.size()) << size;
        for (unsigned char* block : blocks) {
            BlockPool::Deallocate(block, size);
        }
        const std::size_t heapBlocks = BlockPool::HeapBlocks();
        // Taken by reference, so the new pointers replace the freed ones and the last loop frees
        // the right blocks.
        for (unsigned char*& block : blocks) {
            block = static_cast<unsigned char*>(BlockPool::Allocate(size));
        }
        EXPECT_EQ(BlockPool::HeapBlocks(), heapBlocks) << size;
        for (unsigned char* block : blocks) {
            BlockPool::Deallocate(block, size);
        }
    }
}

TEST_F(BlockPoolTest, LargeRequestsGoToTheHeap) {
    const std::size_t heapBlocks = BlockPool::HeapBlocks();
    // One byte past the largest size the pool keeps.
    void* large = BlockPool::Allocate(BlockPool::MaxBlockSize + 1);
    std::memset(large, 7, BlockPool::MaxBlockSize + 1);
    BlockPool::Deallocate(large, BlockPool::MaxBlockSize + 1);
    EXPECT_EQ(BlockPool::HeapBlocks(), heapBlocks);
}

Task<int> Add(int a, int b) { co_return a + b; }

TEST_F(BlockPoolTest, CoroutinesAndEventSubscriptionsReuseTheirBlocks) {
    Event<int> changed;
    const auto runOnce = [&changed] {
        Task<int> sum = Add(2, 3);
        EXPECT_EQ(sum.Result(), 5);
        int seen = 0;
        const SubscriptionId id = changed.Subscribe([&seen](int value) { seen = value; });
        changed.Invoke(4);
        changed.Unsubscribe(id);
        EXPECT_EQ(seen, 4);
    };
    // The first run may take new blocks from the heap. The count is read after it, so the hundred
    // runs that follow must manage with what it gave back.
    runOnce();
    const std::size_t heapBlocks = BlockPool::HeapBlocks();
    for (int i = 0; i < 100; ++i) {
        runOnce();
    }
    EXPECT_EQ(BlockPool::HeapBlocks(), heapBlocks);
}

}  // namespace
}  // namespace orvia
