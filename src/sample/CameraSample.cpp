/*
 * Builds two world-space scenes out of coloured quads and puts the camera and picture components
 * on them. Register ties each builder to a scene name and adds a console command that loads the
 * scene by that name, so nothing is built until a scene is loaded. Both builders receive the
 * scene's root node, hang everything under it and share the AddCamera and AddQuad helpers. The
 * tile scene also starts a camera move in two legs, the second begun from the first one's
 * callback.
 */
#include "sample/CameraSample.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/Image.h"
#include "input/GesturesTouchCamera.h"
#include "input/PinchZoom.h"
#include "input/ScalePictures.h"
#include "input/TouchInputController.h"
#include "platform/DebugConsole.h"

#include <string>

namespace orvia {

namespace {

constexpr Color Light = Color::Rgb(236, 230, 214);
constexpr Color Dark = Color::Rgb(96, 142, 120);
constexpr Color Marker = Color::Rgb(226, 118, 84);

Node* AddCamera(Node& root, float size) {
    Node* node = root.CreateChild("Main Camera");
    auto* camera = node->AddComponent<Camera>();
    camera->SetOrthographicSize(size);
    camera->SetBackgroundColor(Color::Rgb(40, 44, 52));
    camera->MakeMain();
    return node;
}

// The centre is relative to the parent, so a quad added to another quad moves along with it.
Node* AddQuad(Node* parent, const std::string& name, Vec2 centre, Vec2 size, Color color) {
    Node* node = parent->CreateChild(name);
    node->SetSizeDelta(size);
    node->SetLocalPosition(centre);
    auto* image = node->AddComponent<Image>(ShapeTextures::RoundedRect(6));
    image->SetType(Image::Type::Sliced);
    image->SetColor(color);
    return node;
}

}  // namespace

void CameraSample::BuildCamera(Node& root) {
    Node* plane = root.CreateChild("Plane");
    // The plane is centred on the origin: with 24 tiles half is 12, and tile centres run from
    // -11.5 to 11.5. Tiles are 0.94 wide on a spacing of 1, which leaves a gap of 0.06 between
    // neighbours.
    const float half = PlaneTiles * 0.5f;
    for (int row = 0; row < PlaneTiles; ++row) {
        for (int column = 0; column < PlaneTiles; ++column) {
            const bool isCorner = (row == 0 || row == PlaneTiles - 1) && (column == 0 || column == PlaneTiles - 1);
            AddQuad(plane, "Tile", {column - half + 0.5f, row - half + 0.5f}, {0.94f, 0.94f},
                    isCorner ? Marker : ((row + column) % 2 == 0 ? Light : Dark));
        }
    }
    Node* cameraNode = AddCamera(root, 5.0f);
    cameraNode->AddComponent<TouchInputController>();
    auto* controller = cameraNode->AddComponent<GesturesTouchCamera>();
    controller->Init(Rect{-half, -half, static_cast<float>(PlaneTiles), static_cast<float>(PlaneTiles)});
    // A slow tour: out to a corner zoomed in, then back to the middle zoomed out.
    const Handle<GesturesTouchCamera> camera(controller);
    // With half at 12 the first leg aims at (9, 9). Its callback runs later, when the camera may
    // already be gone with its scene, so it goes through the handle and skips the return leg if
    // that yields null.
    controller->Move({half - 3.0f, half - 3.0f}, 4.0f, 2.0f, [camera, half] {
        if (GesturesTouchCamera* c = camera.Get()) {
            c->Move({0.0f, 0.0f}, c->CalculateOrtographicSize({static_cast<float>(PlaneTiles) * 0.5f,
                                                               static_cast<float>(PlaneTiles) * 0.5f}),
                    2.0f);
        }
        (void)half;
    });
}

void CameraSample::BuildPicturePair(Node& root) {
    AddCamera(root, 5.0f)->SetLocalPosition({0.0f, 1.5f});
    Node* pair = root.CreateChild("PicturePair");
    Node* down = AddQuad(pair, "PicturesDown", {0.0f, 0.0f}, {4.5f, 2.9f}, Dark);
    Node* up = AddQuad(pair, "PicturesUp", {0.0f, PinchZoom::PosUpPicY}, {4.5f, 2.9f}, Light);
    // Both pictures carry a mark at the same local position, so the two can be compared while
    // panning and zooming.
    AddQuad(up, "Mark", {1.2f, 0.6f}, {0.5f, 0.5f}, Marker);
    AddQuad(down, "Mark", {1.2f, 0.6f}, {0.5f, 0.5f}, Marker);
    auto* scaler = pair->AddComponent<ScalePictures>();
    // Both components work on the same two nodes, so these assignments and the ones below must
    // agree on which picture is the upper one.
    scaler->Pic1 = up;
    scaler->Pic2 = down;
    auto* zoom = pair->AddComponent<PinchZoom>();
    zoom->PicturesUp = up;
    zoom->PicturesDown = down;
}

void CameraSample::Register() {
    SceneManager::Register(CameraSceneName, &CameraSample::BuildCamera);
    SceneManager::Register(PicturePairSceneName, &CameraSample::BuildPicturePair);
    DebugConsole::RegisterCommand(CameraCommand, "Open the camera controller's sample scene",
                                  [] { SceneManager::LoadScene(CameraSceneName); });
    DebugConsole::RegisterCommand(PicturePairCommand, "Open the picture pair's sample scene",
                                  [] { SceneManager::LoadScene(PicturePairSceneName); });
}

}  // namespace orvia
