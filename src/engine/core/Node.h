#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace orvia {

enum class ReparentMode {
    KeepLocal,  // anchors, position and scale stay as numbers; the node moves with its new parent
    KeepWorld,  // the node stays where it is on screen; its local values are recomputed
};

// One object of the scene tree. A node owns its children and its components, and carries a rect
// transform: anchors (fractions of the parent's rect), a pivot (fraction of its own rect), an
// anchored position (pivot offset from the anchor reference point), a size delta (size minus the
// anchors' span), a local scale and a rotation about z in degrees. Spaces are y-up.
//
// Rects and world transforms are computed on demand and cached; changing any value marks the
// node and its subtree dirty. Nodes are destroyed at the end of the frame in which Destroy is
// called (DestroyImmediate frees at once, for code outside the frame's traversal).
// Main thread only.
class Node final : public Object {
public:
    explicit Node(std::string name = "Node");
    ~Node() override;

    // --- Tree ---------------------------------------------------------------------------
    Node* Parent() const { return _parent; }
    Node* AddChild(std::unique_ptr<Node> child, ReparentMode mode = ReparentMode::KeepLocal);
    Node* CreateChild(std::string name);
    // Moves this node under `parent` (nullptr is refused: top-level nodes belong to a scene root).
    void SetParent(Node* parent, ReparentMode mode = ReparentMode::KeepWorld);
    // Takes the child out of this node, handing ownership to the caller.
    std::unique_ptr<Node> DetachChild(Node* child);

    std::size_t ChildCount() const { return _children.size(); }
    Node* Child(std::size_t index) const { return _children[index].get(); }
    const std::vector<std::unique_ptr<Node>>& Children() const { return _children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Node* ancestor) const;
    Node* Root();

    // A path of child names separated by '/', relative to this node ("Popup/Buttons/Close").
    Node* Find(std::string_view path) const;
    // The first node of this subtree (depth first, this node included) with the given name.
    Node* FindInChildren(std::string_view name);
    // The path from the topmost ancestor below a scene root, for logs and tree dumps.
    std::string Path() const;

