/*
 * Tests the component that gives other code access to the main thread: a queue of actions drained
 * in each frame before the update, engine notifications republished to subscribers, routines
 * stepped by frames, and a token that is cancelled when the application closes or resets. Each
 * test makes its own TaskTestLoop, because some have to start without a helper and set one up
 * themselves. The loop is a local and so ends before the fixture's journal and log, which queued
 * actions may still write to. The journal shows the order of execution, the log which failures
 * were caught.
 */
#include "tasks/MainThreadHelper.h"

#include "engine/core/SceneManager.h"
#include "tasks/Awaitables.h"
#include "tasks/Task.h"

#include "support/LogCapture.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

using test::TaskTestLoop;

class MainThreadHelperTest : public ::testing::Test {
protected:
    LogCapture log;
    std::vector<std::string> journal;
};

TEST_F(MainThreadHelperTest, InitCreatesOnePersistentHelper) {
    TaskTestLoop loop;
    // The helper sits on a node of its own under the persistent root, and asking again returns the
    // same one.
    MainThreadHelper* helper = MainThreadHelper::Instance();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->GetNode()->Name(), "MainThreadHelper");
    EXPECT_EQ(helper->GetNode()->Parent(), SceneManager::PersistentRoot());
    EXPECT_EQ(MainThreadHelper::Instance(), helper);
    EXPECT_TRUE(MainThreadHelper::IsMainThread());
    EXPECT_EQ(MainThreadHelper::GetPersistentDataPath(), TaskTestLoop::DataPath());
    EXPECT_FALSE(MainThreadHelper::IsApplicationClosing());
}

TEST_F(MainThreadHelperTest, WorkerThreadsReadTheCachedPathButAreNotTheMainThread) {
    TaskTestLoop loop;
    // Starts as true, the wrong answer, so the test fails unless the worker really writes its
    // result.
    bool workerIsMain = true;
    std::string workerPath;
    std::thread worker([&] {
        workerIsMain = MainThreadHelper::IsMainThread();
        workerPath = MainThreadHelper::GetPersistentDataPath();
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(workerPath, TaskTestLoop::DataPath());
}

TEST_F(MainThreadHelperTest, QueuedActionsRunInOrderOnTheMainThreadBeforeTheFramesUpdate) {
    TaskTestLoop loop;
    const auto mainThread = std::this_thread::get_id();
    ScopedSubscription<> update(MainThreadHelper::ApplicationUpdate(), [&] { journal.push_back("update"); });
    std::vector<std::thread::id> ranOn;

    std::thread worker([&] {
        MainThreadHelper::Run([&] { journal.push_back("A"); ranOn.push_back(std::this_thread::get_id()); });
        MainThreadHelper::Run([&] { journal.push_back("B"); ranOn.push_back(std::this_thread::get_id()); });
    });
    // Joining before the main thread queues its own action fixes the order as A, B, C; without it
    // C could come first.
    worker.join();
    MainThreadHelper::Run([&] { journal.push_back("C from main"); });
    EXPECT_TRUE(journal.empty()) << "Run never runs the action inside the call";

    loop.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A", "B", "C from main", "update"}));
    EXPECT_EQ(ranOn, (std::vector<std::thread::id>{mainThread, mainThread}));

    loop.Frame();
    // Four entries from the first frame and one more update make five. An action left in the queue
    // would have added to that.
    EXPECT_EQ(journal.size(), 5u) << "each action runs once";
}

TEST_F(MainThreadHelperTest, AnActionQueuedWhileDrainingRunsInTheSameFrame) {
    TaskTestLoop loop;
    MainThreadHelper::Run([&] {
        journal.push_back("first");
        // Appended behind what is already waiting, so it runs after "second", but still in this
        // drain: the queue is worked off until it is empty and not just up to its length at the
        // start.
        MainThreadHelper::Run([&] { journal.push_back("queued by first"); });
    });
    MainThreadHelper::Run([&] { journal.push_back("second"); });
    loop.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "queued by first"}));
}

TEST_F(MainThreadHelperTest, AFailingActionIsLoggedAndTheRestStillRun) {
    TaskTestLoop loop;
    MainThreadHelper::Run([&] { journal.push_back("before"); });
    // The exception is caught around this one action. If it left the drain, "after" would be lost
    // and the frame itself would fail.
    MainThreadHelper::Run([] { throw std::runtime_error("sdk callback broke"); });
    MainThreadHelper::Run([&] { journal.push_back("after"); });
    loop.Frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"before", "after"}));
    EXPECT_TRUE(log.Contains("Exception: sdk callback broke"));
}

