/*
 * Checks what happens, and in which order, when UIManager switches scenes with a load process,
 * without one, and on failure. Registered builders create scenes whose hooks write to one journal
 * that the load process shares, so a single list shows how the two interleave. OpenScene only
 * starts a switch; tests step frames until IsTransition turns false, then read the journal, the
 * opened scene and the event counters. The fixture loads "First" and clears the journal, so a list
 * begins with the switch itself.
 */
#include "ui/UIManager.h"

#include "engine/render/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "support/LogCapture.h"
#include "tasks/Awaitables.h"
#include "tasks/Task.h"
#include "tasks/OperationCanceledException.h"
#include "ui/ICustomLoadProcess.h"
#include "ui/IViewManager.h"
#include "ui/PopupTestSupport.h"
#include "ui/ViewScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

// Kept outside the fixture because scenes come from builders and have no path to it. The fixture's
// constructor clears it, so entries don't leak between tests.
std::vector<std::string> journal;

// A scene entry that writes its steps into the journal under its label.
class JournalScene final : public ViewScene {
public:
    std::string label;
    void BackPressed() override {}

protected:
    void OnLoaded() override { Write("loaded"); }
    // No expected journal below contains "open start", so a switch that began to call this hook
    // would fail the full list comparisons.
    Task<> OnOpenStart() override {
        Write("open start");
        return Task<>::CompletedTask();
    }
    void OnOpenComplete() override { Write("open complete"); }
    void OnCloseStart() override { Write("close start"); }
    void OnCloseComplete() override { Write("close complete"); }

private:
    void Write(const char* step) { journal.push_back(label + " " + step); }
};

void BuildJournalScene(Node& root, const char* label) {
    Node* node = root.CreateChild(label);
    root.CreateChild("Camera")->AddComponent<Camera>();
    // The label is set after the component is added, as a builder fills a scene object's
    // fields: the scene must not register before its builder has finished.
    node->AddComponent<JournalScene>()->label = label;
}

// dynamic_cast gives null for a null pointer as well as for another scene type, so both read as
// "none" and the caller needs no check.
std::string LabelOf(ViewScene* scene) {
    auto* journalScene = dynamic_cast<JournalScene*>(scene);
    return journalScene ? journalScene->label : "none";
}

// Waits count frames one at a time, or not at all for zero. The token has no stop source, so this
// wait can't be cancelled through it.
Task<> Frames(int count) {
    const std::stop_token none;
    for (int i = 0; i < count; ++i) {
        co_await NextFrame(none);
    }
}

// A load process that takes a few frames for each step and succeeds or fails as told.
class JournalProcess final : public ICustomLoadProcess {
public:
    explicit JournalProcess(bool succeed, bool throwOnStart = false)
        : _succeed(succeed), _throwOnStart(throwOnStart) {}

    Task<> StartLoad() override {
        journal.push_back("process start load");
        if (_throwOnStart) {
            // StartLoad is a coroutine, so the exception passes through the task's promise instead
            // of leaving the call directly.
            throw std::runtime_error("no indicator");
        }
        Task<> wait = Frames(2);
        co_await wait;
    }
    // The journal entry is written at the start and the verdict comes four frames later, which
    // leaves the switch time to load the scene in between.
    Task<bool> LoadProcess() override {
        journal.push_back("process load");
        Task<> wait = Frames(4);
        co_await wait;
        co_return _succeed;
    }
    // Receives the scene the switch ended on, which after a failure is the one that was left and
    // not the one asked for.
    Task<> LoadComplete(ViewScene* loadedScene) override {
        journal.push_back("process complete with " + LabelOf(loadedScene));
        return Task<>::CompletedTask();
    }

private:
    bool _succeed;
    bool _throwOnStart;
};

