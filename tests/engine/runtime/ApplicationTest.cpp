#include "engine/runtime/Application.h"
#include "engine/core/FrameEvents.h"
#include "engine/render/Graphic.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "support/TestApplication.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

// Writes every hook it sees into a journal shared with the frame events.
class HookRecorder : public Graphic {
public:
    explicit HookRecorder(std::vector<std::string>* journal) : _journal(journal) {}
    void Update() override { _journal->push_back("Update"); }
    void LateUpdate() override { _journal->push_back("LateUpdate"); }
    void Draw(RenderContext&) override { _journal->push_back("Draw"); }
    void OnRectTransformDimensionsChange() override { _journal->push_back("Layout"); }
    void OnDestroy() override { _journal->push_back("Destroyed"); }
    void OnApplicationFocus(bool hasFocus) override { _journal->push_back(hasFocus ? "Focus" : "FocusLost"); }
    void OnApplicationPause(bool paused) override { _journal->push_back(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { _journal->push_back("Quit"); }

private:
    std::vector<std::string>* _journal;
};

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushEvent(Uint32 type) {
    SDL_Event event{};
    event.type = type;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        subscriptions.emplace_back(FrameEvents::Input(), [this] { journal.push_back("Input"); });
        subscriptions.emplace_back(FrameEvents::EarlyUpdate(), [this] { journal.push_back("EarlyUpdate"); });
        subscriptions.emplace_back(FrameEvents::PostUpdate(), [this] { journal.push_back("PostUpdate"); });
        subscriptions.emplace_back(FrameEvents::LateFrame(), [this] { journal.push_back("LateFrame"); });
        subscriptions.emplace_back(FrameEvents::OnGui(), [this] { journal.push_back("OnGui"); });
        subscriptions.emplace_back(FrameEvents::EndOfFrame(), [this] { journal.push_back("EndOfFrame"); });
    }

    // Declared before the application so that the scene, freed by the application, can still
    // write into it.
    std::vector<std::string> journal;
    TestApplication app;
    std::vector<ScopedSubscription<>> subscriptions;
};

TEST_F(ApplicationTest, FrameRunsItsHooksInLoopOrder) {
    ScopedSubscription<const SDL_Event&> sdl(Application::SdlEvent(), [this](const SDL_Event& event) {
        if (event.type == SDL_USEREVENT) {
            // The frame's clock has already ticked when its events arrive.
            journal.push_back("SdlEvent@" + std::to_string(Time::FrameCount()));
        }
    });
    Node* node = app.SceneRoot()->CreateChild("Recorder");
    node->AddComponent<HookRecorder>(&journal);
    app.StepFrames(1);
    journal.clear();

    // A size change, an SDL event and a destruction during the frame show where layout, event
    // delivery and freeing happen.
    node->SetSizeDelta({10.0f, 20.0f});
    PushEvent(SDL_USEREVENT);
    subscriptions.emplace_back(FrameEvents::PostUpdate(), [node] { Node::Destroy(node); });
    app.StepFrames(1);

    const std::vector<std::string> expected = {
        "SdlEvent@2", "Input",  "EarlyUpdate", "Update", "PostUpdate", "LateUpdate", "LateFrame",
        "Layout",     "Draw",   "OnGui",       "EndOfFrame", "Destroyed",
    };
    EXPECT_EQ(journal, expected);
}

TEST_F(ApplicationTest, SceneLoadedAsynchronouslyIsBuiltAtTheStartOfTheFrameAfterTheRequest) {
    SceneManager::Register("Next", [this](Node& root) {
        journal.push_back("Built");
        root.CreateChild("Recorder")->AddComponent<HookRecorder>(&journal);
    });
    // Where the load is asked for, and how many frames later the scene is there: a frame's own
    // updates (a coroutine going on after a fade) and the time between frames are followed by
    // the switch at the next frame's start; a request before the frame's advance (an input
    // handler) waits for the frame after.
    enum class Asked { BetweenFrames, DuringInput, DuringUpdate };
    const struct {
        Asked asked;
        int framesBefore;
    } cases[] = {{Asked::BetweenFrames, 0}, {Asked::DuringInput, 1}, {Asked::DuringUpdate, 1}};
    for (const auto& entry : cases) {
        SCOPED_TRACE(static_cast<int>(entry.asked));
        ASSERT_TRUE(SceneManager::LoadScene("Next"));
        app.StepFrames(1);
        journal.clear();
        Event<>& hook = entry.asked == Asked::DuringInput ? FrameEvents::Input() : FrameEvents::PostUpdate();
        bool isAsked = false;
        ScopedSubscription<> asking(hook, [&isAsked] {
            if (!isAsked) {
                isAsked = true;
                SceneManager::LoadSceneAsync("Next");
            }
        });
        if (entry.asked == Asked::BetweenFrames) {
            isAsked = true;
            SceneManager::LoadSceneAsync("Next");
        }
        app.StepFrames(entry.framesBefore);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "Built"), 0);
        journal.clear();
        app.StepFrames(1);
        // The scene before goes as the new one comes.
        std::erase(journal, "Destroyed");
        ASSERT_GE(journal.size(), 4u);
        const std::vector<std::string> frame(journal.begin(), journal.begin() + 4);
        EXPECT_EQ(frame, (std::vector<std::string>{"Input", "Built", "EarlyUpdate", "Update"}));
    }
}

