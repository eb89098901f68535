#pragma once

#include "engine/render/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"

namespace orvia {

// The entry of one engine scene ("Loading", "Main", "Level" and the first scene): a component
// on a top-level node that the scene's builder adds. It registers itself with UIManager as soon
// as its scene has been built (so the builder may still set its fields after adding it), which
// makes it the opened scene, hands its camera to every view manager and runs OnLoaded. It owns
// the scene's camera (the one set with SetCamera, else the first camera of its scene) and
// receives the device's back action. One is registered at a time; it dies with its scene.
// Main thread only.
class ViewScene : public Component {
public:
    orvia::Camera* Camera() const;
    void SetCamera(orvia::Camera* camera) { _camera = camera; }

    // The device's back action, when no popup is open.
    virtual void BackPressed() = 0;

    // Lets the scene prepare itself before it is shown (called by load processes).
    Task<> OpenStart();
    // Called by UIManager during a scene switch; they forward to the On... hooks.
    void CloseStart() { OnCloseStart(); }
    void Opened() { OnOpenComplete(); }
    void CloseComplete() { OnCloseComplete(); }

    bool IsRegistered() const { return _registered; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // The scene's entry, right after registration.
    virtual void OnLoaded() {}
    virtual Task<> OnOpenStart();
    virtual void OnOpenComplete() {}
    virtual void OnCloseStart() {}
    virtual void OnCloseComplete() {}

private:
    void Register();

    Handle<orvia::Camera> _camera;
    SubscriptionId _sceneLoaded = 0;
    bool _registered = false;
};

}  // namespace orvia
