#include "ui/ViewScene.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "ui/UIManager.h"

namespace orvia {

orvia::Camera* ViewScene::Camera() const {
    if (orvia::Camera* camera = _camera.Get()) {
        return camera;
    }
    // The scene's camera when none was set: the first one of the scene this view belongs to.
    Node* node = GetNode();
    Node* root = node ? node->Root() : nullptr;
    return root ? root->GetComponentInChildren<orvia::Camera>() : nullptr;
}

Task<> ViewScene::OpenStart() { co_await OnOpenStart(); }

Task<> ViewScene::OnOpenStart() { return Task<>::CompletedTask(); }

void ViewScene::Awake() {
    // Added by a scene builder, the scene is complete (and the builder has set the fields) only
    // when the scene manager reports the load; registering then is "when the scene has loaded".
    Handle<ViewScene> self(this);
    _sceneLoaded = SceneManager::SceneLoaded().Subscribe([self](const std::string&) {
        if (ViewScene* scene = self.Get()) {
            scene->Register();
        }
    });
}

void ViewScene::Start() {
    // Added outside a scene load (a scene built by hand): register before the first update.
    Register();
}

void ViewScene::OnDestroy() {
    SceneManager::SceneLoaded().Unsubscribe(_sceneLoaded);
    _sceneLoaded = 0;
}

void ViewScene::Register() {
    SceneManager::SceneLoaded().Unsubscribe(_sceneLoaded);
    _sceneLoaded = 0;
    if (_registered) {
        return;
    }
    _registered = true;
    UIManager::RegisterScene(this);
    OnLoaded();
}

}  // namespace orvia
