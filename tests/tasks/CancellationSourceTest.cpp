/*
 * Checks that a CancellationSource is cancelled through its linked tokens or by its own timer, and
 * by neither once disposed. Linking is tested without running a frame; the timed test moves the
 * loop's clock and then calls Settle to give the cancellation time to arrive.
 */
#include "tasks/CancellationSource.h"

#include "tasks/OperationCanceledException.h"

#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TaskTestLoop;

class CancellationSourceTest : public ::testing::Test {
protected:
    TaskTestLoop loop;
};

TEST_F(CancellationSourceTest, ALinkedSourceIsCancelledWhenAnyOfItsTokensIs) {
    std::stop_source app;
    std::stop_source screen;
    CancellationSource linked = CancellationSource::CreateLinked({app.get_token(), screen.get_token()});
    EXPECT_FALSE(linked.IsCancellationRequested());
    screen.request_stop();
    EXPECT_TRUE(linked.IsCancellationRequested());
    EXPECT_TRUE(linked.Token().stop_requested());
    EXPECT_FALSE(app.stop_requested()) << "links go one way";

    std::stop_source done;
    done.request_stop();
    // A default stop_token has no stop state and can never be stopped, so this also shows that
    // linking accepts one beside a real token.
    CancellationSource late = CancellationSource::CreateLinked({std::stop_token(), done.get_token()});
    EXPECT_TRUE(late.IsCancellationRequested()) << "an already cancelled token cancels at once";
}

TEST_F(CancellationSourceTest, DisposeUnlinksWithoutCancelling) {
    std::stop_source app;
    CancellationSource linked = CancellationSource::CreateLinked({app.get_token()});
    // Taken before Dispose, so the stop state can still be read afterwards.
    const std::stop_token token = linked.Token();
    linked.Dispose();
    app.request_stop();
    EXPECT_FALSE(token.stop_requested());

    // A moved source keeps its links.
    std::stop_source other;
    CancellationSource first = CancellationSource::CreateLinked({other.get_token()});
    // The link was set up while `first` held it, and must now reach the source it was moved to.
    CancellationSource moved = std::move(first);
    other.request_stop();
    EXPECT_TRUE(moved.IsCancellationRequested());
}

TEST_F(CancellationSourceTest, CancelAfterFollowsTheInjectedClock) {
    CancellationSource source(2s);
    const std::stop_token token = source.Token();
    loop.RunFor(1950ms);
    // The predicate never holds, so Settle uses up its limit of 50 and a cancellation that came
    // too early gets a chance to show. At 1950 ms the 2 s deadline is still ahead; the next 100 ms
    // pass it.
    loop.Settle([] { return false; }, 50);
    EXPECT_FALSE(token.stop_requested()) << "not before the deadline";
    loop.RunFor(100ms);
    EXPECT_TRUE(loop.Settle([&] { return token.stop_requested(); }));

    CancellationSource disposed;
    disposed.CancelAfter(1s);
    const std::stop_token disposedToken = disposed.Token();
    disposed.Dispose();
    // Twice the delay, so a timer left active by Dispose would have come due.
    loop.RunFor(2s);
    loop.Settle([] { return false; }, 50);
    EXPECT_FALSE(disposedToken.stop_requested());

    CancellationSource now;
    now.CancelAfter(0s);
    EXPECT_TRUE(now.IsCancellationRequested());
}

TEST_F(CancellationSourceTest, ThrowIfCancellationRequestedThrowsOnlyOnceCancelled) {
    std::stop_source source;
    EXPECT_NO_THROW(ThrowIfCancellationRequested(source.get_token()));
    EXPECT_NO_THROW(ThrowIfCancellationRequested(std::stop_token()));
    source.request_stop();
    EXPECT_THROW(ThrowIfCancellationRequested(source.get_token()), OperationCanceledException);
}

}  // namespace
}  // namespace orvia
