/*
 * Tests the debug console from both sides: what it shows and runs, and what the game's Input still
 * receives while it is there. Synthetic SDL events are sent, a frame is stepped, and then the
 * console's state, the touches and keys, or the pixels on screen are read. The console is static
 * and shared by the whole process, so the fixture turns it on before each test and resets it
 * afterwards. The last test works without the fixture because it needs two applications, one after
 * the other, under a single enabled console.
 */
#include "platform/DebugConsole.h"

#include "engine/runtime/Application.h"
#include "engine/core/FrameEvents.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"

#include "support/LogCapture.h"
#include "support/TestApplication.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace orvia {
namespace {

// Drives the console the way the frame loop does: events go to Application::SdlEvent, where both
// the game's Input and the console listen, and every check reads the game's snapshot of the frame
// that followed.
class DebugConsoleTest : public ::testing::Test {
protected:
    // The member app is built before this body and destroyed after the destructor's, so the
    // console is turned on and reset while an application exists.
    DebugConsoleTest() { DebugConsole::SetEnabled(true); }
    ~DebugConsoleTest() override { DebugConsole::Reset(); }

    static void Send(const SDL_Event& event) { Application::SdlEvent().Invoke(event); }

    static SDL_Event KeyEvent(Uint32 type, SDL_Keycode key) {
        SDL_Event event{};
        event.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        return event;
    }

    static SDL_Event MouseButton(Uint32 type, Vec2 point) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // SDL gives mouse positions in whole pixels, so fractions are cut off here; fingers below
        // use another scale.
        event.button.x = static_cast<Sint32>(point.x);
        event.button.y = static_cast<Sint32>(point.y);
        return event;
    }

    static SDL_Event MouseMotion(Vec2 point) {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = static_cast<Sint32>(point.x);
        event.motion.y = static_cast<Sint32>(point.y);
        return event;
    }

    static SDL_Event Finger(Uint32 type, SDL_FingerID finger, Vec2 point) {
        SDL_Event event{};
        event.type = type;
        // One fixed touch device for all fingers, which leaves the finger id to tell them apart.
        event.tfinger.touchId = 7;
        event.tfinger.fingerId = finger;
        // SDL reports fingers as fractions of the window, not pixels: on a screen 540 wide, x =
        // 270 becomes 0.5.
        event.tfinger.x = point.x / static_cast<float>(Screen::Width());
        event.tfinger.y = point.y / static_cast<float>(Screen::Height());
        return event;
    }

    // A key pressed in one frame and released in the next.
    void Press(SDL_Keycode key) {
        Send(KeyEvent(SDL_KEYDOWN, key));
        app.StepFrames(1);
        Send(KeyEvent(SDL_KEYUP, key));
        app.StepFrames(1);
    }

    void Type(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // The event starts zeroed and the last byte is never written, so the text stays
        // terminated; anything longer than the buffer is cut.
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        Send(event);
        app.StepFrames(1);
    }

    // Shows the console and waits for its command line to take the keyboard.
    void Open() {
        Press(DebugConsole::ToggleKey);
        ASSERT_TRUE(DebugConsole::IsVisible());
        app.StepFrames(2);
    }

