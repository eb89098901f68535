#include "app/AutomationScript.h"

#include "platform/DebugConsole.h"

#include "engine/runtime/Application.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasScaler.h"
#include "engine/io/FileUtil.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/widgets/Text.h"
#include "engine/core/TreeDump.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/input/EventSystem.h"
#include "engine/core/Time.h"
#include "engine/input/EventSystem.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <utility>

namespace orvia {

namespace {

// The scripted fingers come from a touch device of their own, so a log of SDL events shows
// which touches were played.
constexpr SDL_TouchID ScriptTouchDevice = 0x4f52;
constexpr SDL_FingerID ScriptFingerBase = 1;
// Game time sums float frame deltas; a wait that should end on a frame must not slip to the next.
constexpr double TimeEpsilon = 1e-4;

struct Syntax {
    std::string_view name;
    AutomationCommandType type;
    std::string_view usage;
    std::size_t minArguments;
    std::size_t maxArguments;
};

constexpr std::array<Syntax, 12> Syntaxes{{
    {"wait", AutomationCommandType::Wait, "wait SECONDS", 1, 1},
    {"wait-until", AutomationCommandType::WaitUntil, "wait-until NODE-PATH [SECONDS] [interactive]", 1, 3},
    {"tap", AutomationCommandType::Tap, "tap X Y", 2, 2},
    {"tap-node", AutomationCommandType::TapNode, "tap-node NODE-PATH", 1, 1},
    {"tap-link", AutomationCommandType::TapLink, "tap-link NODE-PATH LINK-ID", 2, 2},
    {"drag", AutomationCommandType::Drag, "drag X1 Y1 X2 Y2 SECONDS", 5, 5},
    {"pinch", AutomationCommandType::Pinch, "pinch X Y FROM-DISTANCE TO-DISTANCE SECONDS", 5, 5},
    {"key", AutomationCommandType::Key, "key escape|back|enter", 1, 1},
    {"shot", AutomationCommandType::Shot, "shot FILE.png", 1, 1},
    {"dump-tree", AutomationCommandType::DumpTree, "dump-tree FILE.txt [all]", 1, 2},
    {"console", AutomationCommandType::Console, "console COMMAND [ARGUMENTS...]", 1, 16},
    {"quit", AutomationCommandType::Quit, "quit", 0, 0},
}};

struct KeyName {
    std::string_view name;
    SDL_Keycode key;
};

constexpr std::array<KeyName, 3> KeyNames{{
    {"escape", SDLK_ESCAPE},
    {"back", SDLK_AC_BACK},
    {"enter", SDLK_RETURN},
}};

const Syntax* FindSyntax(std::string_view name) {
    for (const Syntax& syntax : Syntaxes) {
        if (syntax.name == name) {
            return &syntax;
        }
    }
    return nullptr;
}

std::string_view CommandName(AutomationCommandType type) {
    for (const Syntax& syntax : Syntaxes) {
        if (syntax.type == type) {
            return syntax.name;
        }
    }
    return "?";
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a line into its words; a word in double quotes may hold blanks, \" and \\. Stops at a
// '#' that begins a word. False with `error` set when a quote is left open.
bool Tokenize(std::string_view line, std::vector<std::string>& words, std::string& error) {
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        if (i >= line.size() || line[i] == '#') {
            return true;
        }
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "a quoted argument is not closed";
                return false;
            }
            if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
                error = "a quoted argument must be followed by a blank";
                return false;
            }
        } else {
            while (i < line.size() && !IsBlank(line[i])) {
                word += line[i++];
            }
        }
        words.push_back(std::move(word));
    }
}

