#include "analytics/Debug.h"

#include "analytics/AnalyticsEvents.h"

#include "analytics/AnalyticsTestSupport.h"
#include "support/TaskTestLoop.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orvia {
namespace {

using AnalyticsCore::Debug;
using test::TaskTestLoop;

class AnalyticsDebugTest : public ::testing::Test {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& entry : Debug::Data()) {
            messages.push_back(entry.Message);
        }
        return messages;
    }

    testing::AnalyticsReset reset;
    TaskTestLoop loop;
};

TEST_F(AnalyticsDebugTest, EntriesAgeWithGameTimeAndGoWhenTheirTimeIsUp) {
    Debug::SetEnabled(true);
    Debug::SetEventShowTime(1);
    AnalyticsEvents::ItemClick();
    loop.Frames(30);
    AnalyticsEvents::MissClick();
    loop.Frames(29);  // 59 frames: just under a second
    EXPECT_EQ(Messages(), (std::vector<std::string>{"itemclick: ", "missclick: "}));
    loop.Frames(2);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"missclick: "}));

    // Paused game time holds the entries.
    loop.SetPaused(true);
    loop.Frames(120);
    EXPECT_EQ(Debug::Data().size(), 1u);
    loop.SetPaused(false);
    loop.Frames(40);
    EXPECT_TRUE(Debug::Data().empty());
}

TEST_F(AnalyticsDebugTest, TurnedOffItNeitherListsNorAges) {
    AnalyticsEvents::ItemClick();
    EXPECT_TRUE(Debug::Data().empty());

    Debug::SetEnabled(true);
    Debug::SetEventShowTime(1);
    AnalyticsEvents::ItemClick();
    Debug::SetEnabled(false);
    loop.Frames(120);
    ASSERT_EQ(Debug::Data().size(), 1u);
    EXPECT_FLOAT_EQ(Debug::Data()[0].ShowTime, 1.0f);
}

// Begins and ends one ImGui frame around a frame of the loop, as the debug console will.
class ImGuiFrame {
public:
    explicit ImGuiFrame(ImVec2 displaySize) {
        _context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = displaySize;
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    }
    ~ImGuiFrame() { ImGui::DestroyContext(_context); }
    ImGuiFrame(const ImGuiFrame&) = delete;
    ImGuiFrame& operator=(const ImGuiFrame&) = delete;

private:
    ImGuiContext* _context;
};

TEST_F(AnalyticsDebugTest, TheBoxSpansTheScreenAboveTheBottomWithTheNewestEventFirstInLargeWhiteText) {
    Debug::SetEnabled(true);
    AnalyticsEvents::ContentLoadError("old");
    AnalyticsEvents::ItemClick();

    // Without a context, and outside a frame, there is nothing to draw into.
    loop.Frame();
    ImGuiFrame gui({1080.0f, 1920.0f});
    loop.Frame();
    EXPECT_EQ(ImGui::FindWindowByName("Analytics events"), nullptr);

    ImGui::NewFrame();
    loop.Frame();
    ImGui::Render();

    ImGuiWindow* window = ImGui::FindWindowByName("Analytics events");
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->Pos.x, 0.0f);
    EXPECT_FLOAT_EQ(window->Pos.y, 1920.0f - 500.0f);
    EXPECT_FLOAT_EQ(window->Size.x, 1080.0f);
    EXPECT_FLOAT_EQ(window->Size.y, 400.0f);

    // The text's glyphs are the white quads, drawn in reading order: a quad left of the one before
    // it starts a new line. Spaces draw nothing.
    struct Line {
        int glyphs = 0;
        float top = 0.0f;
    };
    std::vector<Line> lines;
    float previousLeft = 1e9f;
    const ImVector<ImDrawVert>& vertices = window->DrawList->VtxBuffer;
    for (int i = 0; i + 3 < vertices.Size; i += 4) {
        if (vertices[i].col != IM_COL32(255, 255, 255, 255)) {
            continue;
        }
        if (vertices[i].pos.x < previousLeft) {
            lines.push_back({0, vertices[i].pos.y});
        }
        previousLeft = vertices[i].pos.x;
        ++lines.back().glyphs;
        lines.back().top = std::min(lines.back().top, vertices[i].pos.y);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].glyphs, 10);  // "itemclick:"
    EXPECT_EQ(lines[1].glyphs, 27);  // "contentloaderror: error: old;"
    // Size 50 text: the tallest glyphs of the two lines are 50 pixels apart plus the item spacing.
    EXPECT_NEAR(lines[1].top - lines[0].top, 50.0f + ImGui::GetStyle().ItemSpacing.y, 1.0f);
}

}  // namespace
}  // namespace orvia
