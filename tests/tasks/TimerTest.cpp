/*
 * Checks a countdown timer on a simulated loop: how its ticks, stop events and time left follow
 * from starting, updating, pausing and stopping it, and from the app losing focus. Record writes
 * the events into one journal, so their order and number are compared in a single step. Ticks need
 * frames, while the end of the countdown is a point on the clock, so a test can move the clock
 * without frames to act out time in the background. Tests clear the journal right before the step
 * they examine, to keep earlier events out of the comparison.
 */
#include "tasks/Timer.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TaskTestLoop;

// Whole seconds left, rounded up, as a countdown shows them.
long ShownSeconds(Timer::TimeSpan left) { return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(left).count()); }

class TimerTest : public ::testing::Test {
protected:
    // The handlers capture the fixture, which outlives the timers because those are locals of the
    // test bodies. Times are rounded up, so 9.1 s left is written as "tick 10".
    void Record(Timer& t) {
        t.Tick += [this](Timer::TimeSpan left) { journal.push_back("tick " + std::to_string(ShownSeconds(left))); };
        t.Stop.Subscribe([this] { journal.push_back("stop"); });
    }

    LogCapture log;
    TaskTestLoop loop;
    std::vector<std::string> journal;
};

TEST_F(TimerTest, ATenSecondCountdownTicksEverySecondDownToZeroThenStops) {
    Timer timer;
    EXPECT_TRUE(timer.IsElapsed());
    EXPECT_FALSE(timer.IsStarted());
    Record(timer);
    // Subscribed after the stop handler and yet expected before it: the timer fixes the order of
    // the two events, not the order of subscribing.
    timer.StopOnce += [this] { journal.push_back("stop once"); };
    journal.clear();  // the Tick subscription reported the idle timer's zero

    timer.StartTimer(10s);
    EXPECT_TRUE(timer.IsStarted());
    EXPECT_FALSE(timer.IsElapsed());
    // Ten seconds give eleven ticks, since both 10 and 0 are reported. The extra second would
    // reveal anything that came after the stop.
    loop.RunFor(11s);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 10", "tick 9", "tick 8", "tick 7", "tick 6", "tick 5", "tick 4",
                                                 "tick 3", "tick 2", "tick 1", "tick 0", "stop once", "stop"}));
    EXPECT_TRUE(timer.IsElapsed());
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_EQ(timer.TimeLeft(), Timer::TimeSpan::zero());

    // Once-handlers are gone; the others stay for the next run.
    journal.clear();
    timer.StartTimer(1s);
    loop.RunFor(2s);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 1", "tick 0", "stop"}));
}

TEST_F(TimerTest, AHandlerAddedWhileRunningHearsTheTimeLeftAtOnce) {
    Timer timer;
    timer.StartTimer(10s);
    loop.RunFor(3500ms);
    std::vector<Timer::TimeSpan> heard;
    // The handler runs inside += itself, before the id is returned. It gets the value stored at
    // the last tick, about 7 s, and not the 6.5 s that really remain.
    const SubscriptionId id = timer.Tick += [&](Timer::TimeSpan left) { heard.push_back(left); };
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], timer.TimeLeft());
    EXPECT_NEAR(std::chrono::duration<double>(heard[0]).count(), 7.0, 0.1);  // as of the last tick at ~3 s
    timer.Tick -= id;
    loop.RunFor(2s);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(TimerTest, ABackgroundLongerThanTheTimeLeftStopsTheTimerByItsNextTick) {
    Timer timer;
    Record(timer);
    timer.StartTimer(10s);
    loop.RunFor(2s);
    journal.clear();

    loop.SetFocus(false);
    loop.SetPaused(true);
    // About 8 s were left, so 30 s on the clock put the end some 22 s into the past.
    loop.Clock().AdvanceWall(30s);  // no frames while in the background
    loop.SetPaused(false);
    loop.SetFocus(true);
    EXPECT_LT(timer.TimeLeft(), Timer::TimeSpan::zero()) << "recomputed from the end time";
    // Regaining focus only recomputes the time left; the events wait for the next tick.
    EXPECT_TRUE(journal.empty());
    loop.RunFor(1s);
    // The tick hands out zero although TimeLeft was negative, so the handlers do not see the
    // overshoot.
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 0", "stop"}));
    EXPECT_TRUE(timer.IsElapsed());
}