std::optional<double> ParseNumber(const std::string& word) {
    double value = 0.0;
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    if (!word.empty() && *begin == '+') {
        ++begin;
    }
    const auto [last, status] = std::from_chars(begin, end, value);
    if (status != std::errc{} || last != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

// Fills `command` from its words (the command's name left out); an empty string when they fit,
// else what is wrong with them.
std::string ReadArguments(const Syntax& syntax, const std::vector<std::string>& arguments,
                          AutomationCommand& command) {
    if (arguments.size() < syntax.minArguments || arguments.size() > syntax.maxArguments) {
        std::string expected = syntax.maxArguments == 0 ? "no arguments"
                               : syntax.minArguments == syntax.maxArguments
                                   ? fmt::format("{} argument{}", syntax.minArguments, syntax.minArguments == 1 ? "" : "s")
                               : syntax.maxArguments == syntax.minArguments + 1
                                   ? fmt::format("{} or {} arguments", syntax.minArguments, syntax.maxArguments)
                                   : fmt::format("{} to {} arguments", syntax.minArguments, syntax.maxArguments);
        return fmt::format("{} takes {}, not {}: {}", syntax.name, expected, arguments.size(), syntax.usage);
    }
    std::vector<double> numbers;
    const auto numbersFrom = [&](std::size_t first, std::initializer_list<std::string_view> names) -> std::string {
        std::size_t index = first;
        for (std::string_view name : names) {
            const auto value = ParseNumber(arguments[index]);
            if (!value) {
                return fmt::format("{}: {} must be a number, not '{}'", syntax.name, name, arguments[index]);
            }
            numbers.push_back(*value);
            ++index;
        }
        return {};
    };
    std::string problem;
    switch (syntax.type) {
        case AutomationCommandType::Wait:
            if (!(problem = numbersFrom(0, {"SECONDS"})).empty()) {
                return problem;
            }
            if (numbers[0] < 0.0) {
                return "wait: SECONDS can't be negative";
            }
            command.seconds = numbers[0];
            return {};
        case AutomationCommandType::WaitUntil: {
            command.argument = arguments[0];
            command.seconds = AutomationScript::DefaultWaitUntilSeconds;
            std::size_t count = arguments.size();
            if (count > 1 && arguments[count - 1] == "interactive") {
                command.isInteractive = true;
                --count;
            }
            if (count > 2) {
                return "wait-until: the last argument may only be 'interactive': " + std::string(syntax.usage);
            }
            if (count > 1) {
                if (!(problem = numbersFrom(1, {"SECONDS"})).empty()) {
                    return problem;
                }
                if (numbers[0] <= 0.0) {
                    return "wait-until: SECONDS must be more than 0";
                }
                command.seconds = numbers[0];
            }
            break;
        }
        case AutomationCommandType::Tap:
            if (!(problem = numbersFrom(0, {"X", "Y"})).empty()) {
                return problem;
            }
            command.point = Vec2(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]));
            return {};
        case AutomationCommandType::TapNode:
            command.argument = arguments[0];
            break;
        case AutomationCommandType::TapLink:
            command.argument = arguments[0];
            command.link = arguments[1];
            if (command.link.empty()) {
                return "tap-link: the link id is empty: " + std::string(syntax.usage);
            }
            break;
        case AutomationCommandType::Drag:
            if (!(problem = numbersFrom(0, {"X1", "Y1", "X2", "Y2", "SECONDS"})).empty()) {
                return problem;
            }
            if (numbers[4] < 0.0) {
                return "drag: SECONDS can't be negative";
            }
            command.point = Vec2(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]));
            command.to = Vec2(static_cast<float>(numbers[2]), static_cast<float>(numbers[3]));
            command.seconds = numbers[4];
            return {};
        case AutomationCommandType::Pinch:
            if (!(problem = numbersFrom(0, {"X", "Y", "FROM-DISTANCE", "TO-DISTANCE", "SECONDS"})).empty()) {
                return problem;
            }
            if (numbers[2] <= 0.0 || numbers[3] <= 0.0) {
                return "pinch: the distances between the fingers must be more than 0";
            }
            if (numbers[4] < 0.0) {
                return "pinch: SECONDS can't be negative";
            }
            command.point = Vec2(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]));
            command.fromDistance = static_cast<float>(numbers[2]);
            command.toDistance = static_cast<float>(numbers[3]);
            command.seconds = numbers[4];
            return {};
        case AutomationCommandType::Key:
            for (const KeyName& key : KeyNames) {
                if (key.name == arguments[0]) {
                    command.argument = arguments[0];
                    command.key = key.key;
                    return {};
                }
            }
            return fmt::format("key: unknown key '{}' (known: escape, back, enter)", arguments[0]);
        case AutomationCommandType::Shot:
            command.argument = arguments[0];
            if (!EndsWithIgnoringCase(command.argument, ".png")) {
                return fmt::format("shot saves PNG pictures: name the file *.png, not '{}'", command.argument);
            }
            return {};
        case AutomationCommandType::DumpTree:
            command.argument = arguments[0];
            if (arguments.size() > 1) {
                if (arguments[1] != "all") {
                    return "dump-tree: the second argument may only be 'all': " + std::string(syntax.usage);
                }
                command.isAll = true;
            }
            break;
        case AutomationCommandType::Console:
            // Handed to the debug console as one line; a word with blanks or quotes is quoted again
            // the console's way.
            for (const std::string& word : arguments) {
                command.argument += command.argument.empty() ? "" : " ";
                if (word.find_first_of(" \t\"\\") == std::string::npos && !word.empty()) {
                    command.argument += word;
                    continue;
                }
                command.argument += '"';
                for (const char c : word) {
                    if (c == '"' || c == '\\') {
                        command.argument += '\\';
                    }
                    command.argument += c;
                }
                command.argument += '"';
            }
            return {};
        case AutomationCommandType::Quit:
            return {};
    }
    if (command.argument.empty()) {
        return fmt::format("{}: the {} is empty: {}", syntax.name,
                           syntax.type == AutomationCommandType::DumpTree ? "file name" : "node path", syntax.usage);
    }
    return {};
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c; break;
        }
    }
    out += '"';
    return out;
}

