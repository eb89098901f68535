/*
 * Draws the in-game debug console with ImGui over SDL and runs the lines typed into it. While it
 * is enabled, an event claim tells the input layer which events the game must not see, and a
 * separate SDL event subscription feeds ImGui. A late-frame callback opens the ImGui frame; an
 * end-of-GUI callback draws the window, runs an entered line and renders. These steps share one
 * state object, while log lines arrive from any thread through a locked sink. The ImGui context is
 * made when first needed, and a release asked for during a frame waits until that frame has
 * rendered.
 */
#include "platform/DebugConsole.h"

#include "engine/runtime/Application.h"
#include "engine/core/FrameEvents.h"
#include "engine/input/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "tasks/MainThreadHelper.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace orvia {

namespace {

// One recorded message. The text is a copy, because spdlog's message only views its payload; the
// level later picks the colour.
struct LogLine {
    spdlog::level::level_enum level;
    std::string text;
};

// Keeps the newest lines of the game's log for the console's view. spdlog writes to it from any
// thread (under the sink's own lock, which readers take too); it records only while the console
// is on, so a console turned off costs the log nothing but a flag.
class ConsoleLogSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Relaxed order is enough, as the flag guards no other data; a message logged during the
    // switch may fall on either side of it.
    void SetRecording(bool recording) { _recording.store(recording, std::memory_order_relaxed); }

    // Calls `read` with the lines and the count of lines ever recorded, under the lock.
    template <typename F>
    void Read(F&& read) {
        // This is the mutex base_sink holds around sink_it_, so `read` must not log through a
        // logger that has this sink: the thread would lock the same mutex twice.
        std::lock_guard lock(mutex_);
        read(_lines, _recorded);
    }

    // Empties the lines but leaves the running count, which tells how many were ever recorded, not
    // how many are held.
    void Clear() {
        std::lock_guard lock(mutex_);
        _lines.clear();
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override {
        if (!_recording.load(std::memory_order_relaxed)) {
            return;
        }
        // Dropping before adding keeps the deque at MaxLogLines or fewer: at the cap the oldest
        // line goes and the push restores the size.
        if (_lines.size() >= DebugConsole::MaxLogLines) {
            _lines.pop_front();
        }
        _lines.push_back({message.level, std::string(message.payload.data(), message.payload.size())});
        // The deque's size stops changing at the cap, but this count moves with each line, which
        // is how DrawLog notices new ones.
        ++_recorded;
    }

    void flush_() override {}

private:
    std::atomic<bool> _recording{false};
    std::deque<LogLine> _lines;
    std::uint64_t _recorded = 0;
};

// What the console keeps between callbacks. The ImGui part matters only while a context exists,
// whereas commands, history and the typed line outlast turning the console off.
struct ConsoleState {
    bool enabled = false;
    bool visible = false;
    // Give the command line the keyboard at the next frame (just shown, or a line just ran).
    bool focusCommandLine = false;
    // Whether typing goes to the console and not the game; set on showing, then refreshed from the
    // window's focus in each drawn frame.
    bool hasKeyboard = false;
    // The window's screen area as last drawn, empty while hidden; presses inside it are claimed.
    Rect windowRect{};

    ImGuiContext* context = nullptr;
    // The application and renderer the context was made for, compared in EnsureContext to notice
    // that either was replaced.
    Application* application = nullptr;
    SDL_Renderer* renderer = nullptr;
    // True from BeginFrame until EndFrame has rendered; the context must not be destroyed in
    // between.
    bool inFrame = false;
    bool releaseAfterFrame = false;
    // Negative until the context's first frame, when there is no earlier time to measure from.
    double lastFrameTime = -1.0;
    bool textInputStarted = false;
    // The text last fetched from SDL, owned here and freed with SDL_free.
    char* clipboard = nullptr;

    // Kept so that turning the console off can remove its callbacks; zero while it is off.
    SubscriptionId sdlEvent = 0;
    SubscriptionId lateFrame = 0;
    SubscriptionId endOfGui = 0;
    SubscriptionId quit = 0;
    std::shared_ptr<ConsoleLogSink> sink;