TEST_F(TimerTest, AFocusChangeAfterTheTimeRanOutStopsAtOnce) {
    Timer timer;
    Record(timer);
    timer.StartTimer(5s);
    loop.SetFocus(false);
    loop.Clock().AdvanceWall(10s);
    loop.SetFocus(true);  // the time left is now negative
    journal.clear();
    // The previous focus change stored about -5 s. This one finds the negative value and stops the
    // timer without a frame and without a tick.
    loop.SetFocus(false);
    EXPECT_EQ(journal, std::vector<std::string>{"stop"});
    EXPECT_TRUE(timer.IsElapsed());
}

TEST_F(TimerTest, StartingARunningTimerIsRefusedAndChangesNothing) {
    Timer timer;
    Record(timer);
    timer.StartTimer(3s);
    loop.RunFor(1500ms);
    const Timer::TimeSpan left = timer.TimeLeft();
    journal.clear();
    // The refusal is an error in the log, not an exception. The end stays at 3 s, so the remaining
    // 2 s of running still bring the ticks for 1 and 0.
    timer.StartTimer(20s);
    EXPECT_EQ(log.Messages(spdlog::level::err), std::vector<std::string>{"Таймер был уже запущен."});
    EXPECT_EQ(timer.TimeLeft(), left);
    EXPECT_TRUE(journal.empty());
    loop.RunFor(2s);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 1", "tick 0", "stop"}));
}