// Actions run without the queue's lock: an action that waits for a worker which queues an
// action of its own must not deadlock.
TEST_F(MainThreadHelperTest, AnActionMayWaitForAWorkerThatQueues) {
    TaskTestLoop loop;
    MainThreadHelper::Run([&] {
        std::thread worker([&] { MainThreadHelper::Run([&] { journal.push_back("from worker"); }); });
        worker.join();
        journal.push_back("joined");
    });
    loop.Frame();
    // The worker's action was queued before the join returned, yet it runs second, because the
    // action in progress finishes first.
    EXPECT_EQ(journal, (std::vector<std::string>{"joined", "from worker"}));
}

TEST_F(MainThreadHelperTest, ClosingDropsQueuedWorkAndLaterRuns) {
    TaskTestLoop loop;
    int quits = 0;
    ScopedSubscription<> quit(MainThreadHelper::ApplicationQuit(), [&] { ++quits; });
    // Taken while the helper still exists, to show that a token already handed out is cancelled by
    // the closing.
    const std::stop_token token = MainThreadHelper::DisposeToken();
    MainThreadHelper::Run([&] { journal.push_back("queued before closing"); });

    // Destroys the helper at once and not at the end of the frame, so the checks below hold
    // without a step.
    Node::DestroyImmediate(MainThreadHelper::Instance()->GetNode());
    EXPECT_TRUE(MainThreadHelper::IsApplicationClosing());
    EXPECT_EQ(MainThreadHelper::Instance(), nullptr);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(token.stop_requested());

    MainThreadHelper::Run([&] { journal.push_back("queued after closing"); });
    std::thread worker([&] { MainThreadHelper::Run([&] { journal.push_back("from worker after closing"); }); });
    worker.join();
    // Several frames, to show that neither the action queued before closing nor the two sent
    // afterwards turn up late.
    loop.Frames(3);
    EXPECT_TRUE(journal.empty());
    // This step function would go on for ever, but after closing no routine is started and the
    // handle comes back empty.
    EXPECT_FALSE(MainThreadHelper::StartRoutineFromMainThread([] { return true; }));
}

TEST_F(MainThreadHelperTest, DuplicatesFoundInTheScenesAreAllReplacedByAFreshOne) {
    // Starts without a helper so that the two below are in the scene before Init looks for one.
    TaskTestLoop loop(TaskTestLoop::Start::WithoutHelper);
    Node* first = SceneManager::SceneRoot()->CreateChild("Helpers A");
    Node* second = SceneManager::SceneRoot()->CreateChild("Helpers B");
    MainThreadHelper* a = first->AddComponent<MainThreadHelper>();
    MainThreadHelper* b = second->AddComponent<MainThreadHelper>();

    MainThreadHelper::Init(TaskTestLoop::DataPath());
    MainThreadHelper* helper = MainThreadHelper::Instance();
    ASSERT_NE(helper, nullptr);
    // Init keeps neither of the two it found; it makes a third on the persistent root and logs a
    // single error for both.
    EXPECT_NE(helper, a);
    EXPECT_NE(helper, b);
    EXPECT_EQ(helper->GetNode()->Parent(), SceneManager::PersistentRoot());
    const auto errors = log.Messages(spdlog::level::err);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "You have more than one MainThreadHelper in the scene. Sry, i'll kill them...'");

    // The replaced helpers are removed with this frame. Their removal must not unregister the
    // fresh one, which is checked next.
    loop.Frame();
    EXPECT_EQ(SceneManager::SceneRoot()->ChildCount(), 0u);
    EXPECT_EQ(MainThreadHelper::Instance(), helper);
    // The fresh one works.
    MainThreadHelper::Run([&] { journal.push_back("ran"); });
    loop.Frame();
    EXPECT_EQ(journal, std::vector<std::string>{"ran"});
}

// A lone helper is kept where several would be replaced. Its whole node is renamed and moved under
// the persistent root, so anything else on that node moves with it.
TEST_F(MainThreadHelperTest, ASingleHelperInTheSceneIsAdopted) {
    TaskTestLoop loop(TaskTestLoop::Start::WithoutHelper);
    Node* holder = SceneManager::SceneRoot()->CreateChild("Services");
    MainThreadHelper* placed = holder->AddComponent<MainThreadHelper>();
    MainThreadHelper::Init(TaskTestLoop::DataPath());
    EXPECT_EQ(MainThreadHelper::Instance(), placed);
    EXPECT_EQ(holder->Name(), "MainThreadHelper");
    EXPECT_EQ(holder->Parent(), SceneManager::PersistentRoot());
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty());
}