    DebugCommandRegistry commands;
    std::vector<std::string> history;
    // Which history entry the command line shows while stepping through it; -1 for none.
    int historyIndex = -1;
    std::array<char, 1024> commandLine{};
    std::uint64_t linesShown = 0;

    // Presses the console took from the game, so that their moves and releases go with them.
    std::vector<SDL_Keycode> claimedKeys;
    // One bit per button as SDL_BUTTON gives it: left (1) is bit 0, right (3) is bit 2.
    Uint32 claimedButtons = 0;
    std::vector<std::pair<SDL_TouchID, SDL_FingerID>> claimedFingers;

    // ImGui's mouse, screen pixels. A press shorter than a frame still shows as held for one.
    ImVec2 mousePosition{-FLT_MAX, -FLT_MAX};
    std::array<bool, 3> mouseHeld{};
    std::array<bool, 3> mousePressed{};
};

// Built on first use, so code that runs during static initialisation can already register
// commands.
ConsoleState& State() {
    static ConsoleState state;
    return state;
}

bool IsToggleKey(SDL_Keycode key) {
    return key == DebugConsole::ToggleKey || key == DebugConsole::AlternateToggleKey;
}

// SDL counts left, middle, right while ImGui counts left, right, middle. Other buttons give -1,
// which OnSdlEvent skips.
int ImGuiButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

// The width test rules out the time between showing the console and its first drawn frame, when
// the rectangle is still empty.
bool OverWindow(const ConsoleState& state, Vec2 point) {
    return state.visible && state.windowRect.width > 0.0f && state.windowRect.Contains(point);
}

// Removes one match and tells whether there was one, so that a release can be claimed by finding
// its remembered press.
template <typename T>
bool TakeOut(std::vector<T>& items, const T& item) {
    const auto found = std::find(items.begin(), items.end(), item);
    if (found == items.end()) {
        return false;
    }
    items.erase(found);
    return true;
}

// Input asks this for every event before the game sees it.
bool ClaimsEvent(const SDL_Event& event) {
    ConsoleState& state = State();
    // Presses are judged by focus or position and then remembered. Releases and drags consult what
    // was remembered, so a claimed press still ends at the console when the window has been hidden
    // meanwhile.
    switch (event.type) {
        case SDL_KEYDOWN: {
            const SDL_Keycode key = event.key.keysym.sym;
            // Claimed even while the console is hidden, or the key that opens it would reach the
            // game as well.
            if (IsToggleKey(key)) {
                return true;
            }
            if (!state.visible || !state.hasKeyboard) {
                return false;
            }
            // A held key sends repeated downs; storing it once lets its single release clear it.
            if (std::find(state.claimedKeys.begin(), state.claimedKeys.end(), key) == state.claimedKeys.end()) {
                state.claimedKeys.push_back(key);
            }
            return true;
        }
        case SDL_KEYUP:
            return IsToggleKey(event.key.keysym.sym) || TakeOut(state.claimedKeys, event.key.keysym.sym);
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return state.visible && state.hasKeyboard;
        case SDL_MOUSEBUTTONDOWN: {
            const SDL_MouseButtonEvent& button = event.button;
            // Mouse events that SDL makes from touches are left out, since the finger cases below
            // decide about those.
            if (button.which == SDL_TOUCH_MOUSEID ||
                !OverWindow(state, Input::WindowPointToScreen(button.windowID, button.x, button.y))) {
                return false;
            }
            state.claimedButtons |= SDL_BUTTON(button.button);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            const Uint32 mask = SDL_BUTTON(event.button.button);
            // The bit is the answer, so it is read before it is cleared.
            const bool claimed = (state.claimedButtons & mask) != 0;
            state.claimedButtons &= ~mask;
            return claimed;
        }
        case SDL_MOUSEMOTION:
            // Without a claimed button held, motion is left to the game even over the window.
            return state.claimedButtons != 0 && event.motion.which != SDL_TOUCH_MOUSEID;
        case SDL_MOUSEWHEEL: {
            const SDL_MouseWheelEvent& wheel = event.wheel;
            return wheel.which != SDL_TOUCH_MOUSEID &&
                   OverWindow(state, Input::WindowPointToScreen(wheel.windowID, wheel.mouseX, wheel.mouseY));
        }
        case SDL_FINGERDOWN: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            // SDL gives finger positions from 0 to 1, so they are scaled to pixels: 0.5 on a
            // screen 1080 wide is 540.
            const Vec2 point(finger.x * static_cast<float>(Screen::Width()), finger.y * static_cast<float>(Screen::Height()));
            if (!OverWindow(state, point)) {
                return false;
            }
            state.claimedFingers.emplace_back(finger.touchId, finger.fingerId);
            return true;
        }
        case SDL_FINGERMOTION: {
            const std::pair id(event.tfinger.touchId, event.tfinger.fingerId);
            return std::find(state.claimedFingers.begin(), state.claimedFingers.end(), id) != state.claimedFingers.end();
        }
        case SDL_FINGERUP:
            return TakeOut(state.claimedFingers, std::pair(event.tfinger.touchId, event.tfinger.fingerId));
        case SDL_MULTIGESTURE:
            // A gesture event names no single fingers to look up, so one claimed finger is enough
            // to take it.
            return !state.claimedFingers.empty();
        default:
            return false;
    }
}

