#include "app/AutomationScript.h"

#include "engine/runtime/Application.h"
#include "engine/widgets/Button.h"
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/core/FrameEvents.h"
#include "engine/widgets/Image.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "engine/core/Time.h"
#include "localization/HyperlinkClicker.h"
#include "platform/DebugConsole.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

constexpr const char* ScriptName = "play.script";

AutomationCommand Command(AutomationCommandType type) {
    AutomationCommand command;
    command.type = type;
    command.line = 1;
    return command;
}

// --- Parsing ------------------------------------------------------------------------------

TEST(AutomationScriptParseTest, EachCommandReadsItsArguments) {
    struct Case {
        const char* line;
        AutomationCommand expected;
    };
    auto with = [](AutomationCommandType type, auto fill) {
        AutomationCommand command = Command(type);
        fill(command);
        return command;
    };
    const std::vector<Case> cases = {
        {"wait 1.5", with(AutomationCommandType::Wait, [](auto& c) { c.seconds = 1.5; })},
        {"wait 0", with(AutomationCommandType::Wait, [](auto& c) { c.seconds = 0.0; })},
        {"wait-until Canvas/Popup",
         with(AutomationCommandType::WaitUntil, [](auto& c) {
             c.argument = "Canvas/Popup";
             c.seconds = AutomationScript::DefaultWaitUntilSeconds;
         })},
        {"wait-until Canvas/Popup 2.5",
         with(AutomationCommandType::WaitUntil, [](auto& c) {
             c.argument = "Canvas/Popup";
             c.seconds = 2.5;
         })},
        {"tap 540 960", with(AutomationCommandType::Tap, [](auto& c) { c.point = {540.0f, 960.0f}; })},
        {"  tap\t-10  +20.25  ", with(AutomationCommandType::Tap, [](auto& c) { c.point = {-10.0f, 20.25f}; })},
        {"tap-node Canvas/Menu/Play", with(AutomationCommandType::TapNode, [](auto& c) { c.argument = "Canvas/Menu/Play"; })},
        {R"(tap-node "Canvas/Level 1/\"Go\"")",
         with(AutomationCommandType::TapNode, [](auto& c) { c.argument = R"(Canvas/Level 1/"Go")"; })},
        {"drag 100 1500 100 500 0.75",
         with(AutomationCommandType::Drag, [](auto& c) {
             c.point = {100.0f, 1500.0f};
             c.to = {100.0f, 500.0f};
             c.seconds = 0.75;
         })},
        {"pinch 540 960 200 600 1",
         with(AutomationCommandType::Pinch, [](auto& c) {
             c.point = {540.0f, 960.0f};
             c.fromDistance = 200.0f;
             c.toDistance = 600.0f;
             c.seconds = 1.0;
         })},
        {"key escape", with(AutomationCommandType::Key, [](auto& c) { c.argument = "escape"; c.key = SDLK_ESCAPE; })},
        {"key back", with(AutomationCommandType::Key, [](auto& c) { c.argument = "back"; c.key = SDLK_AC_BACK; })},
        {"key enter", with(AutomationCommandType::Key, [](auto& c) { c.argument = "enter"; c.key = SDLK_RETURN; })},
        {"shot out/main.PNG", with(AutomationCommandType::Shot, [](auto& c) { c.argument = "out/main.PNG"; })},
        {"dump-tree tree.txt # after the tap",
         with(AutomationCommandType::DumpTree, [](auto& c) { c.argument = "tree.txt"; })},
        {"tap-link Canvas/Note terms", with(AutomationCommandType::TapLink, [](auto& c) {
             c.argument = "Canvas/Note";
             c.link = "terms";
         })},
        {"console Language German",
         with(AutomationCommandType::Console, [](auto& c) { c.argument = "Language German"; })},
        {R"(console Say "two words" "a \"quote\"")",
         with(AutomationCommandType::Console, [](auto& c) { c.argument = R"(Say "two words" "a \"quote\"")"; })},
        {"quit", Command(AutomationCommandType::Quit)},
    };
    for (const Case& c : cases) {
        const AutomationParseResult result = AutomationScript::Parse(c.line, ScriptName);
        ASSERT_TRUE(result.IsOk()) << c.line << ": " << result.error;
        ASSERT_EQ(result.commands.size(), 1u) << c.line;
        EXPECT_EQ(result.commands[0], c.expected) << c.line;
    }
}