// Updating a running timer moves its end time, so the countdown goes on from the new value.
TEST_F(TimerTest, UpdatingARunningTimerMovesItsEndTime) {
    struct Case {
        const char* name;
        void (Timer::*update)(Timer::TimeSpan);
    };
    // On a running timer both methods have to act alike, so one body runs through pointers to
    // members. An idle timer is tried with StartOrUpdate alone, below.
    const Case cases[] = {{"StartOrUpdate", &Timer::StartOrUpdate}, {"UpdateTimer", &Timer::UpdateTimer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timer timer;
        Record(timer);
        timer.StartTimer(10s);
        // Halts a tenth past a whole second so that the new end, 3.1 + 10 = 13.1 s, falls between
        // two ticks.
        loop.RunFor(3100ms);
        (timer.*c.update)(10s);
        // The equality is exact because the update takes effect on the time left at once, without
        // waiting for a tick.
        EXPECT_EQ(timer.TimeLeft(), 10s);
        journal.clear();
        loop.RunFor(1s);
        // Ticks come at whole seconds from the start: at 4 s about 9.1 s are left (the old end
        // would have left 6).
        EXPECT_EQ(journal, std::vector<std::string>{"tick 10"});
        loop.RunFor(7s);  // 11.1 s after the start: the old end has passed
        EXPECT_TRUE(timer.IsStarted());
        loop.RunFor(3500ms);  // the tick at 14 s is the first past the new end at 13.1 s
        EXPECT_TRUE(timer.IsElapsed());
        EXPECT_EQ(journal.back(), "stop");
        loop.Frames(1);
        journal.clear();
    }

    Timer idle;
    idle.StartOrUpdate(2s);
    EXPECT_TRUE(idle.IsStarted());
}

TEST_F(TimerTest, PauseEndsTheCountdownQuietlyAndARestartIsFresh) {
    Timer timer;
    Record(timer);
    timer.StartTimer(5s);
    loop.RunFor(2100ms);
    const Timer::TimeSpan left = timer.TimeLeft();
    // Pausing leaves a third state, neither started nor elapsed, with the time left frozen. A
    // later StartTimer counts from its own argument and does not resume the frozen value.
    timer.Pause();
    EXPECT_FALSE(timer.IsStarted());
    EXPECT_FALSE(timer.IsElapsed());
    journal.clear();
    loop.RunFor(10s);
    EXPECT_TRUE(journal.empty()) << "no ticks and no stop events after a pause";
    EXPECT_EQ(timer.TimeLeft(), left);

    timer.StartTimer(3s);
    loop.RunFor(4s);
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 3", "tick 2", "tick 1", "tick 0", "stop"}));

    // Restarted right after a pause, before the old routine noticed: still one tick a second.
    journal.clear();
    timer.StartTimer(3s);
    loop.RunFor(500ms);
    timer.Pause();
    timer.StartTimer(2s);
    loop.RunFor(3s);
    // "tick 3" belongs to the run cut off at 0.5 s and the rest to the 2 s run. A leftover routine
    // would add ticks or a second stop.
    EXPECT_EQ(journal, (std::vector<std::string>{"tick 3", "tick 2", "tick 1", "tick 0", "stop"}));
}

TEST_F(TimerTest, BreakStopsWithoutEventsAndStopTimerWithThem) {
    Timer timer;
    Record(timer);
    int once = 0;
    timer.StopOnce += [&] { ++once; };
    timer.StartTimer(5s);
    journal.clear();
    timer.Break();
    EXPECT_TRUE(timer.IsElapsed());
    EXPECT_EQ(timer.TimeLeft(), Timer::TimeSpan::zero());
    loop.RunFor(6s);
    EXPECT_TRUE(journal.empty());
    // Break does not use up the once-handler: it stays subscribed and runs on the StopTimer below.
    EXPECT_EQ(once, 0);

    timer.StartTimer(5s);
    journal.clear();
    timer.StopTimer();
    EXPECT_EQ(journal, std::vector<std::string>{"stop"});
    EXPECT_EQ(once, 1);
    // Runs past the original end at 5 s, where a routine that was still alive would raise a second
    // stop.
    loop.RunFor(6s);
    EXPECT_EQ(journal.size(), 1u);
}

TEST_F(TimerTest, AStopOnceHandlerMaySubscribeForTheNextStop) {
    Timer timer;
    int rounds = 0;
    std::function<void()> again = [&] {
        ++rounds;
        if (rounds < 3) {
            // Added while the once-handlers are being called. It has to wait for the next stop,
            // neither running in this round nor being dropped with the handlers already used.
            timer.StopOnce += again;
            // Works only because the timer no longer counts as started when its stop handlers run;
            // a running timer would refuse.
            timer.StartTimer(1s);
        }
    };
    timer.StopOnce += again;
    timer.StartTimer(1s);
    loop.RunFor(4s);
    EXPECT_EQ(rounds, 3);
    EXPECT_EQ(timer.StopOnce.SubscriberCount(), 0u);
}

TEST_F(TimerTest, ADestroyedTimerTicksNoMore) {
    int ticks = 0;
    auto timer = std::make_unique<Timer>();
    timer->Tick += [&](Timer::TimeSpan) { ++ticks; };
    timer->StartTimer(5s);
    loop.RunFor(1500ms);
    timer.reset();
    const int before = ticks;
    loop.RunFor(6s);
    // The frames above would reach a leftover tick routine, and this a leftover focus handler.
    // Either one would use a destroyed timer.
    loop.SetFocus(false);
    EXPECT_EQ(ticks, before);

    // Destroyed by its own stop handler.
    auto owned = std::make_unique<Timer>();
    bool stopped = false;
    owned->Stop.Subscribe([&] {
        // Set before the reset, which may destroy this closure along with the timer.
        stopped = true;
        // The timer goes away while its own Stop event is being raised, so it must not touch its
        // members once the handlers return.
        owned.reset();
    });
    owned->StartTimer(1s);
    loop.RunFor(2s);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace orvia
