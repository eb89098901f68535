#include "ui/AutoSizeCamera.h"

#include "engine/render/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvia {
namespace {

using test::TestApplication;

TEST(AutoSizeCameraTest, TheCameraSizeComesFromTheFirstMatchingRow) {
    struct Case {
        int width;
        int height;
        std::optional<float> size;
    };
    const Case cases[] = {
        {750, 1334, 4.13f},
        {640, 1136, 4.06f},
        {640, 960, 4.0f},
        {1242, 2208, 4.06f},
        {1080, 1920, 4.06f},   // exact row before the 0.5625 aspect row
        {1125, 2436, 5.0f},
        {828, 1792, 5.0f},
        {1242, 2688, 5.0f},
        {1536, 2048, 4.06f},
        {1668, 2224, 4.06f},
        {2048, 2732, 4.06f},
        {1668, 2388, 4.06f},
        {720, 1280, 4.13f},    // r = 0.5625
        {540, 960, 4.13f},     // the desktop window, r = 0.5625
        {768, 1280, 4.13f},    // r = 0.6
        {1200, 1920, 4.13f},   // r = 0.625
        {1080, 2220, 5.0f},    // r = 0.4865
        {1440, 3000, 5.0f},    // r = 0.48 exactly
        {1470, 3000, 5.0f},    // r = 0.49 exactly
        {1080, 2160, 4.64f},   // r = 0.5
        {1080, 2340, std::nullopt},  // r = 0.4615
        {1080, 2400, std::nullopt},  // r = 0.45
        {1536, 2047, std::nullopt},  // one pixel off a tablet
        {1920, 1080, std::nullopt},  // landscape
    };
    TestApplication app(540, 960);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(AutoSizeCamera::SizeFor(c.width, c.height), c.size);

        // On a camera: the size is set when the component is created, or left as it was.
        Screen::SetSize(c.width, c.height);
        Node* node = app.SceneRoot()->CreateChild("Camera");
        auto* camera = node->AddComponent<Camera>();
        camera->SetOrthographicSize(7.5f);
        auto* autoSize = node->AddComponent<AutoSizeCamera>();
        EXPECT_EQ(autoSize->ScreenWidth(), c.width);
        EXPECT_EQ(autoSize->ScreenHeight(), c.height);
        EXPECT_FLOAT_EQ(camera->OrthographicSize(), c.size.value_or(7.5f));

        // The screen is read once: a later resize does not change the camera.
        Screen::SetSize(1080, 2160);
        app.StepFrames(1);
        EXPECT_FLOAT_EQ(camera->OrthographicSize(), c.size.value_or(7.5f));
        Node::DestroyImmediate(node);
    }
}

TEST(AutoSizeCameraTest, AtStartTheHeaderElementsMoveOntoTheirMarkers) {
    TestApplication app(540, 960);
    Node* root = app.SceneRoot();
    Node* cameraNode = root->CreateChild("Camera");
    cameraNode->AddComponent<Camera>();
    auto* autoSize = cameraNode->AddComponent<AutoSizeCamera>();

    struct Pair {
        Node* element;
        Node* marker;
    };
    auto makePair = [&](const char* name, Vec2 markerPosition) {
        Node* element = root->CreateChild(std::string(name) + "Object");
        element->SetAnchoredPosition({-9.0f, -9.0f});
        // Markers hang below the camera, as in the level scene, so they follow the view.
        Node* marker = cameraNode->CreateChild(std::string(name) + "Position");
        marker->SetAnchoredPosition(markerPosition);
        return Pair{element, marker};
    };
    const Pair textLevel = makePair("TextLevel", {-2.0f, 4.0f});
    const Pair pause = makePair("ButtonPause", {2.2f, 4.1f});
    const Pair timer = makePair("Timer", {0.0f, 4.2f});
    const Pair star = makePair("Star", {1.0f, 3.9f});
    const Pair help = makePair("ButtonHelp", {1.5f, -4.0f});
    autoSize->SetTextLevelObject(textLevel.element);
    autoSize->SetTextLevelPosition(textLevel.marker);
    autoSize->SetButtonPauseObject(pause.element);
    autoSize->SetButtonPausePosition(pause.marker);
    autoSize->SetTimerObject(timer.element);
    autoSize->SetTimerPosition(timer.marker);
    autoSize->SetStarObject(star.element);
    autoSize->SetStarPosition(star.marker);
    autoSize->SetButtonHelpObject(help.element);
    autoSize->SetButtonsHelpPosition(help.marker);
    // The freeze pair stays unset: missing references are skipped.
    cameraNode->SetAnchoredPosition({0.5f, 0.0f});

    EXPECT_EQ(textLevel.element->WorldPosition(), Vec2(-9.0f, -9.0f)) << "nothing moves before Start";
    app.StepFrames(1);
    for (const Pair& pair : {textLevel, pause, timer, star}) {
        SCOPED_TRACE(pair.element->Name());
        EXPECT_NEAR(pair.element->WorldPosition().x, pair.marker->WorldPosition().x, 1e-5f);
        EXPECT_NEAR(pair.element->WorldPosition().y, pair.marker->WorldPosition().y, 1e-5f);
    }
    EXPECT_EQ(help.element->WorldPosition(), Vec2(-9.0f, -9.0f)) << "the help button is not placed by the camera";

    // Only at start: markers that move later take nothing with them.
    textLevel.marker->SetAnchoredPosition({0.0f, 0.0f});
    app.StepFrames(1);
    EXPECT_NEAR(textLevel.element->WorldPosition().x, -1.5f, 1e-5f);
}

}  // namespace
}  // namespace orvia