    // --- Activity -----------------------------------------------------------------------
    bool ActiveSelf() const { return _activeSelf; }
    bool ActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // --- Components ---------------------------------------------------------------------
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                return typed;
            }
        }
        return nullptr;
    }

    template <typename T>
    T* GetOrAddComponent() {
        if (T* existing = GetComponent<T>()) {
            return existing;
        }
        return AddComponent<T>();
    }

    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : _children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !_activeInHierarchy) {
            return;
        }
        for (const auto& component : _components) {
            if (auto* typed = dynamic_cast<T*>(component.get())) {
                out.push_back(typed);
            }
        }
        for (const auto& child : _children) {
            child->GetComponentsInChildren<T>(out, includeInactive);
        }
    }

    template <typename T>
    T* GetComponentInParent() const {
        for (const Node* node = this; node; node = node->_parent) {
            if (T* found = node->GetComponent<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }
    // Destroys the component at the end of the frame.
    static void DestroyComponent(Component* component);

    // --- Rect transform -----------------------------------------------------------------
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 AnchoredPosition() const { return _anchoredPosition; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    Vec2 LocalScale() const { return _localScale; }
    float Rotation() const { return _rotation; }

    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 value);
    void SetAnchoredPosition(Vec2 value);
    void SetSizeDelta(Vec2 value);
    void SetLocalScale(Vec2 value);
    void SetLocalScale(float uniform) { SetLocalScale(Vec2(uniform)); }
    void SetRotation(float degrees);
    // Fills the parent: anchors 0..1, no size delta, no offset.
    void StretchToParent();
    // Sets the size along an axis whatever the anchors are (like a rect transform's SetSizeWithCurrentAnchors).
    void SetSize(Vec2 size);
    void SetWidth(float width);
    void SetHeight(float height);
    // Offsets of the rect's corners from the anchors' corners.
    Vec2 OffsetMin() const;
    Vec2 OffsetMax() const;
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);

    // The node's rect in its own space, relative to its pivot.
    Rect LocalRect() const;
    Vec2 Size() const { return LocalRect().Size(); }
    // Position of the pivot in the parent's space (relative to the parent's pivot).
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 position);
    const Mat3& LocalToWorld() const;
    Mat3 WorldToLocal() const;
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 position);
    Vec2 LossyScale() const;
    // The four corners of the rect in world space: bottom-left, top-left, top-right, bottom-right.
    void WorldCorners(Vec2 out[4]) const;
    Rect WorldRect() const;  // the axis-aligned bounds of the world corners
    Vec2 WorldToLocalPoint(Vec2 world) const;
    Vec2 LocalToWorldPoint(Vec2 local) const;

    // For layout controllers: the parent rect this node's anchors refer to can be overridden by
    // layout groups that drive the child's position and size directly.
    bool IsLayoutDriven() const { return _layoutDriven; }
    void SetLayoutDriven(bool driven) { _layoutDriven = driven; }

    // --- Lifetime -----------------------------------------------------------------------
    // Destroys the node (and its subtree) at the end of the current frame.
    static void Destroy(Node* node);
    // Destroys it now. Never call it for a node whose components are running right now.
    static void DestroyImmediate(Node* node);
    bool IsDestroying() const { return _destroying; }

    // Marks the top-level node that holds this one to survive scene loads.
    static void DontDestroyOnLoad(Node* node);

    // --- Engine plumbing ----------------------------------------------------------------
    // Frame traversal entry points, called by the application on a scene root.
    void RunUpdate();
    void RunLateUpdate();
    void BroadcastFocus(bool hasFocus);
    void BroadcastPause(bool paused);
    void BroadcastQuit();
    // Settles the rects that changed since the last call and tells the components whose node
    // changed size (OnRectTransformDimensionsChange). Part of the frame's layout pass.
    static void ProcessRectChanges();
    // Frees every node and component whose destruction is pending. Called at the end of a frame.
    static void FlushDestroyed();
    // Increases whenever any rect in the process changes; layout and drawing caches compare it.
    static std::uint64_t RectVersion() { return _rectVersion; }
    // Marks this node the root of a scene (it has no parent, counts as active).
    void MarkAsSceneRoot() { _sceneRoot = true; _activeInHierarchy = _activeSelf; }
    bool IsSceneRoot() const { return _sceneRoot; }

private:
    void AttachComponent(std::unique_ptr<Component> component);
    void InsertChild(std::unique_ptr<Node> child, std::size_t index, ReparentMode mode);
    enum class DirtyMode { StopAtDirty, Whole };
    void MarkDirty();
    void MarkRectChanged();
    void MarkSubtreeDirty(DirtyMode mode);
    void NotifySizeChanges();
    void UpdateCache() const;
    void RefreshActiveInHierarchy();
    void EnableComponents();
    void DisableComponents();
    void DestroyTree();
    void NotifyChildrenChanged();
    void QueueSizeCheck();
    // The index of `child` among the children; their count when it is not one of them.
    std::size_t FindChild(const Node* child) const;
    static void ActivateComponent(Component& component);

    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    std::vector<std::unique_ptr<Component>> _components;

    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _destroying = false;
    bool _sceneRoot = false;
    bool _layoutDriven = false;

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _anchoredPosition{0.0f, 0.0f};
    Vec2 _sizeDelta{100.0f, 100.0f};
    Vec2 _localScale{1.0f, 1.0f};
    float _rotation = 0.0f;

    mutable bool _dirty = true;
    mutable Rect _rect;
    mutable Vec2 _localPosition{};
    mutable Mat3 _localToWorld{1.0f};
    mutable Vec2 _lastNotifiedSize{-1.0f, -1.0f};
    // In the list of subtrees the next layout pass checks, once however often it changed.
    bool _isSizeCheckQueued = false;
    // The index this node had among its siblings when last placed or found (FindChild).
    mutable std::size_t _siblingHint = 0;

    static std::uint64_t _rectVersion;
};

}  // namespace orvia
