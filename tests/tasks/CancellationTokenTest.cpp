/*
 * Tests the token that waits accept, which comes either from a std::stop_source or from a
 * ResettableCancellationSource that can be used again after a cancel. A token belongs to the round
 * in which it was handed out: a reset cancels the tokens given out so far, and those taken later
 * start uncancelled. CancellationCallback objects show when and how often a cancel is delivered,
 * each registered only for as long as the object lives. The later tests run registrations against
 * resets on two threads and count heap allocations.
 */
#include "tasks/CancellationToken.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>
#include <vector>

namespace orvia {
namespace {

TEST(ResettableCancellationSourceTest, AResetCancelsTheTokensHandedOutBeforeItAndNoneAfter) {
    ResettableCancellationSource source;
    const CancellationToken first = source.Token();
    EXPECT_TRUE(first.CanBeCanceled());
    EXPECT_FALSE(first.IsCancellationRequested());
    int firstRuns = 0;
    // Must be a named object: the registration ends when it is destroyed, and it has to be in
    // place when the reset comes.
    CancellationCallback onFirst(first, [&] { ++firstRuns; });

    source.Reset();
    EXPECT_TRUE(first.IsCancellationRequested()) << "a token of an earlier load stays cancelled";
    EXPECT_EQ(firstRuns, 1) << "its callbacks ran in the reset";
    const CancellationToken second = source.Token();
    EXPECT_FALSE(second.IsCancellationRequested());
    EXPECT_FALSE(source.IsCancellationRequested());

    int secondRuns = 0;
    CancellationCallback onSecond(second, [&] { ++secondRuns; });
    source.Cancel();
    // The second cancel finds the round already cancelled and must not run the callback again.
    source.Cancel();
    EXPECT_TRUE(second.IsCancellationRequested());
    EXPECT_EQ(secondRuns, 1) << "a callback runs once";
    EXPECT_EQ(firstRuns, 1);

    int lateRuns = 0;
    // The constructor itself runs the callback here, so the count is already 1 on the next line.
    CancellationCallback late(first, [&] { ++lateRuns; });
    EXPECT_EQ(lateRuns, 1) << "registered on a cancelled token: runs at once";

    // Ends the cancelled round and opens a new one. The old token stays cancelled, and its
    // callback, still registered, does not run again.
    source.Reset();
    EXPECT_FALSE(source.Token().IsCancellationRequested()) << "a reset after a cancel starts afresh";
    EXPECT_TRUE(second.IsCancellationRequested());
    EXPECT_EQ(secondRuns, 1);
}

TEST(ResettableCancellationSourceTest, ACallbackGoneBeforeTheCancelDoesNotRun) {
    ResettableCancellationSource source;
    const CancellationToken token = source.Token();
    int runs = 0;
    {
        CancellationCallback gone(token, [&] { ++runs; });
    }
    // Adds 10 where the other adds 1, so the total tells which ones ran: 10 means only this one,
    // 11 would mean both.
    CancellationCallback kept(token, [&] { runs += 10; });
    source.Cancel();
    EXPECT_EQ(runs, 10);
}

TEST(ResettableCancellationSourceTest, FollowsTheTokenItIsLinkedTo) {
    std::stop_source application;
    ResettableCancellationSource source;
    source.LinkTo(application.get_token());
    EXPECT_TRUE(source.IsLinkedTo(application.get_token()));
    const CancellationToken running = source.Token();
    application.request_stop();
    EXPECT_TRUE(running.IsCancellationRequested());
    // A reset does not undo the link. The linked token is still cancelled, so the new round is
    // cancelled from the start.
    source.Reset();
    EXPECT_TRUE(source.Token().IsCancellationRequested()) << "reset while the linked token is cancelled";

    std::stop_source reloaded;
    EXPECT_FALSE(source.IsLinkedTo(reloaded.get_token()));
    // Replaces the earlier link. It is in place before the reset, so the new round begins under a
    // token that has not been cancelled.
    source.LinkTo(reloaded.get_token());
    source.Reset();
    const CancellationToken fresh = source.Token();
    EXPECT_FALSE(fresh.IsCancellationRequested());
    // Gives up the first source's stop state, leaving the new link as the one that carries the
    // cancel.
    application = std::stop_source();
    reloaded.request_stop();
    EXPECT_TRUE(fresh.IsCancellationRequested());
}

TEST(ResettableCancellationSourceTest, TokensOutliveTheirSource) {
    CancellationToken token;
    {
        ResettableCancellationSource source;
        token = source.Token();
    }
    EXPECT_FALSE(token.IsCancellationRequested()) << "dropping the source cancels nothing";
    EXPECT_TRUE(token.CanBeCanceled());
}

TEST(CancellationTokenTest, AStdStopTokenIsTakenAsItIs) {
    EXPECT_FALSE(CancellationToken().CanBeCanceled());
    std::stop_source source;
    const CancellationToken token = source.get_token();
    // An assertion that ends the test, because the next line dereferences the pointer.
    ASSERT_NE(token.StdToken(), nullptr);
    EXPECT_EQ(*token.StdToken(), source.get_token());
    int runs = 0;
    CancellationCallback callback(token, [&] { ++runs; });
    source.request_stop();
    EXPECT_TRUE(token.IsCancellationRequested());
    EXPECT_EQ(runs, 1);
}

// StdStopToken serves code that takes only a std::stop_token. A standard token is handed through
// unchanged, while a resettable one gets a standard token that is stopped along with it.
TEST(CancellationTokenTest, AStdStopTokenFollowsEitherKind) {
    std::stop_source standard;
    const StdStopToken same(standard.get_token());
    EXPECT_EQ(same.Get(), standard.get_token()) << "no second source for a standard token";

    ResettableCancellationSource resettable;
    const StdStopToken follower(resettable.Token());
    EXPECT_TRUE(follower.Get().stop_possible());
    EXPECT_FALSE(follower.Get().stop_requested());
    resettable.Reset();
    EXPECT_TRUE(follower.Get().stop_requested());
}

TEST(ResettableCancellationSourceTest, ACancelOnAnotherThreadRunsEachCallbackOnce) {
    // Callbacks registered and unregistered on one thread while another resets the source: none
    // runs twice or after its registration is gone (the sanitizer builds catch a use after free).
    ResettableCancellationSource source;
    std::atomic<int> runs{0};
    std::atomic<bool> done{false};
    std::vector<CancellationToken> tokens;
    // Each token comes from a round of its own that is cancelled straight away, so the thread
    // below meets 200 cancelled tokens and the count is exact.
    for (int i = 0; i < 200; ++i) {
        tokens.push_back(source.Token());
        source.Reset();
    }
    std::thread other([&] {
        for (const CancellationToken& token : tokens) {
            CancellationCallback callback(token, [&] { ++runs; });
        }
        done = true;
    });
    other.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(runs.load(), 200) << "every token was cancelled before its callback came";

    // From here the outcome depends on timing: a reset may fall before, during or after a
    // registration, so a callback may run once or not at all.
    std::atomic<bool> stop{false};
    std::atomic<int> registered{0};
    std::thread registering([&] {
        while (!stop) {
            const CancellationToken token = source.Token();
            // Declared outside the inner block so that it outlives the registration. It is checked
            // once the registration has ended, when no further run may follow.
            std::atomic<int> count{0};
            {
                CancellationCallback callback(token, [&] { ++count; });
            }
            EXPECT_LE(count.load(), 1);
            ++registered;
        }
    });
    // Resets until 2000 registrations are through, which ties the length of the race to work done
    // and not to elapsed time.
    while (registered < 2000) {
        source.Reset();
    }
    stop = true;
    registering.join();
}

TEST(ResettableCancellationSourceTest, ResettingAndWaitingAllocateNothing) {
    if (!testing::CountsAllocations()) {
        GTEST_SKIP() << "the sanitizers bring their own operator new";
    }
    ResettableCancellationSource source;
    std::stop_source application;
    source.LinkTo(application.get_token());
    // Taken after the source and its link exist, so the setup may allocate; the repeated cycle of
    // token, callback and reset may not.
    const long long before = testing::AllocationCount();
    int runs = 0;
    for (int i = 0; i < 100; ++i) {
        const CancellationToken token = source.Token();
        CancellationCallback callback(token, [&] { ++runs; });
        // The callback is still registered at this point, so each of the 100 rounds runs it
        // exactly once.
        source.Reset();
    }
    EXPECT_EQ(testing::AllocationCount() - before, 0);
    EXPECT_EQ(runs, 100);
}

}  // namespace
}  // namespace orvia
