/*
 * Checks how a background is fitted around a screen's rect: OnRefresh reads the vertical anchors
 * of the node it is given and changes those of the node the component sits on. A Top background
 * takes the screen's upper anchor as its own lower one; a Bottom background takes the screen's
 * lower anchor as its own upper one and adds the offset to its height. The type is set before the
 * refresh because it decides which edge moves.
 */
#include "ui/BackgroundSafeArea.h"

#include "engine/core/Node.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using test::TestApplication;

TEST(BackgroundSafeAreaTest, TheBackgroundsMeetTheLevelScreensRect) {
    struct Case {
        const char* name;
        BGType type;
        float offset;
        Vec2 anchorMin;
        Vec2 anchorMax;
        Vec2 sizeDelta;
    };
    // The level screen's rect spans from 0.08 to 0.9 of the height; both backgrounds start as
    // full-screen stretches with x anchors of 0.1 .. 0.9 that must stay.
    const Case cases[] = {
        {"top: starts where the screen's rect ends", BGType::Top, 30.0f, {0.1f, 0.9f}, {0.9f, 1.0f}, {0, 0}},
        {"bottom: ends where the rect starts and takes the spacing", BGType::Bottom, 30.0f, {0.1f, 0.0f},
         {0.9f, 0.08f}, {0, 30}},
        {"bottom without spacing", BGType::Bottom, 0.0f, {0.1f, 0.0f}, {0.9f, 0.08f}, {0, 0}},
    };
    TestApplication app(540, 960);
    Node* screen = app.SceneRoot()->CreateChild("LevelScreen");
    screen->SetAnchors({0.0f, 0.08f}, {1.0f, 0.9f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* background = app.SceneRoot()->CreateChild("Background");
        // Starts at the full height, so the edge that the type does not move can be seen to keep
        // its 0 or 1.
        background->SetAnchors({0.1f, 0.0f}, {0.9f, 1.0f});
        background->SetSizeDelta({0.0f, 0.0f});
        auto* fitter = background->AddComponent<BackgroundSafeArea>();
        fitter->SetType(c.type);
        fitter->OnRefresh(*screen, c.offset);
        EXPECT_EQ(background->AnchorMin(), c.anchorMin);
        EXPECT_EQ(background->AnchorMax(), c.anchorMax);
        EXPECT_EQ(background->SizeDelta(), c.sizeDelta);
        Node::DestroyImmediate(background);
    }
}

TEST(BackgroundSafeAreaTest, EachBottomRefreshAddsTheSpacingAgain) {
    TestApplication app(540, 960);
    Node* screen = app.SceneRoot()->CreateChild("LevelScreen");
    screen->SetAnchors({0.0f, 0.1f}, {1.0f, 1.0f});
    Node* background = app.SceneRoot()->CreateChild("Background");
    background->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    background->SetSizeDelta({0.0f, 0.0f});
    auto* fitter = background->AddComponent<BackgroundSafeArea>();
    fitter->SetType(BGType::Bottom);
    fitter->OnRefresh(*screen, 20.0f);
    // The anchor is assigned but the offset is added to the size delta already there: 0 + 20 + 20
    // = 40. A caller that wants the spacing once has to reset the size delta between refreshes.
    fitter->OnRefresh(*screen, 20.0f);
    EXPECT_EQ(background->AnchorMax(), Vec2(1.0f, 0.1f));
    EXPECT_EQ(background->SizeDelta(), Vec2(0.0f, 40.0f));
}

}  // namespace
}  // namespace orvia
