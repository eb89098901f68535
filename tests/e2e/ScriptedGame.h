#pragma once

// Runs the real game binary headless with automation scripts against the demonstration content,
// in a data folder of its own that lives as long as this object, and reads what it leaves: tree
// dumps, the progress files, the cached bundles.

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/DecodedBundle.h"
#include "save/DataStorage.h"
#include "save/LevelProgressData.h"

#include "content/BundleTestSupport.h"
#include "support/TempFolder.h"

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orvia::test {

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    bool Contains(const ScreenRect& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width && other.y + other.height <= y + height;
    }
};

// One line of a tree dump.
struct DumpedNode {
    // The path without the numbers of same-named siblings ("Items/HiddenLevelItem"), for
    // looking nodes up by kind; scriptPath is the path as written ("Items/HiddenLevelItem[3]").
    std::string path;
    bool isActive = false;
    ScreenRect rect;
    std::optional<std::string> text;
    std::string scriptPath;
    bool isTappable = false;
    bool isClipped = false;
};

class ScriptedGame {
public:
    static constexpr const char* ItemsPath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items";
    static constexpr const char* PicturePath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background";
    static constexpr const char* ViewPath = "Canvas/LevelScreen/Field/GameView";
    // The demo's consent region answers "in the region": welcome, then the personalisation page,
    // each tapped once it has faded in.
    static constexpr const char* AcceptConsent =
        "wait-until PopupManager/GDPRPopup/Frame/Welcome 30\nwait 0.6\n"
        "tap-node PopupManager/GDPRPopup/Frame/Welcome/Buttons/Primary\n"
        "wait-until PopupManager/GDPRPopup/Frame/Personalize 20\nwait 0.6\n"
        "tap-node PopupManager/GDPRPopup/Frame/Personalize/Buttons/Primary\n";
    // Taps stay this far inside the view's edges.
    static constexpr float Margin = 12.0f;