class UIManagerTest : public PopupTest {
protected:
    UIManagerTest() {
        SceneManager::Register("First", [](Node& root) { BuildJournalScene(root, "First"); });
        SceneManager::Register("Second", [](Node& root) { BuildJournalScene(root, "Second"); });
        // Cleared before the load too, so the check below sees this fixture's entries alone. That
        // check runs without a frame step: LoadScene has finished when it returns.
        journal.clear();
        SceneManager::LoadScene("First");
        EXPECT_EQ(journal, (std::vector<std::string>{"First loaded"}));
        app.StepFrames(1);
        journal.clear();
        started = UIManager::SceneSwitchStarted().Subscribe([this] { ++switchesStarted; });
        switched = UIManager::SceneSwitched().Subscribe([this] { ++switchesDone; });
    }
    // Both handlers capture this fixture and count into its members, so they must leave the static
    // events first.
    ~UIManagerTest() override {
        UIManager::SceneSwitchStarted().Unsubscribe(started);
        UIManager::SceneSwitched().Unsubscribe(switched);
    }

    // Steps frames until the switch is over and returns false at the limit of 120, so a stuck
    // switch fails its ASSERT_TRUE instead of hanging the run.
    bool FinishSwitch() {
        return app.RunUntil([] { return !UIManager::IsTransition(); }, 120);
    }

    int switchesStarted = 0;
    int switchesDone = 0;
    SubscriptionId started = 0;
    SubscriptionId switched = 0;
};

TEST_F(UIManagerTest, TheSceneRegistersWhenLoadedAndHandsItsCameraToThePopups) {
    ASSERT_NE(UIManager::OpenedScene(), nullptr);
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "First");
    SceneManager::LoadScene("Second");
    // A direct LoadScene skips the switch: the journal shows the load alone, with no open or close
    // hooks.
    EXPECT_EQ(journal, (std::vector<std::string>{"Second loaded"}));
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "Second");
    Camera* camera = app.Find<Camera>("Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(UIManager::OpenedScene()->Camera(), camera);
    // The camera passes from the scene's node to the opened scene and on to the popup canvas, so
    // all three must name the same object.
    EXPECT_EQ(manager->GetCanvas()->WorldCamera(), camera);
}

TEST_F(UIManagerTest, ALoadProcessCoversTheSwitchAndPreparesTheNewScene) {
    UIManager::OpenScene("Second", std::make_shared<JournalProcess>(true));
    // The guard is up before any frame runs; otherwise FinishSwitch could return before the switch
    // had begun.
    EXPECT_TRUE(UIManager::IsTransition());
    EXPECT_EQ(switchesStarted, 1);
    ASSERT_TRUE(FinishSwitch());
    EXPECT_EQ(journal, (std::vector<std::string>{"First close start", "process start load", "First close complete",
                                                 "process load", "Second loaded", "process complete with Second",
                                                 "Second open complete"}));
    EXPECT_EQ(switchesDone, 1);
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "Second");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_EQ(manager->GetCanvas()->WorldCamera(), UIManager::OpenedScene()->Camera());
}

TEST_F(UIManagerTest, AFailedLoadProcessBringsBackTheSceneThatWasLeft) {
    UIManager::OpenScene("Second", std::make_shared<JournalProcess>(false));
    ASSERT_TRUE(FinishSwitch());
    // "Second" is loaded although the process reports failure, then "First" is loaded anew. The
    // process completes with "First", and no "Second open complete" appears.
    EXPECT_EQ(journal, (std::vector<std::string>{"First close start", "process start load", "First close complete",
                                                 "process load", "Second loaded", "First loaded",
                                                 "process complete with First", "First open complete"}));
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "First");
    // Going back still counts as a finished switch and raises SceneSwitched once, unlike a process
    // that throws.
    EXPECT_EQ(switchesDone, 1);
}

TEST_F(UIManagerTest, ASceneThatCanNotLoadCountsAsAFailedSwitch) {
    LogCapture log;
    // No builder is registered under this name. The process itself reports success, so the failure
    // can come only from the scene.
    UIManager::OpenScene("Nowhere", std::make_shared<JournalProcess>(true));
    ASSERT_TRUE(FinishSwitch());
    EXPECT_TRUE(log.Contains("[UIManager] Scene Nowhere could not be loaded"));
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "First");
    EXPECT_EQ(journal.back(), "First open complete");
}