// The node's path as a script names it: a name shared with earlier siblings gets its number
// ("Items/HiddenLevelItem[3]"), and so does the first of several.
std::string ScriptPath(const Node& node, const std::string& parentPath) {
    std::size_t index = 0;
    std::size_t count = 0;
    if (const Node* parent = node.Parent()) {
        for (const auto& sibling : parent->Children()) {
            if (sibling->Name() == node.Name() && !sibling->IsDestroying()) {
                ++count;
                if (sibling.get() == &node) {
                    index = count;
                }
            }
        }
    }
    std::string name = node.Name();
    if (count > 1) {
        name += "[" + std::to_string(index) + "]";
    }
    return parentPath.empty() ? name : parentPath + "/" + name;
}

void AppendTree(const Node& node, const std::string& parentPath, bool withPool, std::string& out) {
    if (node.IsDestroying()) {
        return;
    }
    // The pool's idle elements are hundreds of inactive copies nobody looks for.
    if (!withPool && &node == Pool::Root()) {
        return;
    }
    const std::string path = ScriptPath(node, parentPath);
    const Rect rect = AutomationScript::ScreenRect(node);
    out += fmt::format("{}\t{}\t({}, {}, {}, {})", path, node.ActiveInHierarchy() ? "active" : "inactive",
                       TreeDump::Number(rect.x), TreeDump::Number(rect.y), TreeDump::Number(rect.width),
                       TreeDump::Number(rect.height));
    // Laying a text out to see whether it was cut changes nothing that is drawn.
    Text* text = const_cast<Text*>(node.GetComponent<Text>());
    if (text) {
        out += '\t';
        out += Quoted(text->GetText());
    }
    // What a layout check needs: the node takes taps, its text had to be cut.
    if (node.ActiveInHierarchy()) {
        for (const auto& component : node.Components()) {
            if (component->IsActiveAndEnabled() && EventSystem::Implements<IPointerClickHandler>(*component)) {
                out += "\ttappable";
                break;
            }
        }
        if (text && text->Enabled() && text->IsClipped()) {
            out += "\tclipped";
        }
    }
    out += '\n';
    for (const auto& child : node.Children()) {
        AppendTree(*child, path, withPool, out);
    }
}