TEST(AutomationScriptParseTest, BlankLinesAndCommentsAreSkippedAndLinesKeepTheirNumbers) {
    const AutomationParseResult result = AutomationScript::Parse(
        "# open the first level\r\n"
        "\r\n"
        "wait-until Canvas/Play\r\n"
        "   # indented comment\n"
        "\t\n"
        "tap-node Canvas/Play\n"
        "quit",
        ScriptName);
    ASSERT_TRUE(result.IsOk()) << result.error;
    ASSERT_EQ(result.commands.size(), 3u);
    EXPECT_EQ(result.commands[0].type, AutomationCommandType::WaitUntil);
    EXPECT_EQ(result.commands[0].argument, "Canvas/Play") << "no carriage return left on the path";
    EXPECT_EQ(result.commands[0].line, 3);
    EXPECT_EQ(result.commands[1].line, 6);
    EXPECT_EQ(result.commands[2].type, AutomationCommandType::Quit);
    EXPECT_EQ(result.commands[2].line, 7);

    EXPECT_TRUE(AutomationScript::Parse("", ScriptName).IsOk());
    EXPECT_TRUE(AutomationScript::Parse("\n# nothing to do\n", ScriptName).commands.empty());
}

TEST(AutomationScriptParseTest, AMalformedLineIsReportedWithTheFileAndItsLineNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"wait 1\n\ntapp 1 2\n", "play.script:3: unknown command 'tapp'"},
        {"tap 100", "play.script:1: tap takes 2 arguments, not 1: tap X Y"},
        {"tap 1 2 3", "play.script:1: tap takes 2 arguments, not 3: tap X Y"},
        {"quit now", "play.script:1: quit takes no arguments, not 1: quit"},
        {"wait-until", "play.script:1: wait-until takes 1 to 3 arguments, not 0: wait-until NODE-PATH [SECONDS] [interactive]"},
        {"# intro\ntap 100 abc", "play.script:2: tap: Y must be a number, not 'abc'"},
        {"wait 1s", "play.script:1: wait: SECONDS must be a number, not '1s'"},
        {"wait nan", "play.script:1: wait: SECONDS must be a number, not 'nan'"},
        {"wait -1", "play.script:1: wait: SECONDS can't be negative"},
        {"wait-until Canvas/Popup 0", "play.script:1: wait-until: SECONDS must be more than 0"},
        {"drag 1 2 3 4 -0.5", "play.script:1: drag: SECONDS can't be negative"},
        {"drag 1 2 3 4", "play.script:1: drag takes 5 arguments, not 4: drag X1 Y1 X2 Y2 SECONDS"},
        {"pinch 540 960 0 300 1", "play.script:1: pinch: the distances between the fingers must be more than 0"},
        {"key space", "play.script:1: key: unknown key 'space' (known: escape, back, enter)"},
        {"key ESCAPE", "play.script:1: key: unknown key 'ESCAPE' (known: escape, back, enter)"},
        {"shot frame.jpg", "play.script:1: shot saves PNG pictures: name the file *.png, not 'frame.jpg'"},
        {"tap-node \"\"", "play.script:1: tap-node: the node path is empty: tap-node NODE-PATH"},
        {"wait 1\ntap-node \"Canvas/Play", "play.script:2: a quoted argument is not closed"},
        {"tap-node \"Canvas\"/Play", "play.script:1: a quoted argument must be followed by a blank"},
        {"Tap 1 2", "play.script:1: unknown command 'Tap'"},
        {"tap-link Canvas/Note", "play.script:1: tap-link takes 2 arguments, not 1: tap-link NODE-PATH LINK-ID"},
        {"tap-link Canvas/Note \"\"", "play.script:1: tap-link: the link id is empty: tap-link NODE-PATH LINK-ID"},
        {"console", "play.script:1: console takes 1 to 16 arguments, not 0: console COMMAND [ARGUMENTS...]"},
    };
    for (const Case& c : cases) {
        const AutomationParseResult result = AutomationScript::Parse(c.text, ScriptName);
        EXPECT_FALSE(result.IsOk()) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
        EXPECT_TRUE(result.commands.empty()) << "a malformed script gives no commands: " << c.text;
    }
}

TEST(AutomationScriptParseTest, AMissingScriptFileIsNamed) {
    testing::TempFolder folder;
    const std::string missing = (folder / "none.script").string();
    EXPECT_EQ(AutomationScript::ParseFile(missing).error, missing + ": no such script file");

    const std::string path = (folder / "ok.script").string();
    testing::WriteText(path, "wait 1\nbogus\n");
    EXPECT_EQ(AutomationScript::ParseFile(path).error, path + ":2: unknown command 'bogus'");
}

// --- Running ------------------------------------------------------------------------------

// Every touch and key of each frame, as the game's input saw it.
class InputRecorder final : public Component {
public:
    struct Frame {
        std::vector<Touch> touches;
        bool escape = false;
        bool back = false;
        bool enter = false;
    };
    std::vector<Frame> frames;