TEST_F(UIManagerTest, ThePlainFlowClosesThePopupsAndNeverCallsCloseComplete) {
    PopupManager::Open<ConfirmPopup>(true);
    app.StepFrames(AnimationFrames);
    UIManager::OpenScene("Second");
    // Read before any frame is stepped, so OpenScene itself has to empty the stack; the closing
    // animation still runs afterwards.
    EXPECT_EQ(PopupManager::TopPopup(), nullptr) << "the stack is emptied before the scene goes";
    ASSERT_TRUE(FinishSwitch());
    EXPECT_EQ(journal, (std::vector<std::string>{"First close start", "Second loaded", "Second open complete"}));
    app.StepFrames(AnimationFrames);
    EXPECT_FALSE(Get<ConfirmPopup>()->GetNode()->ActiveSelf()) << "the popup closed with its animation";
    EXPECT_EQ(switchesDone, 1);
}

TEST_F(UIManagerTest, WithoutAProcessOfItsOwnASwitchUsesTheDefaultOne) {
    UIManager::SetDefaultLoadProcess(std::make_shared<JournalProcess>(true));
    // No process is passed here, so "process start load" in the journal can only come from the
    // default one.
    UIManager::OpenScene("Second");
    ASSERT_TRUE(FinishSwitch());
    EXPECT_EQ(journal.front(), "First close start");
    EXPECT_EQ(journal[1], "process start load");
    EXPECT_EQ(journal.back(), "Second open complete");
}

TEST_F(UIManagerTest, ASwitchWithTwoStackedPopupsClosesTheTopOneAndDropsTheOther) {
    PopupManager::Open<ConfirmPopup>(true);
    // Lets the first popup finish its opening animation before the second is stacked on it.
    app.StepFrames(AnimationFrames);
    PopupManager::Open<NoticePopup>(false);
    app.StepFrames(AnimationFrames);
    UIManager::OpenScene("Second", std::make_shared<JournalProcess>(true));
    ASSERT_TRUE(FinishSwitch());
    app.StepFrames(AnimationFrames);
    EXPECT_TRUE(manager->Stack().empty());
    EXPECT_FALSE(Get<NoticePopup>()->GetNode()->ActiveSelf()) << "the top popup closed";
    EXPECT_TRUE(Get<ConfirmPopup>()->GetNode()->ActiveSelf()) << "the lower one left the stack without closing";
}

TEST_F(UIManagerTest, ABrokenSwitchEndsWithoutSceneSwitchedAndReleasesTheGuard) {
    LogCapture log;
    // The second argument makes StartLoad throw, so the success given by the first is never
    // reached.
    UIManager::OpenScene("Second", std::make_shared<JournalProcess>(true, true));
    ASSERT_TRUE(FinishSwitch());
    EXPECT_EQ(switchesDone, 0);
    EXPECT_TRUE(log.Contains("no indicator"));
    // The error comes before any scene is loaded, so the old one is still open.
    EXPECT_EQ(LabelOf(UIManager::OpenedScene()), "First");
}

// A view manager whose reset never finishes: quitting the game drops the work it waits for.
class AbandonedReset final : public IViewManager {
public:
    bool IsTransition() const override { return false; }
    Task<> Reset() override {
        co_await CancelledTask();
    }
    void OnSceneSwitched(Camera*) override {}

private:
    static Task<> CancelledTask() {
        throw OperationCanceledException("The task was abandoned before it finished.");
        // Never reached, but it makes the function a coroutine. Without it the exception would
        // leave the call directly and no task would carry it.
        co_return;
    }
};

TEST_F(UIManagerTest, AnAbandonedSwitchStopsQuietlyAndReleasesTheGuard) {
    LogCapture log;
    // This local hides the fixture's manager of the same name for the rest of the test.
    AbandonedReset manager;
    UIManager::RegisterViewManager(&manager);
    UIManager::OpenScene("Second");
    ASSERT_TRUE(FinishSwitch());
    EXPECT_EQ(switchesDone, 0);
    EXPECT_TRUE(log.Contains("[UIManager] Switching to scene Second stopped"));
    // Cancellation and failure are told apart in the log: a dropped switch is reported as stopped.
    EXPECT_FALSE(log.Contains("failed"));
    // UIManager was given the address of a local object, so its state is reset while that object
    // is still alive.
    UIManager::ResetState();
}

}  // namespace
}  // namespace orvia::test