// SDL returns a string the caller must free, but ImGui only borrows what it gets here. The string
// therefore lives until the next call or until the context is released.
const char* GetClipboard(void*) {
    ConsoleState& state = State();
    if (state.clipboard) {
        SDL_free(state.clipboard);
    }
    state.clipboard = SDL_GetClipboardText();
    return state.clipboard;
}

void SetClipboard(void*, const char* text) { SDL_SetClipboardText(text); }

// Does nothing without a context, so several teardown paths may call it. The renderer backend goes
// before the context, because it keeps its data in that context's IO.
void ReleaseContext() {
    ConsoleState& state = State();
    if (!state.context) {
        return;
    }
    if (state.inFrame) {
        // A command turned the console off from inside the frame that runs it.
        state.releaseAfterFrame = true;
        return;
    }
    ImGui::SetCurrentContext(state.context);
    Application* application = Application::Instance();
    // The backend's shutdown destroys its font texture, which needs the renderer that made it. A
    // null application never equals the stored one, so the second test is not reached with null.
    if (application == state.application && application->SdlRenderer() == state.renderer) {
        ImGui_ImplSDLRenderer_Shutdown();
    } else {
        // The renderer went first, and the font texture with it; only the backend's own record is
        // left. It is plain data from ImGui's allocator.
        Log::Warning("[Console] The renderer went before the console's GUI");
        ImGuiIO& io = ImGui::GetIO();
        ImGui::MemFree(io.BackendRendererUserData);
        io.BackendRendererUserData = nullptr;
        io.BackendRendererName = nullptr;
    }
    ImGui::DestroyContext(state.context);
    state.context = nullptr;
    state.application = nullptr;
    state.renderer = nullptr;
    state.lastFrameTime = -1.0;
    // The next context starts with no button down; -FLT_MAX is ImGui's mark for having no mouse
    // position.
    state.mouseHeld = {};
    state.mousePressed = {};
    state.mousePosition = ImVec2(-FLT_MAX, -FLT_MAX);
    if (state.textInputStarted) {
        SDL_StopTextInput();
        state.textInputStarted = false;
    }
    if (state.clipboard) {
        SDL_free(state.clipboard);
        state.clipboard = nullptr;
    }
}

