// The real game binary, headless, driven by automation scripts against the demonstration
// content: accept the consent, open a plain level, tap every item where its bundle says it lies
// on the picture, leave half way and come back, and check the progress file the game leaves.

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/DecodedBundle.h"
#include "save/DataStorage.h"
#include "save/LevelProgressData.h"

#include "content/BundleTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace orvia::test {
namespace {

constexpr const char* ItemsPath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background/Items";
constexpr const char* PicturePath = "Canvas/LevelScreen/Field/GameView/GameContainer/Background";
constexpr const char* ViewPath = "Canvas/LevelScreen/Field/GameView";
// Taps stay this far inside the view's edges.
constexpr float Margin = 12.0f;
// The default window is half the reference canvas in both directions.
constexpr float ReferencePerPixel = 2.0f;

struct ScreenRect {
    float x = 0, y = 0, width = 0, height = 0;
};

class PlayLevelEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto& levels = testing::DemoContent::Get().Summary().Levels;
        for (const auto& info : levels) {
            if (info.Kind == BundleLevelKind::Plain && info.IsReleased && info.ItemCount >= 4) {
                level = info;
                break;
            }
        }
        ASSERT_FALSE(level.Name.empty()) << "the demo content has a plain level";
        std::string error;
        const auto archive = BundleArchive::Open(testing::DemoContent::Get().Server() / "Android" / level.DataPath, error);
        ASSERT_NE(archive, nullptr) << error;
        ASSERT_TRUE(DecodedBundle::ReadDocument(*archive, document, error)) << error;
    }

    // Runs the game with `script`; the exit code, with the log in `log`.
    int Play(const std::string& name, const std::string& script) {
        const std::filesystem::path file = folder.Path() / (name + ".script");
        std::ofstream(file) << script;
        const std::filesystem::path logFile = folder.Path() / (name + ".log");
        const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '") + ORVIA_BINARY_DIR +
                                    "/orvia' --headless --content-dir '" +
                                    testing::DemoContent::Get().Server().string() + "' --data-dir '" + Data().string() +
                                    "' --open-level '" + level.Name + "' --script '" + file.string() + "' > '" +
                                    logFile.string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(logFile);
        log.assign(std::istreambuf_iterator<char>(in), {});
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::filesystem::path Data() const { return folder.Path() / "data"; }

    // A node's rect on screen from a tree dump.
    static std::optional<ScreenRect> RectOf(const std::filesystem::path& dump, const std::string& path) {
        std::ifstream in(dump);
        std::string line;
        const std::regex pattern(R"(^([^\t]+)\t(active|inactive)\t\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+), ([-0-9.]+)\))");
        while (std::getline(in, line)) {
            std::smatch match;
            if (std::regex_search(line, match, pattern) && match[1] == path) {
                return ScreenRect{std::stof(match[3]), std::stof(match[4]), std::stof(match[5]), std::stof(match[6])};
            }
        }
        return std::nullopt;
    }

    // Where the centre of item `index` lies on screen with the picture at `picture`.
    glm::vec2 ItemOnScreen(const ScreenRect& picture, std::size_t index) const {
        const glm::vec2 centre = BundleDocument::CentreForPosition(document.Kind, document.Items[index].Position());
        return {picture.x + centre.x * picture.width / static_cast<float>(document.Background.Rect.Width),
                picture.y + centre.y * picture.height / static_cast<float>(document.Background.Rect.Height)};
    }

    static bool IsInside(const ScreenRect& view, glm::vec2 point) {
        return point.x >= view.x + Margin && point.x <= view.x + view.width - Margin && point.y >= view.y + Margin &&
               point.y <= view.y + view.height - Margin;
    }

    // A fling of the picture far past one of its ends: once the elastic edge has pulled it back it
    // lies flush with the view on that side.
    static std::string FlingTo(const ScreenRect& view, bool showLeftEdge) {
        const float y = (view.y + view.height * 0.5f) * ReferencePerPixel;
        const float left = (view.x + Margin) * ReferencePerPixel;
        const float right = (view.x + view.width - Margin) * ReferencePerPixel;
        std::ostringstream script;
        for (int i = 0; i < 2; ++i) {
            if (showLeftEdge) {
                script << "drag " << left << ' ' << y << ' ' << right << ' ' << y << " 0.3\n";
            } else {
                script << "drag " << right << ' ' << y << ' ' << left << ' ' << y << " 0.3\n";
            }
        }
        script << "wait 2\n";
        return script.str();
    }

    // "tap X Y" in reference pixels for each of the items.
    static std::string Taps(const std::vector<glm::vec2>& points) {
        std::ostringstream taps;
        for (const glm::vec2 point : points) {
            taps << "tap " << point.x * ReferencePerPixel << ' ' << point.y * ReferencePerPixel << "\nwait 0.6\n";
        }
        return taps.str();
    }

    std::optional<LevelProgressData> Progress() const {
        const std::string file = level.Name + std::string(DataStorage::ProgressExtension);
        std::ifstream in(Data() / DataStorage::SaveFolderName / file, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        std::string error;
        return LevelProgressData::FromRecord(bytes, error);
    }

    std::size_t FoundCount() const {
        const auto progress = Progress();
        std::size_t found = 0;
        for (const auto& entry : progress ? progress->Map : std::vector<LevelProgressEntry>{}) {
            found += entry.IsFound ? 1 : 0;
        }
        return found;
    }

    DemoLevelInfo level;
    BundleDocument document;
    testing::TempFolder folder;
    std::string log;
};

TEST_F(PlayLevelEndToEndTest, EveryItemTappedWhereTheBundlePutsItCompletesTheLevelAcrossTwoSessions) {
    const std::string open = std::string("wait-until ") + ItemsPath + " 60\nwait 1\n";
    const std::filesystem::path dump = folder.Path() / "tree.txt";
    ASSERT_EQ(Play("first", "wait-until PopupManager/GDPRPopup 30\nwait 0.5\n"
                            "tap-node PopupManager/GDPRPopup/Frame/Buttons/Primary\n" +
                                open + "dump-tree " + dump.string() + "\nquit\n"),
              0)
        << log;
    const std::optional<ScreenRect> picture = RectOf(dump, PicturePath);
    const std::optional<ScreenRect> view = RectOf(dump, ViewPath);
    ASSERT_TRUE(picture && view) << "no field in the dump";
    ASSERT_EQ(FoundCount(), 0u) << "a started level has every item unfound";

    // The picture covers the view and is wider than it: each item is tapped with the picture
    // flush left or flush right, whichever shows it.
    ScreenRect flushLeft = *picture;
    flushLeft.x = view->x;
    ScreenRect flushRight = *picture;
    flushRight.x = view->x + view->width - picture->width;
    std::vector<glm::vec2> leftTaps;
    std::vector<glm::vec2> rightTaps;
    for (std::size_t i = 0; i < document.Items.size(); ++i) {
        if (const glm::vec2 point = ItemOnScreen(flushLeft, i); IsInside(*view, point)) {
            leftTaps.push_back(point);
        } else {
            const glm::vec2 other = ItemOnScreen(flushRight, i);
            ASSERT_TRUE(IsInside(*view, other)) << document.Items[i].Id << " can't be brought into view";
            rightTaps.push_back(other);
        }
    }
    ASSERT_FALSE(leftTaps.empty());

    // Some items, then the game is left.
    ASSERT_EQ(Play("second", open + FlingTo(*view, true) + Taps(leftTaps) + "quit\n"), 0) << log;
    EXPECT_EQ(FoundCount(), leftTaps.size()) << log;

    // Reopened, the found ones are claimed already: tapping the rest completes the level.
    ASSERT_EQ(Play("third", open + "dump-tree " + dump.string() + "\n" + FlingTo(*view, false) + Taps(rightTaps) +
                                "wait 1\nquit\n"),
              0)
        << log;
    EXPECT_EQ(RectOf(dump, PicturePath)->x, picture->x) << "the level opens the same way every time";
    const auto progress = Progress();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->Map.size(), document.Items.size());
    EXPECT_EQ(FoundCount(), document.Items.size()) << log;
}

}  // namespace
}  // namespace orvia::test