TEST_F(ApplicationTest, FocusPauseAndQuitReachComponentsOfBothRoots) {
    app.SceneRoot()->CreateChild("InScene")->AddComponent<HookRecorder>(&journal);
    Node* kept = app.SceneRoot()->CreateChild("Kept");
    kept->AddComponent<HookRecorder>(&journal);
    Node::DontDestroyOnLoad(kept);
    app.StepFrames(1);

    auto notifications = [this] {
        std::vector<std::string> seen;
        for (const auto& entry : journal) {
            if (entry == "Focus" || entry == "FocusLost" || entry == "Pause" || entry == "Resume" || entry == "Quit") {
                seen.push_back(entry);
            }
        }
        journal.clear();
        return seen;
    };
    notifications();

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"FocusLost", "FocusLost"}));
    EXPECT_FALSE(app.App().HasFocus());

    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);  // a repeat changes nothing
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Focus", "Focus"}));

    PushEvent(SDL_APP_WILLENTERBACKGROUND);
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Pause", "Pause"}));
    EXPECT_TRUE(app.App().IsPaused());
    PushEvent(SDL_APP_DIDENTERFOREGROUND);
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Resume", "Resume"}));

    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Pause", "Pause"}));
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    app.StepFrames(1);
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Resume", "Resume"}));

    PushEvent(SDL_QUIT);
    EXPECT_FALSE(app.App().Step());
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Quit", "Quit"}));
    EXPECT_FALSE(app.App().IsRunning());
    // Nothing runs after the quit.
    app.StepFrames(3);
    EXPECT_TRUE(journal.empty());
}