TEST_F(MainThreadHelperTest, ALaterHelperRemovesItselfAndItsNotificationsAreIgnored) {
    TaskTestLoop loop;
    MainThreadHelper* registered = MainThreadHelper::Instance();
    // Lists and not flags, so that a second notification from the other helper would show up as an
    // extra entry.
    std::vector<bool> focus;
    std::vector<bool> pause;
    ScopedSubscription<bool> onFocus(MainThreadHelper::ApplicationFocusChanged(), [&](bool f) { focus.push_back(f); });
    ScopedSubscription<bool> onPause(MainThreadHelper::ApplicationPauseStatusChanged(), [&](bool p) { pause.push_back(p); });
    int updates = 0;
    ScopedSubscription<> onUpdate(MainThreadHelper::ApplicationUpdate(), [&] { ++updates; });

    Node* intruder = SceneManager::SceneRoot()->CreateChild("Intruder");
    intruder->AddComponent<MainThreadHelper>();
    // The newcomer marks its node for destruction as soon as it is added, but the node stays until
    // the end of the frame.
    EXPECT_TRUE(intruder->IsDestroying());

    // Until the end of the frame both exist; only the registered one speaks.
    loop.SetFocus(false);
    loop.SetPaused(true);
    EXPECT_EQ(focus, std::vector<bool>{false});
    // Checked before the pause is lifted, while the list should hold a single entry.
    EXPECT_EQ(pause, std::vector<bool>{true});
    loop.SetPaused(false);
    loop.Frame();
    // One frame gives one update although two helpers were present when it began.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(SceneManager::SceneRoot()->ChildCount(), 0u);
    EXPECT_EQ(MainThreadHelper::Instance(), registered);
    // Removing the surplus helper must not count as closing the application, as destroying the
    // registered one does.
    EXPECT_FALSE(MainThreadHelper::IsApplicationClosing());
}

TEST_F(MainThreadHelperTest, ResetAppCancelsTheTokenAndInstallsAFreshOne) {
    TaskTestLoop loop;
    const std::stop_token before = MainThreadHelper::DisposeToken();
    // The order matters to callers: a token fetched before the reset is cancelled for good, so
    // work started afterwards has to fetch a new one.
    MainThreadHelper::ResetApp();
    EXPECT_TRUE(before.stop_requested());
    const std::stop_token after = MainThreadHelper::DisposeToken();
    EXPECT_FALSE(after.stop_requested());
    // A default-constructed token is not stopped either; this shows that the new one belongs to a
    // live source.
    EXPECT_TRUE(after.stop_possible());

    // The engine's quit notification cancels it too (the helper itself stays until destroyed).
    SceneManager::PersistentRoot()->BroadcastQuit();
    EXPECT_TRUE(after.stop_requested());
    EXPECT_NE(MainThreadHelper::Instance(), nullptr);
}

TEST_F(MainThreadHelperTest, WorkBoundToTheDisposeTokenStopsOnReset) {
    TaskTestLoop loop;
    bool canceled = false;
    // The handler swallows the exception, so `canceled` is the sign that the wait was ended early.
    // The 30-second delay is far beyond the two frames stepped.
    auto download = [&](std::stop_token token) -> Task<> {
        try {
            co_await Delay(std::chrono::seconds(30), token, TimeKind::Wall);
        } catch (const OperationCanceledException&) {
            canceled = true;
        }
    };
    Task<> task = download(MainThreadHelper::DisposeToken());
    loop.Frame();
    MainThreadHelper::ResetApp();
    EXPECT_FALSE(canceled) << "the cancelled wait resumes through the queue, not inside ResetApp";
    loop.Frame();
    EXPECT_TRUE(canceled);
}

TEST_F(MainThreadHelperTest, OnGuiIsRepublished) {
    TaskTestLoop loop;
    int passes = 0;
    ScopedSubscription<> gui(MainThreadHelper::ApplicationOnGui(), [&] { ++passes; });
    loop.Frames(2);
    EXPECT_EQ(passes, 2);
}

