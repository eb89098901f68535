/*
 * Checks that a sideways-scrolling row of level buttons shows its levels in order and gives its
 * buttons back for reuse. The fixture builds the row on a 1000 x 420 node of a LevelScene, and
 * each test drives it with SetData and Clear. The pool's idle count and the scene's count of
 * buttons made tell whether buttons were reused.
 */
#include "mainscreen/LevelsScroll.h"

#include "content/Level.h"
#include "engine/core/Node.h"
#include "engine/widgets/ScrollView.h"
#include "mainscreen/LevelButton.h"
#include "mainscreen/LevelListTestSupport.h"
#include "ui/Pool.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace orvia {
namespace {

using testing::LevelScene;

class LevelsScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.Server().SetRefusing(true);
        Node* node = scene.AddNode("Suggestions", {1000.0f, 420.0f});
        row = LevelsScroll::Build(*node);
        row->SetCellSize({300.0f, 240.0f});
        scene.App().StepFrames(1);
    }

    LevelScene scene;
    LevelsScroll* row = nullptr;
};

TEST_F(LevelsScrollTest, OneButtonPerLevelInOrderPlacedAtOnce) {
    const auto levels = LevelScene::MakeLevels(6, "suggested");
    // No frame is stepped after this call, so the positions read below must come from SetData
    // itself, not from a later layout pass.
    row->SetData(levels);
    ASSERT_EQ(row->Items().size(), 6u);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        LevelButton* button = row->Items()[i].Get();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Data(), levels[i]);
        EXPECT_EQ(button->GetNode()->Parent(), row->Container());
        EXPECT_EQ(button->GetNode()->Size(), Vec2(300.0f, 240.0f));
        // Laid out at once, left to right with the row's spacing.
        const Rect rect = button->GetNode()->WorldRect();
        if (i > 0) {
            const Rect before = row->Items()[i - 1]->GetNode()->WorldRect();
            // World rects carry the canvas scale, so the gap is divided by it to compare with a
            // spacing in canvas units.
            const float gap = (rect.x - before.Max().x) / row->Container()->LossyScale().x;
            EXPECT_NEAR(gap, LevelsScroll::DefaultSpacing, 0.01f);
        }
    }
    EXPECT_TRUE(row->Scroll()->IsHorizontal());
    EXPECT_FALSE(row->Scroll()->IsVertical());
    EXPECT_NEAR(row->Container()->Size().x, 6 * 300.0f + 5 * LevelsScroll::DefaultSpacing, 0.01f)
        << "the row is as wide as its buttons, so it scrolls";
}

TEST_F(LevelsScrollTest, ClearGivesTheButtonsBackAndTheNextRowReusesThem) {
    row->SetData(LevelScene::MakeLevels(4, "first"));
    const int made = scene.levelButtonsMade;
    std::vector<LevelButton*> buttons;
    for (const auto& item : row->Items()) {
        buttons.push_back(item.Get());
    }
    row->Clear();
    EXPECT_TRUE(row->Items().empty());
    EXPECT_EQ(Pool::IdleCount<LevelButton>(), 4u);
    for (LevelButton* button : buttons) {
        EXPECT_EQ(button->Data(), nullptr) << "released buttons forget their levels";
    }
    // Three buttons come out of the four idle ones, so the template must not run again.
    row->SetData(LevelScene::MakeLevels(3, "second"));
    EXPECT_EQ(scene.levelButtonsMade, made);
    EXPECT_EQ(row->Items().size(), 3u);
    row->Clear();
}

}  // namespace
}  // namespace orvia
