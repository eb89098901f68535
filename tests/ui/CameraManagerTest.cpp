/*
 * Pins down the static registry that holds at most one view camera, and the world sizes worked out
 * from it. Creating a ViewCamera registers it and destroying its node releases it, so the tests
 * mostly drive the manager by adding and removing nodes. The registration is shared by all tests
 * in the process, which is why the fixture clears it before each test body. The size queries
 * combine the registered camera with the current Screen size.
 */
#include "ui/CameraManager.h"

#include "engine/render/Camera.h"
#include "engine/core/Node.h"
#include "engine/core/Screen.h"
#include "support/LogCapture.h"
#include "support/TestApplication.h"
#include "ui/ViewCamera.h"

#include <gtest/gtest.h>

#include <spdlog/common.h>

namespace orvia {
namespace {

using test::TestApplication;

class CameraManagerTest : public ::testing::Test {
protected:
    // Cameras left registered by earlier tests read as gone anyway; start from nothing.
    CameraManagerTest() { CameraManager::Reset(); }

    // Adds the Camera before the ViewCamera, so it is already on the node when the view camera
    // registers itself. The orthographic size is half the visible height: 5 shows 10 world units.
    ViewCamera* AddViewCamera(const char* name, float orthographicSize = 5.0f) {
        Node* node = app.SceneRoot()->CreateChild(name);
        node->AddComponent<Camera>()->SetOrthographicSize(orthographicSize);
        return node->AddComponent<ViewCamera>();
    }

    // Members are built before the constructor body, so the reset runs with the application
    // already up. The log, declared last, is destroyed first.
    TestApplication app{540, 960};
    LogCapture log;
};

TEST_F(CameraManagerTest, AViewCameraRegistersWhenCreatedAndReleasesWhenDestroyed) {
    EXPECT_EQ(CameraManager::MainCamera(), nullptr);
    ViewCamera* view = AddViewCamera("Camera");
    EXPECT_EQ(CameraManager::MainCamera(), view);
    EXPECT_EQ(view->Camera(), view->GetNode()->GetComponent<Camera>());

    Node::DestroyImmediate(view->GetNode());
    EXPECT_EQ(CameraManager::MainCamera(), nullptr);
    // A release by a camera that is not registered warns, so silence shows that this one still
    // held the registration when it was destroyed.
    EXPECT_TRUE(log.Messages(spdlog::level::warn).empty());
}

TEST_F(CameraManagerTest, ASecondRegistrationOverridesTheFirstAndAStrayReleaseIsRefused) {
    ViewCamera* first = AddViewCamera("First");
    ViewCamera* second = AddViewCamera("Second");
    EXPECT_EQ(CameraManager::MainCamera(), second);
    EXPECT_EQ(log.Messages(spdlog::level::warn), std::vector<std::string>{"Override View camera"});
    log.Clear();

    // The first camera goes: not the registered one, so the registration stays.
    Node::DestroyImmediate(first->GetNode());
    EXPECT_EQ(CameraManager::MainCamera(), second);
    EXPECT_EQ(log.Messages(spdlog::level::warn),
              std::vector<std::string>{"View camera for release is not main camera"});
    // Cleared so that the next check sees only the messages of the release that follows.
    log.Clear();

    CameraManager::Release(second);
    EXPECT_EQ(CameraManager::MainCamera(), nullptr);
    EXPECT_TRUE(log.Messages(spdlog::level::warn).empty());
    // The component is still alive, so this is a valid pointer that has merely lost its
    // registration; it gets the same warning as a stray camera.
    CameraManager::Release(second);
    EXPECT_TRUE(log.Contains("View camera for release is not main camera")) << "nothing is registered any more";
}

TEST_F(CameraManagerTest, WithoutAViewCameraSizesAreZero) {
    EXPECT_EQ(CameraManager::GetScreenSize(), Vec2(0.0f));
    EXPECT_EQ(CameraManager::GetPixelSize(), 0.0f);
    // A plain camera is not a view camera.
    app.SceneRoot()->CreateChild("Plain")->AddComponent<Camera>();
    EXPECT_EQ(CameraManager::GetScreenSize(), Vec2(0.0f));
}

TEST_F(CameraManagerTest, ScreenAndPixelSizeFollowTheScreenAndTheCamera) {
    struct Case {
        int width;
        int height;
        float orthographicSize;
        Vec2 screenSize;  // world units: width / pixels-per-unit, twice the orthographic size
        float pixelSize;  // world units per pixel
    };
    // For 540 x 960 at size 4.8 the height is 2 * 4.8 = 9.6 units, a pixel is 9.6 / 960 = 0.01 and
    // the width is 540 * 0.01 = 5.4.
    const Case cases[] = {
        {1080, 1920, 5.0f, {5.625f, 10.0f}, 1.0f / 192.0f},
        {540, 960, 4.8f, {5.4f, 9.6f}, 0.01f},
        {750, 1334, 4.13f, {750.0f * 8.26f / 1334.0f, 8.26f}, 8.26f / 1334.0f},
        {1080, 2340, 5.0f, {1080.0f * 10.0f / 2340.0f, 10.0f}, 10.0f / 2340.0f},
        {2048, 2732, 4.06f, {2048.0f * 8.12f / 2732.0f, 8.12f}, 8.12f / 2732.0f},
        {1920, 1080, 3.0f, {1920.0f * 6.0f / 1080.0f, 6.0f}, 6.0f / 1080.0f},  // landscape
    };
    ViewCamera* view = AddViewCamera("Camera");
    // One view camera serves all rows, so sizes remembered from its registration would fail here.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.orthographicSize);
        Screen::SetSize(c.width, c.height);
        view->Camera()->SetOrthographicSize(c.orthographicSize);
        const Vec2 size = CameraManager::GetScreenSize();
        EXPECT_NEAR(size.x, c.screenSize.x, 1e-4f);
        EXPECT_NEAR(size.y, c.screenSize.y, 1e-4f);
        EXPECT_NEAR(CameraManager::GetPixelSize(), c.pixelSize, 1e-7f);
        // One pixel is one pixel size of world: the camera's own scale agrees.
        EXPECT_NEAR(CameraManager::GetPixelSize() * view->Camera()->PixelsPerUnit(), 1.0f, 1e-5f);
    }
}

TEST_F(CameraManagerTest, TheScreenSizeAssumesACameraOnTheOrigin) {
    // Twice the top-right corner's world point: a camera moved off the origin moves it too.
    ViewCamera* view = AddViewCamera("Camera", 4.8f);  // 100 px per unit on 960 px
    // The corner lies 2.7 by 4.8 from the camera, so it moves to (3.7, 4.3). Doubled, that gives
    // 7.4 by 8.6 instead of the 5.4 by 9.6 seen from the origin.
    view->GetNode()->SetAnchoredPosition({1.0f, -0.5f});
    const Vec2 size = CameraManager::GetScreenSize();
    EXPECT_NEAR(size.x, 2.0f * (1.0f + 2.7f), 1e-4f);
    EXPECT_NEAR(size.y, 2.0f * (-0.5f + 4.8f), 1e-4f);
}

}  // namespace
}  // namespace orvia