TEST_F(MainThreadHelperTest, AFrameStepRoutineRunsFromTheNextFrameUntilItSaysStop) {
    TaskTestLoop loop;
    int calls = 0;
    // Returning false ends the routine: the calls return true, true and false, so five frames make
    // only three calls. The first comes with the next frame and not inside the start.
    RoutineHandle routine = MainThreadHelper::StartRoutineFromMainThread([&] { return ++calls < 3; });
    EXPECT_TRUE(routine.IsRunning());
    EXPECT_EQ(calls, 0);
    loop.Frames(5);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(routine.IsRunning());

    int stopped = 0;
    RoutineHandle endless = MainThreadHelper::StartRoutineFromMainThread([&] {
        ++stopped;
        return true;
    });
    loop.Frames(2);
    // Two frames have made two calls by now. The three frames after the stop must add none.
    MainThreadHelper::StopRoutineFromMainThread(endless);
    EXPECT_FALSE(endless.IsRunning());
    loop.Frames(3);
    EXPECT_EQ(stopped, 2);
    MainThreadHelper::StopRoutineFromMainThread(RoutineHandle());  // nothing
}

TEST_F(MainThreadHelperTest, AStoppedCoroutineRoutineUnwindsAtItsAwait) {
    TaskTestLoop loop;
    bool cleanedUp = false;
    int frames = 0;
    // The token passed in is the one that a stop cancels. A coroutine that does not hand it to its
    // awaits would not be woken by the stop.
    RoutineHandle routine = MainThreadHelper::StartRoutineFromMainThread([&](std::stop_token token) -> Task<> {
        try {
            for (;;) {
                co_await NextFrame(token);
                ++frames;
            }
        } catch (const OperationCanceledException&) {
            cleanedUp = true;
            // Rethrown so that the routine ends as cancelled, which is not logged as an error.
            throw;
        }
    });
    loop.Frames(2);
    MainThreadHelper::StopRoutineFromMainThread(routine);
    // The cancelled wait resumes through the queue, so the handler runs only once another frame is
    // stepped. The count stays at 2 because that await throws and does not return.
    loop.Frames(2);
    EXPECT_EQ(frames, 2);
    EXPECT_TRUE(cleanedUp);
    EXPECT_TRUE(log.Messages(spdlog::level::err).empty()) << "a stop is not a failure";
}

TEST_F(MainThreadHelperTest, AFailingRoutineIsLogged) {
    TaskTestLoop loop;
    RoutineHandle routine = MainThreadHelper::StartRoutineFromMainThread([](std::stop_token token) -> Task<> {
        // Waits first, so the exception is thrown in a later frame and has no caller to catch it;
        // logging it is the only way it becomes visible.
        co_await NextFrame(token);
        throw std::runtime_error("routine broke");
    });
    loop.Frames(2);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_TRUE(log.Contains("Exception: routine broke"));
}

TEST_F(MainThreadHelperTest, RoutinesEndWithTheHelper) {
    TaskTestLoop loop;
    int calls = 0;
    RoutineHandle routine = MainThreadHelper::StartRoutineFromMainThread([&] {
        ++calls;
        return true;
    });
    loop.Frame();
    // Closing the helper stops its routines at once, so the handle reports it before another frame
    // runs.
    Node::DestroyImmediate(MainThreadHelper::Instance()->GetNode());
    EXPECT_FALSE(routine.IsRunning());
    loop.Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(MainThreadHelperTest, CreatesObjectsForCodeWithoutAComponent) {
    TaskTestLoop loop;
    SceneManager::Register("Empty", [](Node&) {});
    Node* empty = MainThreadHelper::CreateEmpty("Holder");
    EXPECT_EQ(empty->Parent(), SceneManager::SceneRoot());
    // Creates a node with the given name and parent and lets the function fill it, here with one
    // child.
    Node* copy = MainThreadHelper::Create([](Node& node) { node.CreateChild("Label"); }, "Badge", empty);
    EXPECT_EQ(copy->Parent(), empty);
    EXPECT_NE(copy->Find("Label"), nullptr);

    Node* kept = MainThreadHelper::CreateEmpty("Kept");
    // Moves the node under the persistent root, out of reach of the scene change that follows.
    MainThreadHelper::ToDoNotDestroy(kept);
    SceneManager::LoadScene("Empty");
    EXPECT_EQ(SceneManager::PersistentRoot()->Find("Kept"), kept);
    // The scene builds nothing, so a count of zero means that "Holder" and the badge beneath it
    // went with the old scene.
    EXPECT_EQ(SceneManager::SceneRoot()->ChildCount(), 0u);
}

}  // namespace
}  // namespace orvia