    // Matches whole lines, so the expected text has to include prefixes such as [Console].
    static bool HasLine(const std::string& text) {
        const std::vector<std::string> lines = DebugConsole::LogLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    test::TestApplication app;
};

TEST_F(DebugConsoleTest, TheToggleKeysShowAndHideTheConsoleAndNeverReachTheGame) {
    // Each key goes through two presses, one to show and one to hide. The first is spelled out
    // instead of using Press because GetKeyDown has to be checked in the very frame of the press.
    for (SDL_Keycode key : {DebugConsole::ToggleKey, DebugConsole::AlternateToggleKey}) {
        Send(KeyEvent(SDL_KEYDOWN, key));
        app.StepFrames(1);
        EXPECT_TRUE(DebugConsole::IsVisible());
        EXPECT_FALSE(Input::GetKeyDown(key));
        Send(KeyEvent(SDL_KEYUP, key));
        app.StepFrames(1);
        Press(key);
        EXPECT_FALSE(DebugConsole::IsVisible());
        EXPECT_FALSE(Input::GetKey(key));
    }
}

TEST_F(DebugConsoleTest, ItSpansTheTopOfTheScreenAndIsDrawnOverTheGame) {
    app.StepFrames(1);
    // The game's own colour at a point the title bar will cover, taken first as the reference for
    // the open and the closed state.
    const SDL_Color before = app.PixelAt(100, 4);
    Open();
    const Rect rect = DebugConsole::WindowRect();
    EXPECT_EQ(rect.x, 0.0f);
    EXPECT_EQ(rect.y, 0.0f);
    EXPECT_EQ(rect.width, 540.0f);
    EXPECT_EQ(rect.height, std::floor(960.0f * DebugConsole::HeightFraction));
    // The title bar of the focused window is a clear blue.
    const SDL_Color title = app.PixelAt(100, 4);
    // Asks for a clear lead of blue over red instead of an exact colour, so small changes of theme
    // or blending do not matter.
    EXPECT_GT(title.b, title.r + 40) << int(title.r) << "," << int(title.g) << "," << int(title.b);
    EXPECT_FALSE(title.r == before.r && title.g == before.g && title.b == before.b);

    Press(DebugConsole::ToggleKey);
    const SDL_Color after = app.PixelAt(100, 4);
    EXPECT_EQ(after.b, before.b);
    // A hidden console reports an empty rectangle, not its last one.
    EXPECT_EQ(DebugConsole::WindowRect(), Rect{});
}

TEST_F(DebugConsoleTest, WhileItHasTheKeyboardKeysAndEscapeStayWithTheConsole) {
    Open();
    ASSERT_TRUE(DebugConsole::HasKeyboard());
    Send(KeyEvent(SDL_KEYDOWN, SDLK_a));
    app.StepFrames(1);
    EXPECT_FALSE(Input::GetKeyDown(SDLK_a));
    EXPECT_FALSE(Input::GetKey(SDLK_a));
    Send(KeyEvent(SDL_KEYUP, SDLK_a));
    app.StepFrames(1);

    // Escape hides the console instead of reaching the game's back action.
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    app.StepFrames(1);
    EXPECT_FALSE(Input::BackPressed());
    // Hiding is given one more frame, whereas the game must not have seen the back action even in
    // the frame of the press.
    app.StepFrames(1);
    EXPECT_FALSE(DebugConsole::IsVisible());
    Send(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    app.StepFrames(1);
    // The release comes after the console has hidden, and must not leave the key held in the game.
    EXPECT_FALSE(Input::GetKey(SDLK_ESCAPE));

    // Hidden, the game has the keyboard again.
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    app.StepFrames(1);
    EXPECT_TRUE(Input::BackPressed());
}

TEST_F(DebugConsoleTest, AKeyHeldBeforeTheConsoleOpenedIsReleasedInTheGame) {
    Send(KeyEvent(SDL_KEYDOWN, SDLK_w));
    app.StepFrames(1);
    ASSERT_TRUE(Input::GetKey(SDLK_w));
    Open();
    // The game saw this key go down, so it must also see it come up although the console now has
    // the keyboard; otherwise the key would stay held.
    Send(KeyEvent(SDL_KEYUP, SDLK_w));
    app.StepFrames(1);
    EXPECT_FALSE(Input::GetKey(SDLK_w));
}

TEST_F(DebugConsoleTest, PressesOnTheWindowAreTheConsolesAndPressesElsewhereTheGames) {
    Open();
    // The two points rely on the 540 by 960 screen: y = 100 lies within the console's share of the
    // height and y = 800 below it.
    const Vec2 onConsole(270.0f, 100.0f);
    const Vec2 onGame(270.0f, 800.0f);

    // The mouse on the console: no touch at all, not even when its drag ends over the game.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, onConsole));
    app.StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);
    // Ownership is settled at the press, so moving over the game does not turn this drag into a
    // touch.
    Send(MouseMotion(onGame));
    app.StepFrames(1);
    Send(MouseButton(SDL_MOUSEBUTTONUP, onGame));
    app.StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);