// Returns true with the console's context current. The context belongs to one renderer, so a
// changed application or renderer drops the old one first; without a renderer nothing is made and
// the caller skips the frame.
bool EnsureContext() {
    ConsoleState& state = State();
    Application* application = Application::Instance();
    SDL_Renderer* renderer = application ? application->SdlRenderer() : nullptr;
    if (state.context && (application != state.application || renderer != state.renderer)) {
        ReleaseContext();
    }
    if (state.context) {
        ImGui::SetCurrentContext(state.context);
        return true;
    }
    if (!renderer) {
        return false;
    }
    IMGUI_CHECKVERSION();
    state.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(state.context);
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.BackendPlatformName = "orvia_debug_console";
    io.SetClipboardTextFn = SetClipboard;
    io.GetClipboardTextFn = GetClipboard;
    // Maps ImGui's keys to SDL scancodes, so KeysDown is indexed by scancode and FeedKey has to
    // use the same numbering.
    io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
    io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
    io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
    io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
    io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
    io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
    io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
    io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
    io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
    io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
    io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
    io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
    io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;

    // The built-in font is made for 96-dpi desktops; on a phone's screen it grows with the screen
    // (the game's layouts are made for 540 x 960 and more).
    const float scale = std::max(1.0f, std::min(static_cast<float>(Screen::Width()) / 540.0f,
                                                static_cast<float>(Screen::Height()) / 960.0f));
    ImFontConfig font;
    // A 1080 x 1920 screen gives scale 2 and 26 pixels; 1920 x 540 gives 0.5625, which is raised
    // to 1, and so 13 pixels.
    font.SizePixels = std::round(13.0f * scale);
    io.Fonts->AddFontDefault(&font);
    ImGui::StyleColorsDark();
    // This multiplies the current sizes, so it belongs here, where it runs once on the new
    // context's style.
    ImGui::GetStyle().ScaleAllSizes(scale);

    ImGui_ImplSDLRenderer_Init(renderer);
    state.application = application;
    state.renderer = renderer;
    return true;
}

// Calls SDL only when the wish changes, so EndFrame can pass the current one each frame.
void ToggleTextInput(bool wanted) {
    ConsoleState& state = State();
    // Desktops deliver text all the time; only a device with an on-screen keyboard needs to be
    // told when to show it.
    if (wanted == state.textInputStarted || !SDL_HasScreenKeyboardSupport()) {
        return;
    }
    state.textInputStarted = wanted;
    if (wanted) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void FeedKey(ImGuiIO& io, const SDL_KeyboardEvent& key) {
    SDL_Scancode scancode = key.keysym.scancode;
    // An event with only a key code gets its scancode looked up. One that still has none, or lies
    // past ImGui's array, is dropped, as it would index the wrong slot.
    if (scancode == SDL_SCANCODE_UNKNOWN) {
        scancode = SDL_GetScancodeFromKey(key.keysym.sym);
    }
    if (scancode > SDL_SCANCODE_UNKNOWN && scancode < IM_ARRAYSIZE(io.KeysDown)) {
        io.KeysDown[scancode] = key.type == SDL_KEYDOWN;
    }
    // Modifiers come from each event's own state, so a Shift change that was missed is corrected
    // by the next key.
    const Uint16 mod = key.keysym.mod;
    io.KeyShift = (mod & KMOD_SHIFT) != 0;
    io.KeyCtrl = (mod & KMOD_CTRL) != 0;
    io.KeyAlt = (mod & KMOD_ALT) != 0;
    io.KeySuper = (mod & KMOD_GUI) != 0;
}

// Feeds ImGui between frames, whether or not the console is visible. Toggling comes first because
// it must work without a context. Mouse position and buttons are gathered in the state, and
// BeginFrame copies them to ImGui.
void OnSdlEvent(const SDL_Event& event) {
    ConsoleState& state = State();
    if (event.type == SDL_KEYDOWN && IsToggleKey(event.key.keysym.sym)) {
        // Only the first down counts; key repeat would otherwise flip the console on and off while
        // the key is held.
        if (event.key.repeat == 0) {
            DebugConsole::SetVisible(!state.visible);
        }
        return;
    }
    if ((event.type == SDL_KEYUP && IsToggleKey(event.key.keysym.sym)) || !state.context) {
        return;
    }
    ImGui::SetCurrentContext(state.context);
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            FeedKey(io, event.key);
            break;
        case SDL_TEXTINPUT: {
            // The toggle key's character arrives as text after the key itself.
            std::string text(event.text.text);
            // This removes each backquote that arrives as typed text; one pasted from the
            // clipboard does not pass through here.
            std::erase(text, '`');
            io.AddInputCharactersUTF8(text.c_str());
            break;
        }
        case SDL_MOUSEMOTION: {
            const Vec2 point = Input::WindowPointToScreen(event.motion.windowID, event.motion.x, event.motion.y);
            state.mousePosition = ImVec2(point.x, point.y);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const Vec2 point = Input::WindowPointToScreen(event.button.windowID, event.button.x, event.button.y);
            state.mousePosition = ImVec2(point.x, point.y);
            const int index = ImGuiButton(event.button.button);
            if (index >= 0) {
                const bool down = event.type == SDL_MOUSEBUTTONDOWN;
                state.mouseHeld[index] = down;
                // The press stays noted even if the release arrives before the next frame.
                state.mousePressed[index] = state.mousePressed[index] || down;
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            float x = event.wheel.preciseX;
            float y = event.wheel.preciseY;
            // When both precise values are zero, the whole-step counts are used in their place.
            if (x == 0.0f && y == 0.0f) {
                x = static_cast<float>(event.wheel.x);
                y = static_cast<float>(event.wheel.y);
            }
            const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // Added, not assigned, since several wheel events can arrive between two frames; ImGui
            // zeroes the sums when its frame ends.
            io.MouseWheelH += sign * x;
            io.MouseWheel += sign * y;
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                io.AddFocusEvent(true);
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                io.AddFocusEvent(false);
                // A release made while another window has the focus may not arrive here, so held
                // buttons are let go.
                state.mouseHeld = {};
            } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
                state.mousePosition = ImVec2(-FLT_MAX, -FLT_MAX);
            }
            break;
        default:
            break;
    }
}