Node* FindBelow(Node* root, std::string_view path) {
    Node* node = root;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        // "Name[3]" is the third child of that name (counted from 1), "Name" the first.
        std::string_view name = part;
        std::size_t wanted = 1;
        if (const auto open = part.rfind('['); open != std::string_view::npos && part.back() == ']' && open > 0) {
            std::size_t index = 0;
            const std::string_view digits = part.substr(open + 1, part.size() - open - 2);
            const auto [last, status] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
            if (status == std::errc{} && last == digits.data() + digits.size() && index > 0) {
                name = part.substr(0, open);
                wanted = index;
            }
        }
        Node* next = nullptr;
        std::size_t seen = 0;
        for (const auto& child : node->Children()) {
            if (child->Name() == name && !child->IsDestroying() && ++seen == wanted) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return node == root ? nullptr : node;
}

bool CreateParentFolder(const std::string& file) {
    const auto folder = std::filesystem::path(file).parent_path();
    if (folder.empty()) {
        return true;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !error;
}

}  // namespace

AutomationParseResult AutomationScript::Parse(std::string_view text, std::string_view fileName) {
    AutomationParseResult result;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        std::vector<std::string> words;
        std::string problem;
        if (Tokenize(line, words, problem) && !words.empty()) {
            const Syntax* syntax = FindSyntax(words.front());
            if (!syntax) {
                problem = fmt::format("unknown command '{}'", words.front());
            } else {
                AutomationCommand command;
                command.type = syntax->type;
                command.line = lineNumber;
                words.erase(words.begin());
                problem = ReadArguments(*syntax, words, command);
                if (problem.empty()) {
                    result.commands.push_back(std::move(command));
                }
            }
        }
        if (!problem.empty()) {
            result.commands.clear();
            result.error = fmt::format("{}:{}: {}", fileName, lineNumber, problem);
            return result;
        }
    }
    return result;
}

AutomationParseResult AutomationScript::ParseFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        AutomationParseResult result;
        result.error = fmt::format("{}: no such script file", path);
        return result;
    }
    const auto text = FileUtil::ReadFile(path);
    if (!text) {
        AutomationParseResult result;
        result.error = fmt::format("{}: can't read the script", path);
        return result;
    }
    return Parse(*text, path);
}

AutomationScript::AutomationScript(std::string fileName, std::vector<AutomationCommand> commands)
    : _fileName(std::move(fileName)), _commands(std::move(commands)) {}

AutomationScript::~AutomationScript() = default;

void AutomationScript::Start() {
    if (_started) {
        return;
    }
    _started = true;
    Log::Info("[Automation] Playing {} ({} commands)", _fileName, _commands.size());
    _frameSubscription = ScopedSubscription<>(FrameEvents::EndOfFrame(), [this] { OnEndOfFrame(); });
}

int AutomationScript::CurrentLine() const {
    return _started && !_finished && _next < _commands.size() ? _commands[_next].line : 0;
}

int AutomationScript::Finish() {
    _frameSubscription.Reset();
    if (!_finished) {
        _finished = true;
        if (_next < _commands.size()) {
            const AutomationCommand& command = _commands[_next];
            _failure = fmt::format("{}:{}: the game quit before {} was done", _fileName, command.line,
                                   CommandName(command.type));
        } else {
            _failure = fmt::format("{}: the game quit before the script began", _fileName);
        }
        Log::Error("[Automation] {}", _failure);
    }
    return HasFailed() ? 1 : 0;
}

void AutomationScript::OnEndOfFrame() {
    while (!_finished) {
        if (_next >= _commands.size()) {
            Complete();
            return;
        }
        const AutomationCommand& command = _commands[_next];
        Progress progress = Progress::Waiting;
        if (_running) {
            progress = Continue(command);
        } else {
            _running = true;
            _phase = 0;
            Log::Debug("[Automation] {}:{}: {}", _fileName, command.line, CommandName(command.type));
            progress = Begin(command);
        }
        if (progress == Progress::Waiting) {
            return;
        }
        if (progress == Progress::Failed) {
            return;
        }
        _running = false;
        ++_next;
    }
}

void AutomationScript::Complete() {
    _finished = true;
    Log::Info("[Automation] {} played to its end after {} frames", _fileName, Time::FrameCount());
    if (Application* app = Application::Instance()) {
        app->RequestQuit();
    }
}

AutomationScript::Progress AutomationScript::Fail(const AutomationCommand& command, std::string_view what) {
    _failure = fmt::format("{}:{}: {}", _fileName, command.line, what);
    _finished = true;
    Log::Error("[Automation] {}", _failure);
    if (Application* app = Application::Instance()) {
        app->RequestQuit();
    }
    return Progress::Failed;
}

bool AutomationScript::CheckOnScreen(const AutomationCommand& command, Vec2 screenPoint, std::string& problem) const {
    const Vec2 size = Screen::Size();
    if (screenPoint.x >= 0.0f && screenPoint.y >= 0.0f && screenPoint.x < size.x && screenPoint.y < size.y) {
        return true;
    }
    problem = fmt::format("{}: the point at screen pixel ({}, {}) is off the {}x{} screen", CommandName(command.type),
                          TreeDump::Number(screenPoint.x), TreeDump::Number(screenPoint.y), Screen::Width(), Screen::Height());
    return false;
}