    // The mouse on the game: a touch, which may move over the console and ends normally there.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, onGame));
    app.StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Send(MouseMotion(onConsole));
    app.StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    Send(MouseButton(SDL_MOUSEBUTTONUP, onConsole));
    app.StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is still listed for the frame in which it ended and is gone in the next.
    app.StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 0);

    // Fingers likewise: the one on the console is not the game's, the other one is.
    Send(Finger(SDL_FINGERDOWN, 1, onConsole));
    Send(Finger(SDL_FINGERDOWN, 2, onGame));
    app.StepFrames(1);
    // Two fingers went down in the same frame, but the game counts one, and its index 0 is finger
    // 2: the console's finger leaves no gap in the list.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, onGame);
    // Finger 1 moves to the game and lifts there in the same frame as finger 2. Only one ended
    // touch may appear, the one the game owned.
    Send(Finger(SDL_FINGERMOTION, 1, onGame));
    Send(Finger(SDL_FINGERUP, 1, onGame));
    Send(Finger(SDL_FINGERUP, 2, onGame));
    app.StepFrames(1);
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(DebugConsoleTest, ATapOnTheGameGivesTheKeyboardBackToTheGame) {
    Open();
    ASSERT_TRUE(DebugConsole::HasKeyboard());
    // Pressing below the window takes the keyboard from the console without hiding it, which is
    // why the Escape that follows reaches the game and leaves the console visible.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, {270.0f, 800.0f}));
    app.StepFrames(1);
    Send(MouseButton(SDL_MOUSEBUTTONUP, {270.0f, 800.0f}));
    app.StepFrames(1);
    EXPECT_TRUE(DebugConsole::IsVisible());
    EXPECT_FALSE(DebugConsole::HasKeyboard());
    Send(KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE));
    app.StepFrames(1);
    EXPECT_TRUE(Input::BackPressed());
    EXPECT_TRUE(DebugConsole::IsVisible());

    // A tap on the console takes it back.
    Send(KeyEvent(SDL_KEYUP, SDLK_ESCAPE));
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, {270.0f, 300.0f}));
    app.StepFrames(1);
    Send(MouseButton(SDL_MOUSEBUTTONUP, {270.0f, 300.0f}));
    app.StepFrames(1);
    EXPECT_TRUE(DebugConsole::HasKeyboard());
}

TEST_F(DebugConsoleTest, OverlaysDrawIntoItsFrameWhicheverOrderTheySubscribedIn) {
    // One overlay subscribed before the console turned on, one after.
    DebugConsole::SetEnabled(false);
    // The overlays keep references to these counters, so they are declared before the
    // subscriptions and outlive them.
    int drawnBefore = 0;
    int drawnAfter = 0;
    const auto overlay = [](const char* name, int& drawn) {
        return [name, &drawn] {
            // ImGui windows may only be begun between the start and the end of a frame. The flag
            // comes from ImGui's internal header; an overlay called outside that span draws
            // nothing and does not count.
            if (ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope) {
                ImGui::Begin(name);
                ImGui::TextUnformatted("entry");
                ImGui::End();
                ++drawn;
            }
        };
    };
    ScopedSubscription<> before(FrameEvents::OnGui(), overlay("Before", drawnBefore));
    DebugConsole::SetEnabled(true);
    ScopedSubscription<> after(FrameEvents::OnGui(), overlay("After", drawnAfter));
    app.StepFrames(3);
    // Three frames, three draws each: the GUI frame was open for both overlays every time,
    // although the console itself was never shown in this test.
    EXPECT_EQ(drawnBefore, 3);
    EXPECT_EQ(drawnAfter, 3);
    EXPECT_NE(ImGui::FindWindowByName("Before"), nullptr);
    EXPECT_NE(ImGui::FindWindowByName("After"), nullptr);
}

TEST_F(DebugConsoleTest, APressTheConsoleTookEndsWithItEvenAfterItHid) {
    Open();
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, {270.0f, 100.0f}));
    app.StepFrames(1);
    // Hides the console in the middle of a press, with the button still down. The motion and the
    // release that follow have no window under them, yet they belong to the press the console took
    // and must not start a touch.
    Press(DebugConsole::ToggleKey);
    ASSERT_FALSE(DebugConsole::IsVisible());
    Send(MouseMotion({270.0f, 800.0f}));
    Send(MouseButton(SDL_MOUSEBUTTONUP, {270.0f, 800.0f}));
    app.StepFrames(2);
    EXPECT_EQ(Input::TouchCount(), 0);

    // Hidden, the same place belongs to the game.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, {270.0f, 100.0f}));
    app.StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 1);
}