// Opens a frame even while the console is hidden. If no context can be had, inFrame stays false
// and EndFrame has nothing to close.
void BeginFrame() {
    ConsoleState& state = State();
    if (!EnsureContext()) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // Real time rather than game time: the console keeps working while the game is paused.
    const double now = Time::RealTime();
    // ImGui needs a positive time step: the first frame counts as 1/60 s, later ones as at least
    // 0.0001 s even if the clock has not moved.
    io.DeltaTime = state.lastFrameTime < 0.0 ? 1.0f / 60.0f
                                             : std::max(1e-4f, static_cast<float>(now - state.lastFrameTime));
    state.lastFrameTime = now;
    io.MousePos = state.mousePosition;
    for (std::size_t i = 0; i < state.mouseHeld.size(); ++i) {
        // After a press and release between two frames, held is false and pressed true: the button
        // is down for this frame and up in the next.
        io.MouseDown[i] = state.mouseHeld[i] || state.mousePressed[i];
        state.mousePressed[i] = false;
    }
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    state.inFrame = true;
}

// ImGui calls this from within InputText for Tab and the up and down arrows. Edits go through
// DeleteChars and InsertChars, which keep ImGui's cursor and text length in step with the buffer.
int CommandLineCallback(ImGuiInputTextCallbackData* data) {
    ConsoleState& state = State();
    if (data->EventFlag == ImGuiInputTextFlags_CallbackCompletion) {
        // Only the text left of the cursor is completed; whatever follows it stays.
        const std::string typed(data->Buf, static_cast<std::size_t>(data->CursorPos));
        const DebugCompletion completion = state.commands.CompleteLine(typed);
        if (completion.Line != typed) {
            data->DeleteChars(0, data->CursorPos);
            data->InsertChars(0, completion.Line.c_str());
        }
        if (!completion.Candidates.empty()) {
            std::string names;
            for (const std::string& name : completion.Candidates) {
                names += names.empty() ? name : "  " + name;
            }
            Log::Info("[Console] {}", names);
        }
    } else if (data->EventFlag == ImGuiInputTextFlags_CallbackHistory && !state.history.empty()) {
        const int count = static_cast<int>(state.history.size());
        const int previous = state.historyIndex;
        // With three entries, Up goes from -1 to 2, 1, 0 and stays at 0; Down goes from 1 to 2,
        // then to -1, which empties the line.
        if (data->EventKey == ImGuiKey_UpArrow) {
            state.historyIndex = state.historyIndex < 0 ? count - 1 : std::max(0, state.historyIndex - 1);
        } else if (data->EventKey == ImGuiKey_DownArrow && state.historyIndex >= 0) {
            state.historyIndex = state.historyIndex + 1 < count ? state.historyIndex + 1 : -1;
        }
        // When the index has not moved, as with Up at the oldest entry, the text stays as the
        // player edited it.
        if (state.historyIndex != previous) {
            data->DeleteChars(0, data->BufTextLen);
            data->InsertChars(0, state.historyIndex < 0 ? "" : state.history[state.historyIndex].c_str());
        }
    }
    return 0;
}