AutomationScript::Progress AutomationScript::Begin(const AutomationCommand& command) {
    Application* app = Application::Instance();
    if (!app) {
        return Fail(command, "no game is running");
    }
    _startTime = Time::GameTime();
    std::string problem;
    switch (command.type) {
        case AutomationCommandType::Wait:
        case AutomationCommandType::WaitUntil:
            return Continue(command);
        case AutomationCommandType::Tap:
        case AutomationCommandType::TapNode:
        case AutomationCommandType::TapLink: {
            if (command.type == AutomationCommandType::Tap) {
                _screenFrom = ReferenceToScreen(command.point);
            } else {
                const char* name = command.type == AutomationCommandType::TapLink ? "tap-link" : "tap-node";
                Node* node = FindNode(command.argument);
                if (!node) {
                    return Fail(command, fmt::format("{}: there is no node '{}'", name, command.argument));
                }
                if (!node->ActiveInHierarchy()) {
                    return Fail(command, fmt::format("{}: '{}' is inactive", name, command.argument));
                }
                Vec2 target = node->LocalRect().Center();
                if (command.type == AutomationCommandType::TapLink) {
                    // The middle of the link's first piece, as the text laid it out.
                    Text* text = node->GetComponent<Text>();
                    const std::vector<Text::LinkBox> boxes = text ? text->LinkBoxes() : std::vector<Text::LinkBox>();
                    const auto box = std::find_if(boxes.begin(), boxes.end(),
                                                  [&](const Text::LinkBox& b) { return b.id == command.link; });
                    if (box == boxes.end()) {
                        return Fail(command, fmt::format("tap-link: '{}' shows no link '{}'", command.argument, command.link));
                    }
                    target = box->rect.Center();
                }
                _screenFrom = Canvas::LocalToScreen(*node, target);
                // A tap that something else (a popup's input shield while it opens, another
                // element on top) would swallow is a failure here, not a silent success.
                if (std::string over; CheckOnScreen(command, _screenFrom, problem) && !TakesInputAt(*node, _screenFrom, over)) {
                    return Fail(command, fmt::format("{}: '{}' would not get the tap: '{}' is over it", name,
                                                     command.argument, over));
                }
            }
            if (!CheckOnScreen(command, _screenFrom, problem)) {
                return Fail(command, problem);
            }
            _phase = 1;
            return PushTouch(SDL_FINGERDOWN, 0, _screenFrom) ? Progress::Waiting : Fail(command, "can't queue the touch");
        }
        case AutomationCommandType::Drag:
            _screenFrom = ReferenceToScreen(command.point);
            _screenTo = ReferenceToScreen(command.to);
            if (!CheckOnScreen(command, _screenFrom, problem) || !CheckOnScreen(command, _screenTo, problem)) {
                return Fail(command, problem);
            }
            _phase = 1;
            return PushTouch(SDL_FINGERDOWN, 0, _screenFrom) ? Progress::Waiting : Fail(command, "can't queue the touch");
        case AutomationCommandType::Pinch: {
            _screenFrom = ReferenceToScreen(command.point);
            _screenFromDistance = command.fromDistance * ReferenceToScreenScale();
            _screenToDistance = command.toDistance * ReferenceToScreenScale();
            const Vec2 widest(std::max(_screenFromDistance, _screenToDistance) * 0.5f, 0.0f);
            if (!CheckOnScreen(command, _screenFrom - widest, problem) ||
                !CheckOnScreen(command, _screenFrom + widest, problem)) {
                return Fail(command, problem);
            }
            const Vec2 half(_screenFromDistance * 0.5f, 0.0f);
            _phase = 1;
            const bool queued = PushTouch(SDL_FINGERDOWN, 0, _screenFrom - half) &&
                                PushTouch(SDL_FINGERDOWN, 1, _screenFrom + half);
            return queued ? Progress::Waiting : Fail(command, "can't queue the touches");
        }
        case AutomationCommandType::Key:
            _phase = 1;
            return PushKey(SDL_KEYDOWN, command.key) ? Progress::Waiting : Fail(command, "can't queue the key");
        case AutomationCommandType::Shot:
            if (!CreateParentFolder(command.argument) || !app->SaveScreenshot(command.argument)) {
                return Fail(command, fmt::format("shot: can't save the screenshot '{}' (see the log)", command.argument));
            }
            Log::Info("[Automation] Saved {}", command.argument);
            return Progress::Done;
        case AutomationCommandType::DumpTree: {
            const std::string dump = DumpTree(command.isAll);
            bool written = CreateParentFolder(command.argument);
            if (written) {
                std::ofstream out(command.argument, std::ios::binary | std::ios::trunc);
                out << dump;
                out.flush();
                written = static_cast<bool>(out);
            }
            if (!written) {
                return Fail(command, fmt::format("dump-tree: can't write '{}'", command.argument));
            }
            Log::Info("[Automation] Saved {}", command.argument);
            return Progress::Done;
        }
        case AutomationCommandType::Console: {
            const DebugCommandResult result = DebugConsole::Execute(command.argument);
            if (!result.HasRun()) {
                return Fail(command, fmt::format("console: '{}' did not run: {}", command.argument, result.Message));
            }
            return Progress::Done;
        }
        case AutomationCommandType::Quit:
            Complete();
            return Progress::Done;
    }
    return Progress::Done;
}

