/*
 * Steps an application on a fake clock while a recorder writes one line per frame, then reads the
 * file back and compares frame number, microseconds and label. A component that pushes the clock
 * forward plays the part of slow work, so the expected times are exact. The end of the first frame
 * only starts the measurement, so four steps give three lines. Where the file is read back, the
 * recorder's scope has ended first.
 */
#include "app/FrameTimeRecorder.h"

#include "app/AutomationScript.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;
using testing::TempFolder;

struct Line {
    int frame = 0;
    long long micros = 0;
    int label = 0;
};

// Stops at the first entry that does not yield three integers. A file that cannot be opened gives
// an empty list, not an error.
std::vector<Line> ReadLines(const std::filesystem::path& path) {
    std::vector<Line> lines;
    std::ifstream in(path);
    Line line;
    while (in >> line.frame >> line.micros >> line.label) {
        lines.push_back(line);
    }
    return lines;
}

// Work that takes game time: the n-th frame moves the clock on by slowness[n] beyond the step.
class SlowFrames final : public Component {
public:
    // Not owned. It must be set before the first frame that has an entry in slowness, because
    // Update goes through it then.
    FakeClock* clock = nullptr;
    std::vector<std::chrono::microseconds> slowness;
    std::size_t frame = 0;

    void Update() override {
        if (frame < slowness.size()) {
            clock->Advance(slowness[frame]);
        }
        ++frame;
    }
};

TEST(FrameTimeRecorderTest, EachFrameIsTheTimeSinceTheEndOfTheOneBeforeWithTheLabelThatFedIt) {
    TempFolder folder;
    TestApplication app;
    auto* slow = app.SceneRoot()->CreateChild("Slow")->AddComponent<SlowFrames>();
    slow->clock = &app.Clock();
    slow->slowness = {0us, 0us, 5000us, 0us};
    const std::filesystem::path file = folder.Path() / "frames.txt";
    // Captured by reference below, so it is declared outside the recorder's scope and outlives it.
    int label = 0;
    {
        // The label is read at the end of each frame, after whatever moves it on there (the
        // script), and written with the frame that follows.
        FrameTimeRecorder recorder(file.string(), app.Clock(), [&label] { return ++label * 10; });
        ASSERT_TRUE(recorder.IsOpen());
        app.StepFrames(4);
        EXPECT_EQ(recorder.FramesWritten(), 3u);
    }
    const std::vector<Line> lines = ReadLines(file);
    ASSERT_EQ(lines.size(), 3u);
    const long long step = std::chrono::duration_cast<std::chrono::microseconds>(TestApplication::FrameDelta).count();
    // Index 2 of slowness is the third frame stepped, and the first step has no line, so the 5000
    // us land on the second line.
    const long long expected[3] = {step, step + 5000, step};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].frame, i + 1);
        EXPECT_EQ(lines[i].micros, expected[i]) << "frame " << i + 1;
        EXPECT_EQ(lines[i].label, (i + 1) * 10) << "frame " << i + 1;
    }
}

TEST(FrameTimeRecorderTest, FramesCarryTheScriptLineThatPlayedIntoThem) {
    TempFolder folder;
    TestApplication app;
    const AutomationParseResult parsed = AutomationScript::Parse("wait 0.05\n\n# a pause\nwait 0.05\n", "t.script");
    ASSERT_TRUE(parsed.IsOk()) << parsed.error;
    AutomationScript script("t.script", parsed.commands);
    EXPECT_EQ(script.CurrentLine(), 0);
    script.Start();
    const std::filesystem::path file = folder.Path() / "frames.txt";
    {
        FrameTimeRecorder recorder(file.string(), app.Clock(), [&script] { return script.CurrentLine(); });
        ASSERT_TRUE(app.RunUntil([&] { return script.IsFinished(); }, 100));
    }
    EXPECT_EQ(script.CurrentLine(), 0);
    std::vector<int> labels;
    for (const Line& line : ReadLines(file)) {
        // A wait can span several frames, so runs of one label collapse: 1, 1, 4, 4 becomes 1, 4.
        if (labels.empty() || labels.back() != line.label) {
            labels.push_back(line.label);
        }
    }
    EXPECT_EQ(labels, (std::vector<int>{1, 4}));
    script.Finish();
}

TEST(FrameTimeRecorderTest, AFileThatCannotBeWrittenRecordsNothing) {
    TempFolder folder;
    TestApplication app;
    // The folder "missing" is not created, so the file cannot be opened. Frames stepped afterwards
    // must leave the count at zero.
    FrameTimeRecorder recorder((folder.Path() / "missing" / "frames.txt").string(), app.Clock(), {});
    EXPECT_FALSE(recorder.IsOpen());
    app.StepFrames(3);
    EXPECT_EQ(recorder.FramesWritten(), 0u);
}

}  // namespace
}  // namespace orvia
