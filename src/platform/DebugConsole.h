#pragma once

#include "engine/core/Geometry.h"
#include "platform/DebugCommandRegistry.h"

#include <SDL_keycode.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvia {

// The in-game debug console for development: a window across the top of the screen, drawn with
// Dear ImGui through its SDL_Renderer backend, that shows the game's log lines (scrollable; it
// follows the newest line while scrolled to the bottom) above a command line with a history
// (up and down arrows) and completion of command names (tab). The backquote key or F1 shows and
// hides it; Escape hides it while it has the keyboard. The game's subsystems add commands with
// typed arguments:
//   DebugConsole::RegisterCommand("MarkItems", "Set not founded items highlighted",
//                                 [](bool on) { ... });
// and "help" lists them.
//
// It is on only where main turns it on: in development builds (IsDevelopmentBuild) and with
// --debug-console. Turned off, it subscribes to nothing and costs nothing per frame; commands can
// still be registered and run with Execute, so the screens that add commands need not care.
// While on, it owns the ImGui context and runs one ImGui frame per application frame, begun at
// FrameEvents::LateFrame and ended and drawn at FrameEvents::EndOfGui, so other debug overlays
// draw into it from their OnGui handlers. The context is created at the first frame of an
// application with a renderer and released when the application quits
// (MainThreadHelper::ApplicationQuit), while its renderer still exists; a later application gets
// a new one.
//
// Input: while the window has the keyboard, key presses and text are the console's and do not
// reach the game; a press of the mouse or a finger on the window, and the wheel over it, are the
// console's too, with the moves and the release of that press (Input::SetEventClaim). The toggle
// keys never reach the game while the console is on.
//
// We do not use the SDL2 platform backend of Dear ImGui: the version Debian ships reads the wall
// clock and SDL's global mouse state, which neither the frame clock nor synthesised events
// reach, and it has no way to run without a window. The console feeds ImGui from the same SDL
// events the game gets, in screen pixels, timed by the frame clock.
//
// Static; main thread only (the log view collects lines from any thread).
class DebugConsole {
public:
    static constexpr SDL_Keycode ToggleKey = SDLK_BACKQUOTE;
    static constexpr SDL_Keycode AlternateToggleKey = SDLK_F1;
    static constexpr std::size_t MaxLogLines = 1000;
    static constexpr std::size_t MaxHistory = 64;
    static constexpr const char* WindowName = "Debug console";
    // Of the screen's height, from the top.
    static constexpr float HeightFraction = 0.45f;

    // Built in the development configuration (ORVIA_DEVELOPMENT_BUILD, set for Debug builds).
    static bool IsDevelopmentBuild();

    static bool IsEnabled();
    static void SetEnabled(bool enabled);
    static bool IsVisible();
    // Showing gives the command line the keyboard. Does nothing while the console is off.
    static void SetVisible(bool visible);

    static DebugCommandRegistry& Commands();
    // Adds (or replaces) a command whose argument types are those of `action`'s parameters
    // (int, float, bool, std::string). False for a name the registry refuses.
    template <typename F>
    static bool RegisterCommand(std::string name, std::string description, F action) {
        return Commands().Register(std::move(name), std::move(description), std::move(action));
    }
    static bool UnregisterCommand(std::string_view name);

    // Runs a line as if it was typed, on or off: the line is echoed to the log
    // ("[Console] > MarkItems true") and kept in the history, help's text is logged, and a line
    // that does not run is logged as a warning with the reason (an error when the action threw).
    static DebugCommandResult Execute(std::string_view line);

    // Oldest first.
    static const std::vector<std::string>& History();
    // What the log view holds, oldest first.
    static std::vector<std::string> LogLines();
    // The text on the command line.
    static std::string CommandLine();
    // Where the window was drawn last frame, screen pixels; empty while hidden.
    static Rect WindowRect();
    // Key presses and text go to the console, not to the game.
    static bool HasKeyboard();

    // Off and hidden, and no history, log lines or commands. For tests.
    static void Reset();
};

}  // namespace orvia
