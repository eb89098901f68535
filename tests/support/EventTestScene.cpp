/*
 * Builds a small world on the global Screen, Time, Input and scene state, then drives it frame by
 * frame through Step, which the touch simulator also calls. Because that state is shared, the
 * destructor has to undo what the constructor set.
 */
#include "support/EventTestScene.h"

#include "engine/render/Camera.h"
#include "engine/input/EventSystem.h"
#include "engine/core/FrameEvents.h"
#include "engine/input/Input.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <chrono>

namespace orvia {

EventTestScene::EventTestScene() : _touches([this] { Step(); }) {
    Screen::SetSize(ScreenWidth, ScreenHeight);
    Screen::SetDpi(160.0f);
    Time::SetClock(&_clock);
    Input::Reset();
    EventSystem::Reset();
    EventSystem::Install();
    Node* cameraNode = Root()->CreateChild("Camera");
    auto* camera = cameraNode->AddComponent<Camera>();
    // Half the screen height, 960 * 0.5 = 480, makes one world unit one pixel; the screen size
    // must therefore be set first.
    camera->SetOrthographicSize(static_cast<float>(Screen::Height()) * 0.5f);
    camera->MakeMain();
}

EventTestScene::~EventTestScene() {
    EventSystem::Reset();
    EventSystem::SetDragThresholdAt160Dpi(10.0f);
    EventSystem::Uninstall();
    Input::Reset();
    Input::Uninstall();
    SceneManager::Reset();
    // Time holds a pointer to this object's clock, so it must let go before the clock dies.
    Time::SetClock(nullptr);
}

void EventTestScene::Step() {
    _clock.Advance(std::chrono::nanoseconds(16'666'667));
    Time::BeginFrame();
    FrameEvents::Input().Invoke();
    SceneManager::PersistentRoot()->RunUpdate();
    SceneManager::SceneRoot()->RunUpdate();
    SceneManager::PersistentRoot()->RunLateUpdate();
    SceneManager::SceneRoot()->RunLateUpdate();
    // Runs after the late updates, so it takes in rect changes made there; destruction comes last.
    Node::ProcessRectChanges();
    Node::FlushDestroyed();
}

void EventTestScene::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        Step();
    }
}

Node* EventTestScene::Root() { return SceneManager::SceneRoot(); }

Node* EventTestScene::AddBox(Node* parent, std::string name, Vec2 center, Vec2 size) {
    Node* node = (parent ? parent : Root())->CreateChild(std::move(name));
    node->SetSizeDelta(size);
    node->SetWorldPosition(center);
    node->AddComponent<TestGraphic>();
    return node;
}

Vec2 EventTestScene::ToScreen(Vec2 world) { return Camera::Main()->WorldToScreen(world); }

Vec2 EventTestScene::ScreenCenterOf(const Node* node) {
    // Uses the rect's centre, which need not be the node's origin.
    return ToScreen(node->LocalToWorldPoint(node->LocalRect().Center()));
}

}  // namespace orvia