    void Update() override {
        Frame frame;
        frame.touches.assign(Input::Touches().begin(), Input::Touches().end());
        frame.escape = Input::GetKeyDown(SDLK_ESCAPE);
        frame.back = Input::GetKeyDown(SDLK_AC_BACK);
        frame.enter = Input::GetKeyDown(SDLK_RETURN);
        frames.push_back(std::move(frame));
    }
    std::vector<Frame> WithTouches() const {
        std::vector<Frame> out;
        for (const Frame& frame : frames) {
            if (!frame.touches.empty()) {
                out.push_back(frame);
            }
        }
        return out;
    }
};

// A headless game with a camera and a canvas scaled like the game's own (reference 1080 x 1920,
// the theme's match), for playing scripts against.
class ScriptStage {
public:
    explicit ScriptStage(int width = 540, int height = 960) : app(width, height) {
        Node* camera = app.SceneRoot()->CreateChild("Camera");
        camera->SetSizeDelta({0.0f, 0.0f});
        camera->AddComponent<Camera>();
        canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
        auto* scaler = canvas->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution(Theme::ReferenceResolution);
        scaler->SetMatchWidthOrHeight(Theme::CanvasMatch);
        app.StepFrames(1);
    }

    // A button centred on a point of the reference canvas (pixels, top-left origin) with its
    // click count.
    Button* AddButton(const std::string& name, Vec2 referenceCenter, Vec2 size, int* clicks) {
        Node* node = canvas->CreateChild(name);
        node->SetSizeDelta(size);
        node->SetAnchoredPosition(ToCanvas(referenceCenter));
        node->AddComponent<Image>();
        auto* button = node->AddComponent<Button>();
        button->OnClick.Subscribe([clicks] { ++*clicks; });
        return button;
    }

    // A reference point as the centre-anchored canvas position of a node (y up).
    static Vec2 ToCanvas(Vec2 reference) {
        return {reference.x - Theme::ReferenceResolution.x * 0.5f, Theme::ReferenceResolution.y * 0.5f - reference.y};
    }

    struct Outcome {
        int exitCode = -1;
        std::string failure;
        bool gameQuit = false;
        std::uint64_t frames = 0;  // frames the script ran for
    };

    // Parses and plays the script until it is done (or maxFrames pass), then lets the game
    // quit as the script asked.
    Outcome Play(const std::string& text, int maxFrames = 3000) {
        const AutomationParseResult parsed = AutomationScript::Parse(text, ScriptName);
        EXPECT_TRUE(parsed.IsOk()) << parsed.error;
        AutomationScript script(ScriptName, parsed.commands);
        script.Start();
        const std::uint64_t start = app.App().FrameCount();
        const bool done = app.RunUntil([&] { return script.IsFinished(); }, maxFrames);
        EXPECT_TRUE(done) << "the script did not finish in " << maxFrames << " frames";
        Outcome outcome;
        outcome.frames = app.App().FrameCount() - start;
        app.StepFrames(1);
        outcome.gameQuit = !app.App().IsRunning();
        outcome.exitCode = script.Finish();
        outcome.failure = script.Failure();
        return outcome;
    }

    TestApplication app;
    Node* canvas = nullptr;
};

TEST(AutomationScriptRunTest, TapNodeClicksThatButtonOnlyAndTheScriptEndsTheGame) {
    ScriptStage stage;
    int play = 0;
    int settings = 0;
    stage.AddButton("Play", {540.0f, 1200.0f}, {400.0f, 160.0f}, &play);
    stage.AddButton("Settings", {540.0f, 1500.0f}, {400.0f, 160.0f}, &settings);

    const auto outcome = stage.Play("tap-node Canvas/Play\n");
    EXPECT_EQ(play, 1);
    EXPECT_EQ(settings, 0);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
    EXPECT_TRUE(outcome.gameQuit) << "the end of the file quits";
}

// A full-screen shield over everything, as a popup's opening puts up, for `frames` frames.
class Shield final : public Component {
public:
    int frames = 0;
    Node* node = nullptr;
    void Update() override {
        if (node && --frames < 0) {
            node->SetActive(false);
            node = nullptr;
        }
    }
};

Shield* RaiseShield(ScriptStage& stage, int frames) {
    Node* cover = stage.canvas->CreateChild("Shield");
    cover->StretchToParent();
    cover->AddComponent<Image>()->SetColor({0, 0, 0, 0});
    auto* shield = stage.canvas->AddComponent<Shield>();
    shield->frames = frames;
    shield->node = cover;
    return shield;
}

