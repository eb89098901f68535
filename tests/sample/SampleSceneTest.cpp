/*
 * Loads the sample scene into a test application and drives it with simulated mouse touches, frame
 * by frame. The fixture's constructor registers and loads the scene, then steps two frames before
 * a test body looks up nodes by path. TouchSimulator steps the same application through its
 * callback, so a gesture advances the scene as well. The tests compare the picture with a
 * reference, then follow the play button's animation and the list's scrolling by reading node
 * transforms between steps.
 */
#include "sample/SampleScene.h"

#include "engine/render/Canvas.h"
#include "engine/widgets/ScrollView.h"
#include "engine/core/SceneManager.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

class SampleSceneTest : public ::testing::Test {
protected:
    // Register comes before LoadScene, which finds the scene by its name. The callback uses app,
    // so app has to be declared before touches.
    SampleSceneTest() : touches([this] { app.StepFrames(1); }, TouchSimulator::Device::Mouse) {
        SampleScene::Register();
        SceneManager::LoadScene(SampleScene::SceneName);
        app.StepFrames(2);
    }

    // Where a node's centre is on screen.
    Vec2 ScreenCenter(const char* path) {
        // A missing node fails the test but does not stop it; the point falls back to (0, 0).
        Node* node = app.Find(path);
        EXPECT_NE(node, nullptr) << path;
        return node ? Canvas::LocalToScreen(*node, node->LocalRect().Center()) : Vec2(0.0f);
    }

    test::TestApplication app;
    TouchSimulator touches;
};

TEST_F(SampleSceneTest, MatchesTheReferencePicture) {
    const auto comparison = app.CompareWithReference("sample_scene.png");
    EXPECT_TRUE(comparison.matches) << comparison.message;
}

TEST_F(SampleSceneTest, TappingPlayPopsThePicture) {
    Node* picture = app.Find("Canvas/Picture");
    ASSERT_NE(picture, nullptr);
    touches.Tap(ScreenCenter("Canvas/PlayButton"));
    app.StepFrames(3);
    // The picture is caught mid-animation after 3 frames. 60 frames later it is back at full scale
    // with one whole turn made.
    EXPECT_LT(picture->LocalScale().x, 1.0f);
    app.StepFrames(60);
    EXPECT_FLOAT_EQ(picture->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(picture->Rotation(), 360.0f);

    // A tap beside the button does nothing.
    touches.Tap(ScreenCenter("Canvas/Caption"));
    app.StepFrames(3);
    EXPECT_FLOAT_EQ(picture->LocalScale().x, 1.0f);
}

TEST_F(SampleSceneTest, TheListScrollsWithTheFingerAndKeepsGliding) {
    Node* content = app.Find("Canvas/List/Content");
    ASSERT_NE(content, nullptr);
    ASSERT_EQ(content->ChildCount(), static_cast<std::size_t>(SampleScene::RowCount));
    EXPECT_GT(content->Size().y, 200 * 110.0f);

    const Vec2 start = ScreenCenter("Canvas/List");
    const float before = content->AnchoredPosition().y;
    // The finger moves 300 units in 6 steps. The check asks for only 100 units of travel, so it
    // does not depend on the exact distance.
    touches.Drag(start, start - Vec2(0.0f, 300.0f), 6);
    const float afterDrag = content->AnchoredPosition().y;
    EXPECT_GT(afterDrag, before + 100.0f);
    app.StepFrames(10);
    EXPECT_GT(content->AnchoredPosition().y, afterDrag) << "the list glides on after the finger lifts";

    // Scrolled to the far end it stops at the last row.
    auto* scroll = app.Find<ScrollView>("Canvas/List");
    ASSERT_NE(scroll, nullptr);
    // Position 0 is the far end of the list, where the last row shows.
    scroll->SetVerticalNormalizedPosition(0.0f);
    app.StepFrames(2);
    Node* last = content->Child(SampleScene::RowCount - 1);
    const Rect list = app.Find("Canvas/List")->WorldRect();
    // Only the centre of the last row has to lie inside the list.
    EXPECT_TRUE(list.Contains(last->WorldRect().Center()));
}

}  // namespace
}  // namespace orvia