AutomationScript::Progress AutomationScript::Continue(const AutomationCommand& command) {
    const double elapsed = Time::GameTime() - _startTime;
    const bool timeIsUp = elapsed + TimeEpsilon >= command.seconds;
    switch (command.type) {
        case AutomationCommandType::Wait:
            return timeIsUp ? Progress::Done : Progress::Waiting;
        case AutomationCommandType::WaitUntil: {
            const Node* node = FindNode(command.argument);
            const bool isActive = node && node->ActiveInHierarchy();
            std::string over;
            if (isActive && (!command.isInteractive ||
                             TakesInputAt(*node, Canvas::LocalToScreen(*node, node->LocalRect().Center()), over))) {
                return Progress::Done;
            }
            if (!timeIsUp) {
                return Progress::Waiting;
            }
            if (isActive) {
                return Fail(command, fmt::format("wait-until: '{}' could still not take input after {} s",
                                                 command.argument, command.seconds));
            }
            if (node) {
                return Fail(command, fmt::format("wait-until: '{}' is still inactive after {} s", command.argument,
                                                 command.seconds));
            }
            return Fail(command, fmt::format("wait-until: no node '{}' appeared within {} s", command.argument,
                                             command.seconds));
        }
        case AutomationCommandType::Tap:
        case AutomationCommandType::TapNode:
        case AutomationCommandType::TapLink:
        case AutomationCommandType::Key:
            // The press went in one frame; the release goes in the next; the frame after that
            // has seen it.
            if (_phase == 1) {
                _phase = 2;
                const bool queued = command.type == AutomationCommandType::Key ? PushKey(SDL_KEYUP, command.key)
                                                                               : PushTouch(SDL_FINGERUP, 0, _screenFrom);
                return queued ? Progress::Waiting : Fail(command, "can't queue the release");
            }
            return Progress::Done;
        case AutomationCommandType::Drag:
        case AutomationCommandType::Pinch: {
            const bool isDrag = command.type == AutomationCommandType::Drag;
            if (_phase == 1) {
                // The fingers move evenly in game time, one step each frame, until the time is up.
                const float t = timeIsUp || command.seconds <= 0.0 ? 1.0f : static_cast<float>(elapsed / command.seconds);
                bool queued = false;
                if (isDrag) {
                    queued = PushTouch(SDL_FINGERMOTION, 0, _screenFrom + (_screenTo - _screenFrom) * t);
                } else {
                    const Vec2 half((_screenFromDistance + (_screenToDistance - _screenFromDistance) * t) * 0.5f, 0.0f);
                    queued = PushTouch(SDL_FINGERMOTION, 0, _screenFrom - half) &&
                             PushTouch(SDL_FINGERMOTION, 1, _screenFrom + half);
                }
                if (!queued) {
                    return Fail(command, "can't queue the movement");
                }
                if (timeIsUp) {
                    _phase = 2;
                }
                return Progress::Waiting;
            }
            if (_phase == 2) {
                _phase = 3;
                const bool queued = isDrag ? PushTouch(SDL_FINGERUP, 0, _lastFinger[0])
                                           : PushTouch(SDL_FINGERUP, 0, _lastFinger[0]) &&
                                                 PushTouch(SDL_FINGERUP, 1, _lastFinger[1]);
                return queued ? Progress::Waiting : Fail(command, "can't queue the release");
            }
            return Progress::Done;
        }
        case AutomationCommandType::Shot:
        case AutomationCommandType::DumpTree:
        case AutomationCommandType::Console:
        case AutomationCommandType::Quit:
            return Progress::Done;
    }
    return Progress::Done;
}