TEST_F(ApplicationTest, PauseStopsGameTimeButNotRealTime) {
    app.StepFrames(6);
    EXPECT_NEAR(Time::GameTime(), 6.0 / 60.0, 1e-6);

    // A frame's time is taken when it starts, before its events: the frame that receives the
    // pause still counts, the frames after it do not.
    PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    app.StepFrames(1);
    const double paused = Time::GameTime();
    EXPECT_NEAR(paused, 7.0 / 60.0, 1e-6);
    app.StepFrames(30);
    EXPECT_DOUBLE_EQ(Time::GameTime(), paused);
    EXPECT_EQ(Time::DeltaTime(), 0.0f);
    EXPECT_NEAR(Time::RealTime(), 37.0 / 60.0, 1e-6);

    // Likewise the frame that receives the resume began paused; the next one moves again, by
    // one frame and not by the time spent paused.
    PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    app.StepFrames(2);
    EXPECT_NEAR(Time::DeltaTime(), 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(Time::GameTime(), paused + 1.0 / 60.0, 1e-6);
}

TEST_F(ApplicationTest, RequestQuitAndFrameLimitEndTheLoop) {
    app.App().SetFrameLimit(5);
    int frames = 0;
    while (app.App().Step()) {
        ++frames;
    }
    EXPECT_EQ(frames, 5);
    EXPECT_EQ(app.App().FrameCount(), 5u);
}

// The loop waits for each frame's time, except after a frame that asked for a scene: the frame
// that builds it starts at once, and the one after it waits again. The idle wait is a hook that
// notes the frame it follows and returns at once, so nothing here sleeps.
TEST(ApplicationPacingTest, TheFrameThatBuildsAnAskedForSceneStartsWithoutWaiting) {
    const struct {
        const char* name;
        std::chrono::nanoseconds fixedDelta;
    } clocks[] = {{"real clock", std::chrono::nanoseconds{0}}, {"stepped clock", TestApplication::FrameDelta}};
    for (const auto& clock : clocks) {
        SCOPED_TRACE(clock.name);
        TestApplication::ResetEngineState();
        {
            ApplicationOptions options;
            options.headless = true;
            options.fixedDelta = clock.fixedDelta;
            Application app(options);
            ASSERT_TRUE(app.IsInitialized());
            std::vector<std::uint64_t> waitedAfter;
            app.SetIdleWait([&waitedAfter](std::chrono::nanoseconds) { waitedAfter.push_back(Time::FrameCount()); });
            std::uint64_t builtIn = 0;
            SceneManager::Register("Next", [&builtIn](Node&) { builtIn = Time::FrameCount(); });
            ScopedSubscription<> asking(FrameEvents::PostUpdate(), [] {
                if (Time::FrameCount() == 5) {
                    SceneManager::LoadSceneAsync("Next");
                }
            });
            for (int i = 0; i < 8; ++i) {
                ASSERT_TRUE(app.Step());
            }
            EXPECT_EQ(builtIn, 6u);
            // The first frame only starts the rhythm.
            EXPECT_EQ(waitedAfter, (std::vector<std::uint64_t>{2, 3, 4, 6, 7, 8}));
        }
        TestApplication::ResetEngineState();
    }
}

TEST(ApplicationOptionsTest, HeadlessScreenTakesTheSurfaceSizeAndSafeAreaInsets) {
    ApplicationOptions options;
    options.windowWidth = 300;
    options.windowHeight = 600;
    options.safeAreaInsets = SafeAreaInsets{10, 40, 20, 30};
    TestApplication app(options);
    EXPECT_EQ(Screen::Width(), 300);
    EXPECT_EQ(Screen::Height(), 600);
    // Bottom-left origin: the bottom inset is the y of the safe area.
    EXPECT_EQ(Screen::SafeArea(), (Rect{10.0f, 30.0f, 270.0f, 530.0f}));
    EXPECT_TRUE(app.App().IsHeadless());
    ASSERT_NE(app.App().OffscreenSurface(), nullptr);
    EXPECT_EQ(app.App().OffscreenSurface()->w, 300);
}

TEST(TestApplicationTest, FindsNodesByPathInBothRootsAndRunsUntilAConditionHolds) {
    TestApplication app;
    Node* close = app.SceneRoot()->CreateChild("Popup")->CreateChild("Buttons")->CreateChild("Close");
    Node* helper = app.SceneRoot()->CreateChild("Helper");
    Node::DontDestroyOnLoad(helper);
    EXPECT_EQ(app.Find("Popup/Buttons/Close"), close);
    EXPECT_EQ(app.Find("Helper"), helper);
    EXPECT_EQ(app.Find("Popup/Missing"), nullptr);
    EXPECT_EQ(app.Find(""), nullptr);

    EXPECT_TRUE(app.RunUntil([] { return Time::GameTime() >= 0.5; }, 60));
    EXPECT_EQ(Time::FrameCount(), 30u);
    EXPECT_FALSE(app.RunUntil([] { return false; }, 10));
    EXPECT_EQ(Time::FrameCount(), 40u);
}

TEST(TestApplicationTest, ComparePngAllowsTheToleranceAndNoMore) {
    auto capture = [](int size, const char* name) {
        TestApplication app(size, size);
        app.StepFrames(1);
        const std::string path = TestApplication::OutputPath(name);
        EXPECT_TRUE(app.CaptureFrame(path));
        return path;
    };
    const std::string base = capture(40, "compare_base.png");
    const std::string smaller = capture(20, "compare_small.png");
    EXPECT_TRUE(TestApplication::ComparePng(base, base).matches);

    // Eight pixels of 1600 changed strongly: 0.5 %.
    SDL_Surface* changed = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(changed, nullptr, SDL_MapRGBA(changed->format, 0, 0, 0, 255));
    const SDL_Rect spot{0, 0, 8, 1};
    SDL_FillRect(changed, &spot, SDL_MapRGBA(changed->format, 255, 255, 255, 255));
    const std::string other = TestApplication::OutputPath("compare_changed.png");
    ASSERT_EQ(IMG_SavePNG(changed, other.c_str()), 0);
    SDL_FreeSurface(changed);
    const auto strict = TestApplication::ComparePng(other, base, {16, 0.001});
    EXPECT_FALSE(strict.matches);
    EXPECT_EQ(strict.maxDifference, 255);
    EXPECT_NE(strict.message.find("8 pixels"), std::string::npos) << strict.message;
    EXPECT_TRUE(TestApplication::ComparePng(other, base, {16, 0.01}).matches);

    EXPECT_FALSE(TestApplication::ComparePng(smaller, base).matches);
    EXPECT_FALSE(TestApplication::ComparePng(base, "/nonexistent.png").matches);
}

}  // namespace
}  // namespace orvia