TEST_F(DebugConsoleTest, ATypedLineRunsItsCommandAndUpAndDownWalkTheHistory) {
    std::vector<bool> marked;
    // The handler takes a bool, so the console has to turn the typed argument into one: below,
    // true arrives as true and 0 as false. The second line is typed in lower case to show that the
    // case of the name does not matter.
    DebugConsole::RegisterCommand("MarkItems", "Set not founded items highlighted", [&marked](bool on) {
        marked.push_back(on);
    });
    Open();
    Type("MarkItems true");
    EXPECT_EQ(DebugConsole::CommandLine(), "MarkItems true");
    Press(SDLK_RETURN);
    EXPECT_EQ(marked, std::vector{true});
    EXPECT_EQ(DebugConsole::CommandLine(), "");
    // The line is echoed to the log as typed, behind a prompt.
    EXPECT_TRUE(HasLine("[Console] > MarkItems true"));

    // The command line keeps the keyboard for the next line.
    app.StepFrames(1);
    Type("markitems 0");
    Press(SDLK_RETURN);
    EXPECT_EQ(marked, (std::vector{true, false}));
    // The history keeps the text as typed, oldest first, not the registered spelling.
    EXPECT_EQ(DebugConsole::History(), (std::vector<std::string>{"MarkItems true", "markitems 0"}));

    app.StepFrames(1);
    // With two entries, Up goes to the newest, then to the oldest, and a third Up stays there.
    // Down returns to the newest, and one more Down leaves the history for an empty line.
    Press(SDLK_UP);
    EXPECT_EQ(DebugConsole::CommandLine(), "markitems 0");
    Press(SDLK_UP);
    EXPECT_EQ(DebugConsole::CommandLine(), "MarkItems true");
    Press(SDLK_UP);
    EXPECT_EQ(DebugConsole::CommandLine(), "MarkItems true");
    Press(SDLK_DOWN);
    EXPECT_EQ(DebugConsole::CommandLine(), "markitems 0");
    Press(SDLK_DOWN);
    EXPECT_EQ(DebugConsole::CommandLine(), "");
}

TEST_F(DebugConsoleTest, TabCompletesTheCommandNameAndTheToggleKeyTypesNothing) {
    DebugConsole::RegisterCommand("LevelEnd", "Complete the level", [] {});
    Open();
    // The backquote arrives as ordinary text and must be dropped; left in, the prefix would match
    // no command. Tab then replaces lev with the registered spelling and adds a space, ready for
    // an argument.
    Type("lev`");
    Press(SDLK_TAB);
    EXPECT_EQ(DebugConsole::CommandLine(), "LevelEnd ");
}

TEST_F(DebugConsoleTest, TheLogViewShowsTheGamesLogAndWhyALineDidNotRun) {
    // Logged before the console is ever shown: being enabled is enough for it to collect lines.
    Log::Info("[Pool] Can't create element {}", "Blocker");
    Log::Warning("[Rate us] {}", "later");
    EXPECT_TRUE(HasLine("[Pool] Can't create element Blocker"));
    EXPECT_TRUE(HasLine("[Rate us] later"));

    // Runs a line without the keyboard. The outcome is both returned and logged, and the message
    // names only the first word, since the rest is the argument.
    const DebugCommandResult result = DebugConsole::Execute("Jump high");
    EXPECT_EQ(result.Status, DebugCommandStatus::UnknownCommand);
    EXPECT_TRUE(HasLine("[Console] > Jump high"));
    EXPECT_TRUE(HasLine("[Console] Unknown command \"Jump\"; type help for the list"));

    DebugConsole::RegisterCommand("LevelEnd", "Complete the level", [] {});
    DebugConsole::Execute("help");
    EXPECT_TRUE(HasLine("[Console]   LevelEnd - Complete the level"));

    // Lines from worker threads arrive too.
    std::thread worker([] { Log::Info("[Worker] done"); });
    // Waiting for the thread guarantees that its line has been logged before it is looked for.
    worker.join();
    EXPECT_TRUE(HasLine("[Worker] done"));

    // The view is drawn without trouble when the lines are more than it keeps.
    for (std::size_t i = 0; i < DebugConsole::MaxLogLines + 10; ++i) {
        Log::Info("[Flood] {}", i);
    }
    Open();
    EXPECT_EQ(DebugConsole::LogLines().size(), DebugConsole::MaxLogLines);
    EXPECT_EQ(DebugConsole::LogLines().back(), "[Flood] " + std::to_string(DebugConsole::MaxLogLines + 9));
}