bool AutomationScript::PushTouch(Uint32 type, int finger, Vec2 screenPoint) {
    const Vec2 size = glm::max(Screen::Size(), Vec2(1.0f));
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = ScriptTouchDevice;
    event.tfinger.fingerId = ScriptFingerBase + finger;
    event.tfinger.x = screenPoint.x / size.x;
    event.tfinger.y = screenPoint.y / size.y;
    const Vec2 previous = type == SDL_FINGERDOWN ? screenPoint : _lastFinger[finger];
    event.tfinger.dx = (screenPoint.x - previous.x) / size.x;
    event.tfinger.dy = (screenPoint.y - previous.y) / size.y;
    event.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    if (Application* app = Application::Instance(); app && app->Window()) {
        event.tfinger.windowID = SDL_GetWindowID(app->Window());
    }
    _lastFinger[finger] = screenPoint;
    if (SDL_PushEvent(&event) != 1) {
        Log::Error("[Automation] Can't queue a touch: {}", SDL_GetError());
        return false;
    }
    return true;
}

bool AutomationScript::PushKey(Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    if (Application* app = Application::Instance(); app && app->Window()) {
        event.key.windowID = SDL_GetWindowID(app->Window());
    }
    if (SDL_PushEvent(&event) != 1) {
        Log::Error("[Automation] Can't queue a key: {}", SDL_GetError());
        return false;
    }
    return true;
}

Node* AutomationScript::FindNode(std::string_view path) {
    if (Node* node = FindBelow(SceneManager::SceneRoot(), path)) {
        return node;
    }
    return FindBelow(SceneManager::PersistentRoot(), path);
}

float AutomationScript::ReferenceToScreenScale() {
    return CanvasScaler::ComputeScaleFactor(Screen::Size(), Theme::ReferenceResolution, Theme::CanvasMatch);
}

Vec2 AutomationScript::ReferenceToScreen(Vec2 referencePoint) {
    // The canvas is centred on the screen, so the reference canvas's middle is the screen's.
    return Screen::Size() * 0.5f + (referencePoint - Theme::ReferenceResolution * 0.5f) * ReferenceToScreenScale();
}

Rect AutomationScript::ScreenRect(const Node& node) {
    const Rect local = node.LocalRect();
    const Vec2 corners[4] = {
        Canvas::LocalToScreen(node, {local.x, local.y}),
        Canvas::LocalToScreen(node, {local.x, local.y + local.height}),
        Canvas::LocalToScreen(node, {local.x + local.width, local.y + local.height}),
        Canvas::LocalToScreen(node, {local.x + local.width, local.y}),
    };
    return Rect::Bounds(corners);
}

std::string AutomationScript::DumpTree(bool withPool) {
    std::string out;
    for (Node* root : {SceneManager::SceneRoot(), SceneManager::PersistentRoot()}) {
        for (const auto& child : root->Children()) {
            AppendTree(*child, {}, withPool, out);
        }
    }
    return out;
}

bool AutomationScript::TakesInputAt(const Node& node, Vec2 screenPoint, std::string& over) {
    over.clear();
    const RaycastResult hit = EventSystem::Raycast(screenPoint);
    const Node* target = hit.node.Get();
    if (!target) {
        over = "nothing";
        return false;
    }
    // The node itself, a part of it, or what it sits on (a label's button) gets the tap.
    if (target == &node || target->IsChildOf(&node) || node.IsChildOf(target)) {
        return true;
    }
    over = ScriptPathOf(*target);
    return false;
}

std::string AutomationScript::ScriptPathOf(const Node& node) {
    std::vector<const Node*> chain;
    for (const Node* at = &node; at && at != SceneManager::SceneRoot() && at != SceneManager::PersistentRoot();
         at = at->Parent()) {
        chain.push_back(at);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        path = ScriptPath(**it, path);
    }
    return path;
}

}  // namespace orvia