ImVec4 LineColour(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::warn: return ImVec4(1.0f, 0.8f, 0.35f, 1.0f);
        case spdlog::level::err:
        case spdlog::level::critical: return ImVec4(1.0f, 0.45f, 0.45f, 1.0f);
        case spdlog::level::debug:
        case spdlog::level::trace: return ImVec4(0.6f, 0.6f, 0.6f, 1.0f);
        default: return ImGui::GetStyleColorVec4(ImGuiCol_Text);
    }
}

void DrawLog(ConsoleState& state) {
    // Height kept free below the log for the separator and the command line; the negative child
    // height ends the log that far above the window's bottom.
    const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
    ImGui::BeginChild("Log", ImVec2(0.0f, -footer), false, ImGuiWindowFlags_HorizontalScrollbar);
    bool newLines = false;
    // Follow the newest line only while the view is at the bottom: someone who scrolled up to
    // read stays where they are.
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
    // The lines may be used only inside the callback, so they are drawn under the sink's lock, and
    // threads that log meanwhile wait.
    state.sink->Read([&](const std::deque<LogLine>& lines, std::uint64_t recorded) {
        // The clipper steps through the rows in view, so drawing cost does not grow with the log's
        // length.
        ImGuiListClipper clipper;
        clipper.Begin(static_cast<int>(lines.size()));
        while (clipper.Step()) {
            for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
                const LogLine& line = lines[static_cast<std::size_t>(i)];
                ImGui::PushStyleColor(ImGuiCol_Text, LineColour(line.level));
                ImGui::TextUnformatted(line.text.data(), line.text.data() + line.text.size());
                ImGui::PopStyleColor();
            }
        }
        newLines = recorded != state.linesShown;
        state.linesShown = recorded;
    });
    if (newLines && atBottom) {
        // The layout cursor is past the last line here, so 1.0 aligns the log's end with the
        // bottom of the view.
        ImGui::SetScrollHereY(1.0f);
    }
    ImGui::EndChild();
}

void DrawWindow() {
    ConsoleState& state = State();
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x, std::floor(io.DisplaySize.y * DebugConsole::HeightFraction)),
                             ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.9f);
    // Read and cleared before any command runs, so a request made by a command below is kept for
    // the next frame.
    const bool focusCommandLine = std::exchange(state.focusCommandLine, false);
    if (focusCommandLine) {
        ImGui::SetNextWindowFocus();
    }
    bool open = true;
    constexpr ImGuiWindowFlags flags =
        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings;
    if (ImGui::Begin(DebugConsole::WindowName, &open, flags)) {
        DrawLog(state);
        ImGui::Separator();
        // A tiny negative width stretches the input to the window's right edge.
        ImGui::PushItemWidth(-FLT_MIN);
        constexpr ImGuiInputTextFlags lineFlags = ImGuiInputTextFlags_EnterReturnsTrue |
                                                  ImGuiInputTextFlags_CallbackCompletion |
                                                  ImGuiInputTextFlags_CallbackHistory;
        const bool entered = ImGui::InputText("##CommandLine", state.commandLine.data(), state.commandLine.size(),
                                              lineFlags, CommandLineCallback);
        ImGui::PopItemWidth();
        ImGui::SetItemDefaultFocus();
        if (entered) {
            // The line is copied and the buffer cleared before it runs, so a command that reads
            // the command line finds it empty.
            const std::string line(state.commandLine.data());
            state.commandLine[0] = '\0';
            // This runs inside the ImGui frame: a command that turns the console off only marks
            // the context for release, and EndFrame carries it out.
            DebugConsole::Execute(line);
        }
        if (entered || focusCommandLine) {
            // Enter ends editing, so the keyboard is given back for the next line; -1 means the
            // item just drawn, the input.
            ImGui::SetKeyboardFocusHere(-1);
        }
    }
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    if (focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) {
        open = false;
    }
    // Position and size describe ImGui's current window, so they are read before End.
    const ImVec2 position = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    // The command may have hidden the console (or turned it off) meanwhile.
    if (!state.visible) {
        return;
    }
    // Written only after the visibility check, or a console just hidden would get back the
    // rectangle that SetVisible cleared.
    state.windowRect = Rect{position.x, position.y, size.x, size.y};
    state.hasKeyboard = focused;
    if (!open) {
        DebugConsole::SetVisible(false);
    }
}