TEST_F(DebugConsoleTest, TurnedOffItTakesNothingFromTheGameAndIsNotInTheFrame) {
    DebugConsole::SetEnabled(false);
    // Counted while the console is off, because others may listen to these events too. Turning it
    // on must add exactly one subscriber to each, and turning it off must bring back these very
    // numbers, so a leftover subscription shows.
    const std::size_t lateFrame = FrameEvents::LateFrame().SubscriberCount();
    const std::size_t endOfGui = FrameEvents::EndOfGui().SubscriberCount();
    const std::size_t sdlEvents = Application::SdlEvent().SubscriberCount();
    DebugConsole::SetEnabled(true);
    EXPECT_EQ(FrameEvents::LateFrame().SubscriberCount(), lateFrame + 1);
    EXPECT_EQ(FrameEvents::EndOfGui().SubscriberCount(), endOfGui + 1);
    EXPECT_EQ(Application::SdlEvent().SubscriberCount(), sdlEvents + 1);
    // Turned off while open, which must hide it as well as unsubscribe it.
    Open();
    DebugConsole::SetEnabled(false);
    EXPECT_EQ(FrameEvents::LateFrame().SubscriberCount(), lateFrame);
    EXPECT_EQ(FrameEvents::EndOfGui().SubscriberCount(), endOfGui);
    EXPECT_EQ(Application::SdlEvent().SubscriberCount(), sdlEvents);
    EXPECT_FALSE(DebugConsole::IsVisible());

    Send(KeyEvent(SDL_KEYDOWN, DebugConsole::ToggleKey));
    app.StepFrames(1);
    // The toggle key is an ordinary key for the game while the console is off.
    EXPECT_TRUE(Input::GetKeyDown(DebugConsole::ToggleKey));
    EXPECT_FALSE(DebugConsole::IsVisible());
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, {270.0f, 100.0f}));
    app.StepFrames(1);
    EXPECT_EQ(Input::TouchCount(), 1);
    // Asking for visibility does not turn the console on.
    DebugConsole::SetVisible(true);
    EXPECT_FALSE(DebugConsole::IsVisible());

    Log::Info("[Pool] while off");
    EXPECT_FALSE(HasLine("[Pool] while off"));
    // Commands still run, so screens register theirs whether or not the console is shown.
    int runs = 0;
    DebugConsole::RegisterCommand("LevelEnd", "Complete the level", [&runs] { ++runs; });
    EXPECT_TRUE(DebugConsole::Execute("LevelEnd").HasRun());
    EXPECT_EQ(runs, 1);
}

TEST_F(DebugConsoleTest, ACommandMayTurnTheConsoleOffFromItsOwnCommandLine) {
    // The handler runs from the Return key, while the console is still working on its own command
    // line, so turning off must not pull the GUI from under the code in progress. The frames after
    // it, and the reopening, show that it was taken down and can be built again.
    DebugConsole::RegisterCommand("Off", "", [] { DebugConsole::SetEnabled(false); });
    Open();
    Type("Off");
    Press(SDLK_RETURN);
    EXPECT_FALSE(DebugConsole::IsEnabled());
    app.StepFrames(2);
    DebugConsole::SetEnabled(true);
    Open();
    EXPECT_TRUE(DebugConsole::HasKeyboard());
}

TEST(DebugConsoleLifetimeTest, TheGuiGoesWithItsApplicationAndComesBackWithTheNext) {
    LogCapture log;
    // Turned on before any application exists, so the GUI can only be set up once the first one
    // arrives.
    DebugConsole::SetEnabled(true);
    {
        test::TestApplication first;
        DebugConsole::SetVisible(true);
        first.StepFrames(2);
        EXPECT_EQ(DebugConsole::WindowRect().width, 540.0f);
    }
    {
        test::TestApplication second(360, 640);
        second.StepFrames(2);
        // Visibility was set under the first application and carries over, while the window takes
        // the width of the new screen, 360 instead of 540.
        EXPECT_TRUE(DebugConsole::IsVisible());
        EXPECT_EQ(DebugConsole::WindowRect().width, 360.0f);
        EXPECT_EQ(second.PixelAt(100, 4).b > second.PixelAt(100, 4).r + 40, true);
    }
    // Without the fixture nothing else resets the console, and its state would leak into later
    // tests.
    DebugConsole::Reset();
    // Each context was let go while its renderer was still there.
    EXPECT_FALSE(log.Contains("[Console] The renderer went before the console's GUI"));
}

}  // namespace
}  // namespace orvia
