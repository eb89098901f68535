#pragma once

#include "engine/core/Object.h"

namespace orvia {

class Node;

// A behaviour attached to a node. The node owns it; the engine calls its lifecycle in this
// order: Awake (once, when added), OnEnable (each time it becomes active and enabled in the
// tree), Start (once, before its first Update), Update and LateUpdate (every frame while active
// and enabled), OnDisable, OnDestroy (once, before it is freed). Main thread only.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    Node* GetNode() const { return _node; }

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its node active in the hierarchy.
    bool IsActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // The node's rect changed size (after layout or a direct change).
    virtual void OnRectTransformDimensionsChange() {}
    // A child was added to, removed from or reordered under the node.
    virtual void OnTransformChildrenChanged() {}
    // The node moved to another parent.
    virtual void OnTransformParentChanged() {}

    virtual void OnApplicationFocus(bool hasFocus) {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Node;
    Node* _node = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledInTree = false;  // OnEnable has run and OnDisable has not since.
};

}  // namespace orvia