// Closes the frame BeginFrame opened. It renders even when the console is hidden, because an
// opened ImGui frame has to be ended before the next.
void EndFrame() {
    ConsoleState& state = State();
    if (!state.inFrame) {
        return;
    }
    ImGui::SetCurrentContext(state.context);
    if (state.visible) {
        DrawWindow();
    }
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    state.inFrame = false;
    // Asked after the window is drawn, so the on-screen keyboard follows the command line's focus;
    // a console turned off in this frame no longer wants it.
    ToggleTextInput(state.enabled && ImGui::GetIO().WantTextInput);
    // inFrame is already false, so the postponed release now goes through and is not postponed
    // again.
    if (std::exchange(state.releaseAfterFrame, false)) {
        ReleaseContext();
    }
}

// Returns a view into the caller's text, valid only as long as that text; nothing but blanks gives
// an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

bool DebugConsole::IsDevelopmentBuild() {
#ifdef ORVIA_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

bool DebugConsole::IsEnabled() { return State().enabled; }

// Attaches or detaches the console's callbacks, claim and recording. Repeating the current value
// does nothing, so no callback is subscribed twice.
void DebugConsole::SetEnabled(bool enabled) {
    ConsoleState& state = State();
    if (enabled == state.enabled) {
        return;
    }
    if (!enabled) {
        // Hiding comes first, because SetVisible ignores calls once `enabled` is false.
        SetVisible(false);
    }
    state.enabled = enabled;
    if (enabled) {
        if (!state.sink) {
            state.sink = std::make_shared<ConsoleLogSink>();
        }
        // Log::SetSink replaces every sink, ours included: bring it back.
        const auto& sinks = Log::Logger()->sinks();
        if (std::find(sinks.begin(), sinks.end(), state.sink) == sinks.end()) {
            Log::AddSink(state.sink);
        }
        state.sink->SetRecording(true);
        state.sdlEvent = Application::SdlEvent().Subscribe([](const SDL_Event& event) { OnSdlEvent(event); });
        state.lateFrame = FrameEvents::LateFrame().Subscribe([] { BeginFrame(); });
        state.endOfGui = FrameEvents::EndOfGui().Subscribe([] { EndFrame(); });
        // The renderer goes soon after the application quits; the context's textures go first.
        state.quit = MainThreadHelper::ApplicationQuit().Subscribe([] { ReleaseContext(); });
        Input::SetEventClaim(ClaimsEvent);
        Log::Info("[Console] On: the backquote key or F1 shows it");
        return;
    }
    // The empty claim replaces ClaimsEvent, which would otherwise go on taking the toggle keys.
    Input::SetEventClaim({});
    Application::SdlEvent().Unsubscribe(std::exchange(state.sdlEvent, 0));
    FrameEvents::LateFrame().Unsubscribe(std::exchange(state.lateFrame, 0));
    FrameEvents::EndOfGui().Unsubscribe(std::exchange(state.endOfGui, 0));
    MainThreadHelper::ApplicationQuit().Unsubscribe(std::exchange(state.quit, 0));
    // The sink keeps its lines and is not detached; turning the console on again reuses it.
    state.sink->SetRecording(false);
    // Forgotten here, since a press remembered across an off period could swallow a later release
    // meant for the game.
    state.claimedKeys.clear();
    state.claimedButtons = 0;
    state.claimedFingers.clear();
    ReleaseContext();
}

bool DebugConsole::IsVisible() { return State().visible; }

// Ignored while the console is off. The typed text survives hiding, but stepping through the
// history starts again from the newest entry.
void DebugConsole::SetVisible(bool visible) {
    ConsoleState& state = State();
    if (!state.enabled || visible == state.visible) {
        return;
    }
    state.visible = visible;
    // Typing goes to the console from the moment it shows, before its first frame is drawn.
    state.hasKeyboard = visible;
    state.focusCommandLine = visible;
    state.historyIndex = -1;
    if (!visible) {
        state.windowRect = {};
    }
}

DebugCommandRegistry& DebugConsole::Commands() { return State().commands; }

bool DebugConsole::UnregisterCommand(std::string_view name) { return State().commands.Unregister(name); }

// Keeps the line in the history, echoes it to the log, runs it, and gives the outcome both to the
// log and to the caller. Blank input leaves no trace.
DebugCommandResult DebugConsole::Execute(std::string_view line) {
    ConsoleState& state = State();
    const std::string_view text = Trimmed(line);
    if (text.empty()) {
        return {};
    }
    // Only a repeat of the latest line is skipped: "a", "a", "b", "a" is stored as "a", "b", "a".
    if (state.history.empty() || state.history.back() != text) {
        state.history.emplace_back(text);
        if (state.history.size() > MaxHistory) {
            state.history.erase(state.history.begin());
        }
    }
    state.historyIndex = -1;
    Log::Info("[Console] > {}", text);
    DebugCommandResult result = state.commands.Execute(text);
    switch (result.Status) {
        case DebugCommandStatus::Empty:
            break;
        case DebugCommandStatus::Ran: {
            std::string_view rest = result.Message;
            // Each line of the message becomes its own log record: "a\nb" gives two, and a newline
            // at the very end adds no empty one.
            while (!rest.empty()) {
                const std::size_t end = rest.find('\n');
                Log::Info("[Console] {}", rest.substr(0, end));
                rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            }
            break;
        }
        case DebugCommandStatus::UnknownCommand:
        case DebugCommandStatus::BadArguments:
            Log::Warning("[Console] {}", result.Message);
            break;
        case DebugCommandStatus::Failed:
            Log::Error("[Console] {}", result.Message);
            break;
    }
    return result;
}

const std::vector<std::string>& DebugConsole::History() { return State().history; }

// Copies the texts, since the sink's lines may change once its lock is released. Before the
// console is first enabled there is no sink, and the result is empty.
std::vector<std::string> DebugConsole::LogLines() {
    std::vector<std::string> texts;
    if (const auto& sink = State().sink) {
        sink->Read([&texts](const std::deque<LogLine>& lines, std::uint64_t) {
            for (const LogLine& line : lines) {
                texts.push_back(line.text);
            }
        });
    }
    return texts;
}

std::string DebugConsole::CommandLine() { return State().commandLine.data(); }

Rect DebugConsole::WindowRect() { return State().windowRect; }

bool DebugConsole::HasKeyboard() {
    const ConsoleState& state = State();
    return state.visible && state.hasKeyboard;
}

// Turns the console off first, so its callbacks are gone before the data they use is cleared. The
// sink is emptied but kept for the next SetEnabled.
void DebugConsole::Reset() {
    SetEnabled(false);
    ConsoleState& state = State();
    state.commands.Clear();
    state.history.clear();
    state.historyIndex = -1;
    state.commandLine[0] = '\0';
    state.linesShown = 0;
    if (state.sink) {
        state.sink->Clear();
    }
}

}  // namespace orvia
