#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"

#include <SDL_keycode.h>
#include <SDL_stdinc.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class Node;

enum class AutomationCommandType {
    Wait,       // wait SECONDS
    WaitUntil,  // wait-until NODE-PATH [SECONDS] [interactive]
    Tap,        // tap X Y
    TapNode,    // tap-node NODE-PATH
    TapLink,    // tap-link NODE-PATH LINK-ID
    Drag,       // drag X1 Y1 X2 Y2 SECONDS
    Pinch,      // pinch X Y FROM-DISTANCE TO-DISTANCE SECONDS
    Key,        // key escape|back|enter
    Shot,       // shot FILE.png
    DumpTree,   // dump-tree FILE.txt [all]
    Console,    // console COMMAND [ARGUMENTS...]
    Quit,       // quit
};

// One line of a script, as parsed. Points and distances are reference pixels: the 1080 x 1920
// canvas the user interface is laid out for, top-left origin, y down.
struct AutomationCommand {
    AutomationCommandType type = AutomationCommandType::Quit;
    int line = 0;               // 1-based line of the script it came from
    Vec2 point{0.0f};           // tap; drag's start; pinch's centre
    Vec2 to{0.0f};              // drag's end
    float fromDistance = 0.0f;  // pinch: between the two fingers at the start
    float toDistance = 0.0f;    // and at the end
    double seconds = 0.0;       // wait; wait-until's limit; how long a drag or pinch takes
    std::string argument;       // the node path, the file name or the console line
    std::string link;           // tap-link: the id of the link in the node's text
    SDL_Keycode key = SDLK_UNKNOWN;
    bool isInteractive = false;  // wait-until ... interactive: until the node would get a tap
    bool isAll = false;          // dump-tree ... all: the element pool's idle nodes too

    friend bool operator==(const AutomationCommand&, const AutomationCommand&) = default;
};

// What parsing a script gave: every command, or the first thing wrong ("file:line: what").
struct AutomationParseResult {
    std::vector<AutomationCommand> commands;
    std::string error;

    bool IsOk() const { return error.empty(); }
};

// Plays a script of player actions into the running game, for scripted checks, benchmarks and
// people reproducing a session (`orvia --headless --script FILE`). The script taps, drags,
// pinches and presses keys through SDL's event queue, exactly where a player's input arrives;
// waits on game time or on a node to appear; saves screenshots and text dumps of the node tree.
//
// It runs as a driver of the application's frame loop: Start follows FrameEvents::EndOfFrame,
// and at the end of every frame the current command either finishes (then the next begins in
// the same frame) or waits for more frames. An input pushed at the end of one frame is seen by
// the next, so a tap is a press in one frame and the release in the next, as
// a real finger's. When the last command or `quit` is done, or a command fails, it asks the
// application to quit; Finish then tells the exit code. Run it with a fixed frame step
// (ApplicationOptions::fixedDelta) so that a script plays the same way on every machine.
//
// Reference pixels map to the screen as the game's canvases do (CanvasScaler with the theme's
// reference resolution and match, the canvas centred on the screen), so a point on a centred
// element lands on that element in any window size.
//
// Owned by main() (or a test); main thread only; needs a running Application.
class AutomationScript {
public:
    // The step a scripted run is meant to have: 1/60 s per frame.
    static constexpr std::chrono::nanoseconds FrameDelta{16'666'667};
    // wait-until's limit when the line gives none.
    static constexpr double DefaultWaitUntilSeconds = 10.0;

    // Blank lines and everything from a '#' outside quotes are skipped; arguments are separated
    // by blanks, and a node path or file name with blanks goes in double quotes.
    static AutomationParseResult Parse(std::string_view text, std::string_view fileName);
    static AutomationParseResult ParseFile(const std::string& path);

    // `fileName` names the script in failure messages.
    AutomationScript(std::string fileName, std::vector<AutomationCommand> commands);
    ~AutomationScript();
    AutomationScript(const AutomationScript&) = delete;
    AutomationScript& operator=(const AutomationScript&) = delete;

    // Begins playing at the end of the next frame. Calling it again does nothing.
    void Start();

    const std::string& FileName() const { return _fileName; }
    const std::vector<AutomationCommand>& Commands() const { return _commands; }
    // Every command ran (or quit came), or one failed.
    bool IsFinished() const { return _finished; }
    bool HasFailed() const { return !_failure.empty(); }
    // "file:line: what failed"; empty while nothing did.
    const std::string& Failure() const { return _failure; }
    // The script line of the command playing (or about to begin); 0 before the start and after
    // the end.
    int CurrentLine() const;

    // Called once the frame loop has ended: a script the game quit in the middle of counts as
    // failed (the command it was on is named). Returns the process's exit code: 0 when the
    // script ran to its end or to quit, 1 otherwise.
    int Finish();

    // A node by its path below the scene root, else below the persistent root; nodes on their
    // way out (destroyed this frame) do not count. "Name[n]" picks the n-th child of that name
    // (from 1). nullptr when there is none.
    static Node* FindNode(std::string_view path);
    // The path that finds the node again, numbered where siblings share a name.
    static std::string ScriptPathOf(const Node& node);
    // Whether a tap at the screen point would reach the node (it, a part of it, or what it sits
    // on is the topmost target there); else `over` names what would get it instead.
    static bool TakesInputAt(const Node& node, Vec2 screenPoint, std::string& over);
    // A point of the reference canvas in screen pixels (top-left origin), and a length.
    static Vec2 ReferenceToScreen(Vec2 referencePoint);
    static float ReferenceToScreenScale();
    // The node's rect on screen: the bounds of its corners in screen pixels, top-left origin.
    static Rect ScreenRect(const Node& node);
    // One line a node, depth first, scene nodes then persistent ones:
    //   path <TAB> active|inactive <TAB> (x, y, width, height) [<TAB> "text"]
    // "active" means active in the hierarchy; the rect is ScreenRect; the quoted text (with \",
    // \\ and \n escapes) is there only for nodes that show a Text. Paths are numbered where
    // siblings share a name; the element pool's idle nodes are left out unless `withPool`.
    static std::string DumpTree(bool withPool = false);

private:
    enum class Progress {
        Done,     // the command is over; the next one may begin in this frame
        Waiting,  // it needs more frames
        Failed,   // _failure says why
    };

    void OnEndOfFrame();
    Progress Begin(const AutomationCommand& command);
    Progress Continue(const AutomationCommand& command);
    Progress Fail(const AutomationCommand& command, std::string_view what);
    void Complete();
    bool PushTouch(Uint32 type, int finger, Vec2 screenPoint);
    bool PushKey(Uint32 type, SDL_Keycode key);
    bool CheckOnScreen(const AutomationCommand& command, Vec2 screenPoint, std::string& problem) const;

    std::string _fileName;
    std::vector<AutomationCommand> _commands;
    bool _started = false;
    std::size_t _next = 0;  // the command running (or about to begin)
    bool _running = false;  // _commands[_next] has begun
    bool _finished = false;
    std::string _failure;
    ScopedSubscription<> _frameSubscription;

    // The running command's progress: its phase, when it began (game seconds) and its points on
    // screen.
    int _phase = 0;
    double _startTime = 0.0;
    Vec2 _screenFrom{0.0f};
    Vec2 _screenTo{0.0f};
    float _screenFromDistance = 0.0f;
    float _screenToDistance = 0.0f;
    Vec2 _lastFinger[2]{};
};

}  // namespace orvia