TEST(AutomationScriptRunTest, ATapNodeThatSomethingElseWouldSwallowFailsAndSaysWhat) {
    ScriptStage stage;
    int play = 0;
    stage.AddButton("Play", {540.0f, 1200.0f}, {400.0f, 160.0f}, &play);
    RaiseShield(stage, 1000);
    stage.app.StepFrames(1);
    const auto outcome = stage.Play("tap-node Canvas/Play\n");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.failure, "play.script:1: tap-node: 'Canvas/Play' would not get the tap: 'Canvas/Shield' is over it");
    EXPECT_EQ(play, 0);
}

TEST(AutomationScriptRunTest, WaitUntilInteractiveWaitsForTheNodeToTakeInput) {
    int play = 0;
    {
        ScriptStage stage;
        stage.AddButton("Play", {540.0f, 1200.0f}, {400.0f, 160.0f}, &play);
        // A label inside the button takes the tap through its button.
        stage.app.Find("Canvas/Play")->CreateChild("Label")->SetSizeDelta({100.0f, 40.0f});
        RaiseShield(stage, 30);
        stage.app.StepFrames(1);
        const auto outcome =
            stage.Play("wait-until Canvas/Play 2 interactive\ntap-node Canvas/Play\ntap-node Canvas/Play/Label\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        EXPECT_EQ(play, 2);
    }
    ScriptStage covered;
    covered.AddButton("Play", {540.0f, 1200.0f}, {400.0f, 160.0f}, &play);
    RaiseShield(covered, 1000);
    covered.app.StepFrames(1);
    const auto timedOut = covered.Play("wait-until Canvas/Play 0.5 interactive\n");
    EXPECT_EQ(timedOut.exitCode, 1);
    EXPECT_EQ(timedOut.failure, "play.script:1: wait-until: 'Canvas/Play' could still not take input after 0.5 s");
}

TEST(AutomationScriptRunTest, ANodePathPicksTheNthOfSameNamedSiblings) {
    std::vector<int> clicks(3, 0);
    {
        ScriptStage stage;
        for (int i = 0; i < 3; ++i) {
            stage.AddButton("Item", {300.0f + 240.0f * i, 1200.0f}, {200.0f, 160.0f}, &clicks[i]);
        }
        const auto outcome = stage.Play("tap-node Canvas/Item[3]\ntap-node Canvas/Item[1]\ntap-node Canvas/Item\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        EXPECT_EQ(clicks, (std::vector<int>{2, 0, 1}));
    }
    ScriptStage again;
    again.AddButton("Item", {540.0f, 1200.0f}, {200.0f, 160.0f}, &clicks[0]);
    const auto missing = again.Play("tap-node Canvas/Item[2]\n");
    EXPECT_EQ(missing.failure, "play.script:1: tap-node: there is no node 'Canvas/Item[2]'");
}

TEST(AutomationScriptRunTest, ATapInReferencePixelsLandsWhereTheCanvasShowsThatPointInAnyWindowShape) {
    // A small button far from the middle: a wrong scale or origin misses it.
    const Vec2 target{180.0f, 330.0f};
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{540, 960}, {720, 1000}, {480, 1040}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        ScriptStage stage(width, height);
        int hits = 0;
        int misses = 0;
        stage.AddButton("Target", target, {90.0f, 90.0f}, &hits);
        stage.AddButton("Neighbour", target + Vec2(0.0f, 150.0f), {90.0f, 90.0f}, &misses);
        const auto outcome = stage.Play("tap 180 330\ntap 200 350\ntap 180 600\nquit\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        EXPECT_EQ(hits, 2) << "both taps within the button's 90 x 90";
        EXPECT_EQ(misses, 0);
    }
}

TEST(AutomationScriptRunTest, ATapIsAPressInOneFrameAndTheReleaseInTheNext) {
    ScriptStage stage;
    auto* recorder = stage.canvas->AddComponent<InputRecorder>();
    const auto outcome = stage.Play("tap 540 960\nwait 0.1\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    const auto frames = recorder->WithTouches();
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[0].touches.size(), 1u);
    EXPECT_EQ(frames[0].touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(frames[0].touches[0].type, TouchType::Direct);
    EXPECT_NEAR(frames[0].touches[0].position.x, 270.0f, 0.01f);
    EXPECT_NEAR(frames[0].touches[0].position.y, 480.0f, 0.01f);
    EXPECT_EQ(frames[1].touches[0].phase, TouchPhase::Ended);
}

TEST(AutomationScriptRunTest, ADragMovesAScrollViewByTheFingersWay) {
    ScriptStage stage;
    Node* viewport = stage.canvas->CreateChild("List");
    viewport->SetSizeDelta({800.0f, 1200.0f});
    viewport->AddComponent<Image>();
    auto* scroll = viewport->AddComponent<ScrollView>();
    Node* content = viewport->CreateChild("Content");
    content->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    content->SetPivot({0.5f, 1.0f});
    content->SetSizeDelta({800.0f, 5000.0f});
    scroll->SetContent(content);
    scroll->SetHorizontal(false);
    scroll->SetMovementType(ScrollMovementType::Unrestricted);
    scroll->SetInertia(false);
    stage.app.StepFrames(1);
    const float start = content->AnchoredPosition().y;

    // Up the screen by 400 reference pixels in half a second: the list follows the finger, less
    // the few pixels before the drag threshold is passed.
    const auto outcome = stage.Play("drag 540 1300 540 900 0.5\nwait 0.2\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    const float moved = content->AnchoredPosition().y - start;
    EXPECT_GT(moved, 370.0f);
    EXPECT_LE(moved, 400.5f);
    EXPECT_FALSE(scroll->IsDragging()) << "the finger was lifted";
}

TEST(AutomationScriptRunTest, ADragMovesEvenlyOverItsSecondsThenLifts) {
    ScriptStage stage;
    auto* recorder = stage.canvas->AddComponent<InputRecorder>();
    const auto outcome = stage.Play("drag 100 1000 700 1000 0.5\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    const auto frames = recorder->WithTouches();
    // Down, 30 frames of movement (half a second at 60 frames a second), up.
    ASSERT_EQ(frames.size(), 32u);
    EXPECT_EQ(frames.front().touches[0].phase, TouchPhase::Began);
    EXPECT_NEAR(frames.front().touches[0].position.x, 50.0f, 0.01f);
    for (std::size_t i = 1; i <= 30; ++i) {
        EXPECT_EQ(frames[i].touches[0].phase, TouchPhase::Moved) << i;
        EXPECT_NEAR(frames[i].touches[0].deltaPosition.x, 10.0f, 0.05f) << "300 pixels in 30 steps, frame " << i;
    }
    EXPECT_EQ(frames.back().touches[0].phase, TouchPhase::Ended);
    EXPECT_NEAR(frames.back().touches[0].position.x, 350.0f, 0.01f);
    EXPECT_NEAR(frames.back().touches[0].position.y, 500.0f, 0.01f);
}

TEST(AutomationScriptRunTest, APinchMovesTwoFingersAboutItsCentre) {
    ScriptStage stage;
    auto* recorder = stage.canvas->AddComponent<InputRecorder>();
    // From 200 to 600 reference pixels apart (100 to 300 screen pixels) in a quarter second.
    const auto outcome = stage.Play("pinch 540 800 200 600 0.25\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    const auto frames = recorder->WithTouches();
    ASSERT_GE(frames.size(), 3u);
    auto distance = [](const InputRecorder::Frame& frame) {
        return std::abs(frame.touches[1].position.x - frame.touches[0].position.x);
    };
    for (const auto& frame : frames) {
        ASSERT_EQ(frame.touches.size(), 2u);
        EXPECT_NEAR((frame.touches[0].position.x + frame.touches[1].position.x) * 0.5f, 270.0f, 0.01f);
        EXPECT_NEAR(frame.touches[0].position.y, 400.0f, 0.01f);
        EXPECT_NEAR(frame.touches[1].position.y, 400.0f, 0.01f);
    }
    EXPECT_EQ(frames.front().touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(frames.front().touches[1].phase, TouchPhase::Began);
    EXPECT_NEAR(distance(frames.front()), 100.0f, 0.01f);
    EXPECT_NEAR(distance(frames.back()), 300.0f, 0.01f);
    EXPECT_EQ(frames.back().touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(frames.back().touches[1].phase, TouchPhase::Ended);
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_GE(distance(frames[i]), distance(frames[i - 1])) << "the fingers only spread, frame " << i;
    }
}

TEST(AutomationScriptRunTest, KeysArePressedForOneFrame) {
    struct Case {
        const char* name;
        bool InputRecorder::Frame::*pressed;
    };
    for (const Case& c : std::vector<Case>{{"escape", &InputRecorder::Frame::escape},
                                           {"back", &InputRecorder::Frame::back},
                                           {"enter", &InputRecorder::Frame::enter}}) {
        SCOPED_TRACE(c.name);
        ScriptStage stage;
        auto* recorder = stage.canvas->AddComponent<InputRecorder>();
        bool backPressed = false;
        ScopedSubscription<> watch(FrameEvents::LateFrame(), [&] { backPressed = backPressed || Input::BackPressed(); });
        const auto outcome = stage.Play(std::string("key ") + c.name + "\nwait 0.1\n");
        ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
        int frames = 0;
        for (const auto& frame : recorder->frames) {
            frames += frame.*c.pressed ? 1 : 0;
        }
        EXPECT_EQ(frames, 1);
        EXPECT_EQ(backPressed, std::string(c.name) != "enter") << "escape and back are the back action";
    }
}

TEST(AutomationScriptRunTest, WaitTakesItsSecondsOfGameTime) {
    // The first command begins at the end of the first frame; one second is 60 frames more.
    for (const char* script : {"wait 1\n", "wait 0\nwait 0.5\nwait 0.5\n"}) {
        ScriptStage stage;
        EXPECT_EQ(stage.Play(script).frames, 61u) << script;
    }
}

// Shows a node a while after the stage starts: activates an existing one, or creates one.
class LateArrival final : public Component {
public:
    double at = 0.0;
    Node* hidden = nullptr;
    std::string create;
    double shownAt = -1.0;

    void Update() override {
        if (shownAt >= 0.0 || Time::GameTime() < at) {
            return;
        }
        shownAt = Time::GameTime();
        if (hidden) {
            hidden->SetActive(true);
        } else {
            GetNode()->CreateChild(create);
        }
    }
};

TEST(AutomationScriptRunTest, WaitUntilGoesOnOnceTheNodeIsThereAndActive) {
    for (const bool created : {false, true}) {
        SCOPED_TRACE(created ? "created later" : "activated later");
        ScriptStage stage;
        auto* arrival = stage.canvas->AddComponent<LateArrival>();
        arrival->at = Time::GameTime() + 1.5;
        if (created) {
            arrival->create = "Popup";
        } else {
            arrival->hidden = stage.canvas->CreateChild("Popup");
            arrival->hidden->SetActive(false);
        }
        const auto outcome = stage.Play("wait-until Canvas/Popup 3\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        ASSERT_GE(arrival->shownAt, 0.0);
        EXPECT_NEAR(Time::GameTime(), arrival->shownAt, 0.02) << "it went on in the frame the node appeared";
    }
}

TEST(AutomationScriptRunTest, WaitUntilFailsWhenTheTimeIsUp) {
    {
        ScriptStage stage;
        const auto missing = stage.Play("wait-until Canvas/Never 0.5\nquit\n");
        EXPECT_EQ(missing.exitCode, 1);
        EXPECT_EQ(missing.failure, "play.script:1: wait-until: no node 'Canvas/Never' appeared within 0.5 s");
        EXPECT_EQ(missing.frames, 31u) << "half a second of frames, and not more";
        EXPECT_TRUE(missing.gameQuit);
    }
    {
        ScriptStage stage;
        stage.canvas->CreateChild("Hidden")->SetActive(false);
        const auto inactive = stage.Play("\nwait-until Canvas/Hidden 0.25\n");
        EXPECT_EQ(inactive.exitCode, 1);
        EXPECT_EQ(inactive.failure, "play.script:2: wait-until: 'Canvas/Hidden' is still inactive after 0.25 s");
    }
}

TEST(AutomationScriptRunTest, DumpTreeWritesOneLineANodeWithItsScreenRectAndText) {
    testing::TempFolder folder;
    ScriptStage stage;
    Node* title = stage.canvas->CreateChild("Title");
    title->SetSizeDelta({400.0f, 100.0f});
    title->SetAnchoredPosition({0.0f, 500.0f});
    title->AddComponent<Text>("Find \"all\"\nthings");
    Node* hidden = stage.canvas->CreateChild("Hidden Panel");
    hidden->SetSizeDelta({200.0f, 200.0f});
    hidden->SetActive(false);
    Node* close = hidden->CreateChild("Close");
    close->SetSizeDelta({100.0f, 50.0f});
    close->SetAnchoredPosition({50.0f, 0.0f});
    close->SetRotation(90.0f);
    Node* overlay = stage.app.PersistentRoot()->CreateChild("Overlay");
    overlay->SetSizeDelta({0.0f, 0.0f});
    stage.app.StepFrames(1);

    const std::string path = (folder / "dumps/tree.txt").string();
    const auto outcome = stage.Play("dump-tree " + path + "\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    // The main-thread queue's own node is no business of this test.
    std::string dump;
    std::istringstream lines(testing::ReadText(path));
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("MainThreadHelper\t")) {
            dump += line + "\n";
        }
    }
    // Canvas units are half a screen pixel in a 540 x 960 window; the rotated button's rect is
    // its bounds.
    EXPECT_EQ(dump,
              "Camera\tactive\t(270, 480, 0, 0)\n"
              "Canvas\tactive\t(0, 0, 540, 960)\n"
              "Canvas/Title\tactive\t(170, 205, 200, 50)\t\"Find \\\"all\\\"\\nthings\"\n"
              "Canvas/Hidden Panel\tinactive\t(220, 430, 100, 100)\n"
              "Canvas/Hidden Panel/Close\tinactive\t(282.5, 455, 25, 50)\n"
              "Overlay\tactive\t(270, 480, 0, 0)\n");
}

TEST(AutomationScriptRunTest, DumpTreeLeavesTheIdlePoolOutUnlessAskedAndNumbersRepeatedNames) {
    testing::TempFolder folder;
    ScriptStage stage;
    Pool::Reset();
    Pool::Init();
    Node* pool = Pool::Root();
    ASSERT_NE(pool, nullptr);
    pool->CreateChild("Idle Icon")->SetActive(false);
    stage.canvas->CreateChild("Item");
    stage.canvas->CreateChild("Item");
    stage.app.StepFrames(1);
    const std::string some = (folder / "some.txt").string();
    const std::string all = (folder / "all.txt").string();
    const auto outcome = stage.Play("dump-tree " + some + "\ndump-tree " + all + " all\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;
    const std::string shortDump = testing::ReadText(some);
    const std::string fullDump = testing::ReadText(all);
    EXPECT_EQ(shortDump.find("Idle Icon"), std::string::npos) << shortDump;
    EXPECT_NE(fullDump.find("Idle Icon\tinactive"), std::string::npos) << fullDump;
    // Paths in the dump work as they stand in a script.
    EXPECT_NE(shortDump.find("Canvas/Item[1]\tactive"), std::string::npos) << shortDump;
    EXPECT_NE(shortDump.find("Canvas/Item[2]\tactive"), std::string::npos) << shortDump;
    Pool::Reset();
}

TEST(AutomationScriptRunTest, ShotSavesTheFrameAsPng) {
    testing::TempFolder folder;
    ScriptStage stage;
    Node* patch = stage.canvas->CreateChild("Patch");
    patch->SetSizeDelta({200.0f, 200.0f});
    patch->SetAnchoredPosition(ScriptStage::ToCanvas({200.0f, 200.0f}));
    patch->AddComponent<Image>()->SetColor(Color::Rgb(230, 20, 20));
    const std::string path = (folder / "shots/first.png").string();
    const auto outcome = stage.Play("shot " + path + "\n");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.failure;

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(rgba->w, 540);
    EXPECT_EQ(rgba->h, 960);
    auto pixel = [&](int x, int y) {
        const auto* p = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixel(100, 100), (std::vector<int>{230, 20, 20})) << "the patch, at reference (200, 200)";
    EXPECT_NE(pixel(300, 600), (std::vector<int>{230, 20, 20}));
    SDL_FreeSurface(rgba);
}

TEST(AutomationScriptRunTest, ACommandThatCannotBeCarriedOutEndsTheRunWithItsLine) {
    testing::TempFolder folder;
    testing::WriteText(folder / "file", "not a folder");
    const std::string blocked = (folder / "file/shot.png").string();
    const std::string after = (folder / "after.txt").string();
    struct Case {
        std::string script;
        std::string failure;
    };
    const std::vector<Case> cases = {
        {"wait 0.1\ntap-node Canvas/Missing\n", "play.script:2: tap-node: there is no node 'Canvas/Missing'"},
        {"tap-node Canvas/Off\n", "play.script:1: tap-node: 'Canvas/Off' is inactive"},
        {"tap-node Canvas/Off/Child\n", "play.script:1: tap-node: 'Canvas/Off/Child' is inactive"},
        {"tap 2200 100\n", "play.script:1: tap: the point at screen pixel (1100, 50) is off the 540x960 screen"},
        {"drag 540 960 540 -100 0.2\n",
         "play.script:1: drag: the point at screen pixel (270, -50) is off the 540x960 screen"},
        {"pinch 540 960 200 1200 0.2\n",
         "play.script:1: pinch: the point at screen pixel (-30, 480) is off the 540x960 screen"},
        {"shot " + blocked + "\n", "play.script:1: shot: can't save the screenshot '" + blocked + "' (see the log)"},
        {"dump-tree " + folder.Path().string() + "\n",
         "play.script:1: dump-tree: can't write '" + folder.Path().string() + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ScriptStage stage;
        stage.canvas->CreateChild("Off")->SetActive(false);
        stage.canvas->Find("Off")->CreateChild("Child");
        const auto outcome = stage.Play(c.script + "dump-tree " + after + "\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.failure, c.failure);
        EXPECT_TRUE(outcome.gameQuit);
        EXPECT_FALSE(std::filesystem::exists(after)) << "nothing after the failure runs";
    }
}

TEST(AutomationScriptRunTest, TapLinkTapsThatLinkOfATextAndAMissingLinkFailsTheRun) {
    {
        ScriptStage stage;
        Node* note = stage.canvas->CreateChild("Note");
        note->SetSizeDelta({1000.0f, 200.0f});
        auto* text = note->AddComponent<Text>("Read the <link=terms>terms</link> and the <link=privacy>policy</link>.");
        text->SetRichText(true);
        text->SetFontSize(60.0f);
        auto* clicker = note->AddComponent<Localization::HyperlinkClicker>();
        std::vector<std::string> heard;
        clicker->HyperlinkClick.Subscribe([&heard](const std::string& id) { heard.push_back(id); });
        const auto outcome = stage.Play("tap-link Canvas/Note privacy\ntap-link Canvas/Note terms\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        EXPECT_EQ(heard, (std::vector<std::string>{"privacy", "terms"}));
    }
    ScriptStage again;
    again.canvas->CreateChild("Plain")->AddComponent<Text>("No links here");
    const auto missing = again.Play("tap-link Canvas/Plain terms\n");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.failure, "play.script:1: tap-link: 'Canvas/Plain' shows no link 'terms'");
}

TEST(AutomationScriptRunTest, ConsoleRunsADebugCommandAndAnUnknownOneFailsTheRun) {
    std::vector<std::string> heard;
    DebugConsole::RegisterCommand("ScriptEcho", "test command",
                                  [&heard](std::string word) { heard.push_back(word); });
    {
        ScriptStage stage;
        const auto outcome = stage.Play("console ScriptEcho \"two words\"\nconsole ScriptEcho once\n");
        EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
        EXPECT_EQ(heard, (std::vector<std::string>{"two words", "once"}));
    }
    {
        ScriptStage stage;
        const auto outcome = stage.Play("console NoSuchCommand 1\n");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_TRUE(outcome.failure.starts_with("play.script:1: console: 'NoSuchCommand 1' did not run"))
            << outcome.failure;
    }
    DebugConsole::UnregisterCommand("ScriptEcho");
}

TEST(AutomationScriptRunTest, QuitEndsTheRunAndTheLinesAfterItDoNotRun) {
    testing::TempFolder folder;
    ScriptStage stage;
    const std::string after = (folder / "after.txt").string();
    const auto outcome = stage.Play("quit\ndump-tree " + after + "\n");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.failure;
    EXPECT_TRUE(outcome.gameQuit);
    EXPECT_EQ(outcome.frames, 1u);
    EXPECT_FALSE(std::filesystem::exists(after));
}

TEST(AutomationScriptRunTest, AGameThatQuitsInTheMiddleOfTheScriptFailsIt) {
    ScriptStage stage;
    const auto parsed = AutomationScript::Parse("wait 0.5\n\nwait 5\nquit\n", ScriptName);
    ASSERT_TRUE(parsed.IsOk());
    AutomationScript script(ScriptName, parsed.commands);
    script.Start();
    stage.app.StepFrames(60);
    EXPECT_FALSE(script.IsFinished());
    stage.app.App().RequestQuit();
    stage.app.StepFrames(1);
    ASSERT_FALSE(stage.app.App().IsRunning());
    EXPECT_EQ(script.Finish(), 1);
    EXPECT_EQ(script.Failure(), "play.script:3: the game quit before wait was done");
}

// --- The stepped clock of a scripted run ----------------------------------------------------

TEST(AutomationScriptClockTest, AScriptedRunStepsGameTimeByExactlyItsDeltaAndKeepsTodaysDate) {
    TestApplication::ResetEngineState();
    const RealClock realClock;
    {
        ApplicationOptions options;
        options.headless = true;
        options.fixedDelta = AutomationScript::FrameDelta;
        // Paced runs wait for real time, which a test must not.
        options.paceToRealTime = false;
        Application app(options);
        ASSERT_TRUE(app.IsInitialized());
        const auto steadyStart = app.Clock().SteadyNow();
        for (int i = 0; i < 120; ++i) {
            ASSERT_TRUE(app.Step());
        }
        EXPECT_EQ(app.Clock().SteadyNow() - steadyStart, AutomationScript::FrameDelta * 120);
        EXPECT_FLOAT_EQ(Time::DeltaTime(), 1.0f / 60.0f);
        EXPECT_NEAR(Time::GameTime(), 2.0, 1e-4);
        const auto offDate = app.Clock().WallNow() - realClock.WallNow();
        EXPECT_LT(std::chrono::abs(offDate), std::chrono::hours(1)) << "dates the game keeps are today's";
    }
    TestApplication::ResetEngineState();
}

}  // namespace
}  // namespace orvia
