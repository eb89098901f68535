/*
 * Checks that a pooled shield, taken with a canvas as its parent, stretches over that canvas and
 * keeps taps from the button until it goes back to the pool. The pool is static, so it is reset
 * before and after the test.
 */
#include "ui/Blocker.h"

#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "ui/Pool.h"
#include "ui/UiSceneSupport.h"

#include <gtest/gtest.h>

namespace orvia::test {
namespace {

TEST(BlockerTest, ATakenShieldCoversItsParentAndSwallowsTapsUntilReleased) {
    TestApplication app;
    TouchSimulator touches([&] { app.StepFrames(1); }, TouchSimulator::Device::Mouse);
    Pool::Reset();
    Pool::Init();
    ButtonScene scene(*app.SceneRoot());
    app.StepFrames(1);
    touches.Tap(scene.ButtonCenter());
    // This baseline click shows that the button reacts without a shield, so the later unchanged
    // count means the tap was blocked.
    ASSERT_EQ(scene.clicks, 1);

    Blocker* blocker = Pool::Get<Blocker>(scene.canvas);
    ASSERT_NE(blocker, nullptr);
    Node* node = blocker->Transform();
    EXPECT_EQ(node->Parent(), scene.canvas);
    EXPECT_EQ(node->AnchorMin(), Vec2(0.0f));
    EXPECT_EQ(node->AnchorMax(), Vec2(1.0f));
    EXPECT_EQ(node->Size(), scene.canvas->Size());
    EXPECT_EQ(node->WorldRect(), scene.canvas->WorldRect());
    touches.Tap(scene.ButtonCenter());
    touches.Tap({5.0f, 5.0f});
    EXPECT_EQ(scene.clicks, 1) << "the shield takes every tap";

    Pool::Release(blocker);
    touches.Tap(scene.ButtonCenter());
    EXPECT_EQ(scene.clicks, 2);
    Pool::Reset();
}

}  // namespace
}  // namespace orvia::test
