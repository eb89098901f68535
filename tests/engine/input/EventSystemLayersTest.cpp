#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/input/EventSystem.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

// A full-screen image on a canvas of its own with the given sorting order.
Node* AddLayer(Node* root, const char* name, int sortingOrder) {
    Node* node = root->CreateChild(name);
    node->AddComponent<Canvas>()->SetSortingOrder(sortingOrder);
    Node* cover = node->CreateChild("Cover");
    cover->StretchToParent();
    cover->AddComponent<Image>();
    return cover;
}

// What the player taps is what they see: the canvas drawn on top takes the tap, whichever root
// it lives under, and the world's pictures sit below the canvases of non-negative order.
TEST(EventSystemLayersTest, TheTopmostDrawnLayerTakesTheTap) {
    test::TestApplication app;
    app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>()->SetOrthographicSize(480.0f);
    Node* world = app.SceneRoot()->CreateChild("Picture");
    world->SetSizeDelta({540.0f, 960.0f});
    world->AddComponent<Image>();
    app.StepFrames(1);
    const Vec2 center{270.0f, 480.0f};
    EXPECT_EQ(EventSystem::Raycast(center).node, world);

    Node* background = AddLayer(app.SceneRoot(), "Background", -1);
    app.StepFrames(1);
    EXPECT_EQ(EventSystem::Raycast(center).node, world) << "a background canvas is below the world";

    Node* popup = AddLayer(app.SceneRoot(), "Popup", 10);
    Node* hud = AddLayer(app.PersistentRoot(), "Hud", 0);
    app.StepFrames(1);
    EXPECT_EQ(EventSystem::Raycast(center).node, popup) << "the higher order wins over the persistent root";

    popup->Parent()->SetActive(false);
    app.StepFrames(1);
    EXPECT_EQ(EventSystem::Raycast(center).node, hud);
    (void)background;
}

}  // namespace
}  // namespace orvia