    // Runs the game with `script` (and `--open-level` when `openLevel` is given); the exit code,
    // with the game's output in Log().
    int Play(const std::string& name, const std::string& script, const std::string& openLevel = {}) {
        const std::filesystem::path file = _folder.Path() / (name + ".script");
        std::ofstream(file) << script;
        const std::filesystem::path logFile = _folder.Path() / (name + ".log");
        std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + ORVIA_BINARY_DIR +
                              "/orvia' --headless --content-dir '" +
                              (_content.empty() ? testing::DemoContent::Get().Server() : _content).string() +
                              "' --data-dir '" + Data().string() + "' --script '" + file.string() + "'";
        if (!openLevel.empty()) {
            command += " --open-level '" + openLevel + "'";
        }
        command += " --window " + std::to_string(_width) + "x" + std::to_string(_height);
        if (!_hasHouseAds) {
            // A folder the server does not have: every ad load finds nothing to fill, so no
            // interstitial or banner comes between a script and the screens it drives.
            command += " --setting ads_server_url=no-house-ads/";
        }
        if (!_safeArea.empty()) {
            command += " --safe-area " + _safeArea;
        }
        command += " > '" + logFile.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(logFile);
        _log.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The window the game runs in (540 x 960 unless set); taps and drags are converted from its
    // pixels to the reference canvas the way the game's canvases map it.
    void SetWindow(int width, int height) {
        _width = width;
        _height = height;
    }
    // Pretends the screen has these insets (pixels, "LEFT,TOP,RIGHT,BOTTOM"); empty for none.
    void SetSafeArea(std::string insets) { _safeArea = std::move(insets); }
    glm::vec2 ToReference(glm::vec2 pixel) const {
        const glm::vec2 window(static_cast<float>(_width), static_cast<float>(_height));
        const float scale = std::exp2(0.5f * std::log2(window.x / 1080.0f) + 0.5f * std::log2(window.y / 1920.0f));
        return (pixel - window * 0.5f) / scale + glm::vec2(540.0f, 960.0f);
    }
    // Whether the game gets the demo's house ads (off unless a test is about ads).
    void SetHouseAds(bool hasHouseAds) { _hasHouseAds = hasHouseAds; }
    // Serves this content folder instead of the shared demo content.
    void SetContent(std::filesystem::path folder) { _content = std::move(folder); }

    const std::string& Log() const { return _log; }
    std::filesystem::path Data() const { return _folder.Path() / "data"; }
    std::filesystem::path File(const std::string& name) const { return _folder.Path() / name; }

    static std::vector<DumpedNode> ReadDump(const std::filesystem::path& dump) {
        std::vector<DumpedNode> nodes;
        std::ifstream in(dump);
        std::string line;
        const std::regex pattern(
            R"re(^([^\t]+)\t(active|inactive)\t\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\)(\t"(.*)")?)re");
        while (std::getline(in, line)) {
            std::smatch match;
            if (std::regex_search(line, match, pattern)) {
                static const std::regex number(R"(\[[0-9]+\](/|$))");
                DumpedNode node{std::regex_replace(match[1].str(), number, "$1"), match[2] == "active",
                                {std::stof(match[3]), std::stof(match[4]), std::stof(match[5]), std::stof(match[6])}};
                node.scriptPath = match[1];
                if (match[8].matched) {
                    node.text = match[8];
                }
                // The marks follow the text (whose closing quote ends the match).
                const std::string tail = match.suffix();
                node.isTappable = tail.find("\ttappable") != std::string::npos;
                node.isClipped = tail.find("\tclipped") != std::string::npos;
                nodes.push_back(std::move(node));
            }
        }
        return nodes;
    }

    static std::optional<DumpedNode> Find(const std::vector<DumpedNode>& nodes, const std::string& path) {
        for (const DumpedNode& node : nodes) {
            if (node.path == path) {
                return node;
            }
        }
        return std::nullopt;
    }

    // The bundle of a demo level, as the server has it.
    static BundleDocument Document(const std::string& levelName) {
        for (const auto& info : testing::DemoContent::Get().Summary().Levels) {
            if (info.Name == levelName) {
                std::string error;
                const auto archive = BundleArchive::Open(testing::DemoContent::Get().Server() / "Android" / info.DataPath, error);
                BundleDocument document;
                if (archive && DecodedBundle::ReadDocument(*archive, document, error)) {
                    return document;
                }
            }
        }
        return {};
    }

    // Where the centre of an item lies on screen with the picture at `picture`.
    static glm::vec2 ItemOnScreen(const BundleDocument& document, const ScreenRect& picture, std::size_t index) {
        const glm::vec2 centre = BundleDocument::CentreForPosition(document.Kind, document.Items[index].Position());
        return {picture.x + centre.x * picture.width / static_cast<float>(document.Background.Rect.Width),
                picture.y + centre.y * picture.height / static_cast<float>(document.Background.Rect.Height)};
    }

    static bool IsInside(const ScreenRect& view, glm::vec2 point) {
        return point.x >= view.x + Margin && point.x <= view.x + view.width - Margin && point.y >= view.y + Margin &&
               point.y <= view.y + view.height - Margin;
    }

    // A fling of the picture far past one of its ends: once the elastic edge has pulled it back
    // it lies flush with the view on that side.
    std::string FlingTo(const ScreenRect& view, bool showLeftEdge) const {
        const float y = ToReference({0.0f, view.y + view.height * 0.5f}).y;
        const float left = ToReference({view.x + Margin, 0.0f}).x;
        const float right = ToReference({view.x + view.width - Margin, 0.0f}).x;
        std::ostringstream script;
        for (int i = 0; i < 2; ++i) {
            const float from = showLeftEdge ? left : right;
            const float to = showLeftEdge ? right : left;
            script << "drag " << from << ' ' << y << ' ' << to << ' ' << y << " 0.3\n";
        }
        script << "wait 2\n";
        return script.str();
    }

    // "tap X Y" in reference pixels for each screen point, with time for the claim between.
    std::string Taps(const std::vector<glm::vec2>& points) const {
        std::ostringstream taps;
        for (const glm::vec2 point : points) {
            taps << Tap(point) << "wait 0.6\n";
        }
        return taps.str();
    }

    std::string Tap(glm::vec2 point) const {
        const glm::vec2 reference = ToReference(point);
        std::ostringstream tap;
        tap << "tap " << reference.x << ' ' << reference.y << "\n";
        return tap.str();
    }

    // The items of a level split by the side the picture must be flush with to show them: first
    // the ones seen flush left, then flush right. False when an item can be seen with neither.
    // Sorts the items by where they can be tapped: with the picture flush left, else flush right,
    // else (a picture so wide that both leave a strip between them) where the level opens it,
    // centred, as `picture` shows it. False when some item is in none of them.
    static bool SplitItems(const BundleDocument& document, const ScreenRect& picture, const ScreenRect& view,
                           std::vector<glm::vec2>& left, std::vector<glm::vec2>& right,
                           std::vector<glm::vec2>& opening) {
        ScreenRect flushLeft = picture;
        flushLeft.x = view.x;
        ScreenRect flushRight = picture;
        flushRight.x = view.x + view.width - picture.width;
        for (std::size_t i = 0; i < document.Items.size(); ++i) {
            if (const glm::vec2 point = ItemOnScreen(document, flushLeft, i); IsInside(view, point)) {
                left.push_back(point);
            } else if (const glm::vec2 other = ItemOnScreen(document, flushRight, i); IsInside(view, other)) {
                right.push_back(other);
            } else if (const glm::vec2 middle = ItemOnScreen(document, picture, i); IsInside(view, middle)) {
                opening.push_back(middle);
            } else {
                return false;
            }
        }
        return true;
    }

    // A fling to each side and taps on every item where that side shows it: the script that
    // finishes a level opened as `picture` and `view` show it. False when an item is out of reach.
    bool FindEveryItem(const BundleDocument& document, const ScreenRect& picture, const ScreenRect& view,
                       std::string& script) const {
        std::vector<glm::vec2> left;
        std::vector<glm::vec2> right;
        std::vector<glm::vec2> opening;
        if (!SplitItems(document, picture, view, left, right, opening)) {
            return false;
        }
        script = Taps(opening) + FlingTo(view, true) + Taps(left) + FlingTo(view, false) + Taps(right);
        return true;
    }

    // The first released plain level of the demo content with a few items; empty when none.
    static std::string PlainLevel() {
        for (const auto& info : testing::DemoContent::Get().Summary().Levels) {
            if (info.Kind == BundleLevelKind::Plain && info.IsReleased && info.ItemCount >= 4) {
                return info.Name;
            }
        }
        return {};
    }

    std::optional<LevelProgressData> Progress(const std::string& levelName) const {
        const std::string file = levelName + std::string(DataStorage::ProgressExtension);
        std::ifstream in(Data() / DataStorage::SaveFolderName / file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        return LevelProgressData::FromRecord(bytes, error);
    }

    std::size_t FoundCount(const std::string& levelName) const {
        const auto progress = Progress(levelName);
        std::size_t found = 0;
        for (const auto& entry : progress ? progress->Map : std::vector<LevelProgressEntry>{}) {
            found += entry.IsFound ? 1 : 0;
        }
        return found;
    }

    bool IsBundleCached(const std::string& levelName) const {
        return std::filesystem::exists(Data() / DataStorage::ContentFolderName /
                                       (levelName + std::string(DataStorage::BundleExtension)));
    }

private:
    testing::TempFolder _folder;
    std::string _log;
    int _width = 540;
    int _height = 960;
    bool _hasHouseAds = false;
    std::filesystem::path _content;
    std::string _safeArea;
};

}  // namespace orvia::test
