/*
 * Runs the scene tree: it moves nodes between owners, switches components on and off, computes
 * rect transforms lazily and drives the per-frame calls. Setters only mark a subtree dirty and
 * raise a global version; the next read recomputes what it needs, parent first, and
 * ProcessRectChanges later tells components whose size really changed. Destruction requests are
 * queued and carried out by FlushDestroyed. Flags on each component record which lifecycle calls
 * it has had, so that OnDisable follows only an OnEnable and OnDestroy only an Awake. The queues
 * and the version are shared by all nodes without locking, which is why everything stays on the
 * main thread.
 */
#include "engine/core/Node.h"

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <cmath>

namespace orvia {

// Also raised when children are added, removed, reordered or switched on and off, so a cache that
// depends on sibling order sees a difference too.
std::uint64_t Node::_rectVersion = 0;

namespace {

// Destruction is deferred to the end of the frame, so that a node may destroy itself (or a
// sibling) from inside its own update or a click handler without pulling the tree out from
// under the traversal.
std::vector<Handle<Node>>& PendingNodes() {
    static std::vector<Handle<Node>> pending;
    return pending;
}

std::vector<Handle<Component>>& PendingComponents() {
    static std::vector<Handle<Component>> pending;
    return pending;
}

// Tops of subtrees whose rects changed since the last layout pass.
std::vector<Handle<Node>>& DirtyRoots() {
    static std::vector<Handle<Node>> roots;
    return roots;
}

// Reads the angle from the image of the x axis. With a positive x scale the scale cancels out:
// atan2(sin r * sx, cos r * sx) gives r, within -180..180 degrees.
float RotationOf(const Mat3& m) {
    return glm::degrees(std::atan2(m[0][1], m[0][0]));
}

}  // namespace

Node::Node(std::string name) : Object(std::move(name)) {}

Node::~Node() {
    // Children first, so that every component sees its node's parent still alive in OnDestroy.
    DestroyTree();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    // On an inactive node only the wish is stored; ActivateComponent acts on it once the node
    // becomes active.
    if (!_node || !_node->ActiveInHierarchy()) {
        return;
    }
    if (enabled && !_enabledInTree) {
        if (!_awoken) {
            _awoken = true;
            Awake();
        }
        // Set before the callback, so a component that disables itself inside OnEnable is seen as
        // enabled and gets its OnDisable.
        _enabledInTree = true;
        OnEnable();
    } else if (!enabled && _enabledInTree) {
        _enabledInTree = false;
        OnDisable();
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _node && _node->ActiveInHierarchy();
}

// --- Tree -------------------------------------------------------------------------------

Node* Node::AddChild(std::unique_ptr<Node> child, ReparentMode mode) {
    if (!child) {
        return nullptr;
    }
    Node* raw = child.get();
    InsertChild(std::move(child), _children.size(), mode);
    return raw;
}

Node* Node::CreateChild(std::string name) {
    return AddChild(std::make_unique<Node>(std::move(name)));
}

// Links the child in, marks its subtree for recomputation, then, for KeepWorld, solves for the
// local values that reproduce the old world placement. An index past the end appends. The child
// must not be null; AddChild filters that case out.
void Node::InsertChild(std::unique_ptr<Node> child, std::size_t index, ReparentMode mode) {
    Node* raw = child.get();
    Mat3 world{1.0f};
    if (mode == ReparentMode::KeepWorld) {
        // Must be read before _parent changes, since afterwards it would be computed under the new
        // parent.
        world = raw->LocalToWorld();
    }
    raw->_parent = this;
    index = std::min(index, _children.size());
    _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    raw->_siblingHint = index;
    // MarkDirty goes first because it queues a size check only while the node is still clean. The
    // whole-subtree pass is then needed because a moved subtree can hold clean nodes below a dirty
    // one, where the ordinary marking would stop.
    raw->MarkDirty();
    raw->MarkSubtreeDirty(DirtyMode::Whole);
    if (mode == ReparentMode::KeepWorld) {
        const Vec2 position = TransformPoint(world, Vec2(0.0f));
        const Vec2 worldScale(glm::length(Vec2(world[0])), glm::length(Vec2(world[1])));
        const Mat3& parentWorld = LocalToWorld();
        const Vec2 parentScale(glm::length(Vec2(parentWorld[0])), glm::length(Vec2(parentWorld[1])));
        // World scale is the parent's times the local one, so a node shown at scale 2 under a
        // parent at scale 4 gets 0.5. A parent scale of zero can't be divided by and gives 1.
        raw->_localScale = Vec2(parentScale.x > 0 ? worldScale.x / parentScale.x : 1.0f,
                                parentScale.y > 0 ? worldScale.y / parentScale.y : 1.0f);
        raw->_rotation = RotationOf(world) - RotationOf(parentWorld);
        // Must follow the scale and rotation, which are written without marking the node: this
        // call refreshes the cache, and a value written after it could go unnoticed.
        raw->SetWorldPosition(position);
    }
    for (const auto& component : raw->_components) {
        component->OnTransformParentChanged();
    }
    // Needs the new parent link, because the node's activity is derived from the parent's.
    // Components may get Awake and OnEnable here.
    raw->RefreshActiveInHierarchy();
    NotifyChildrenChanged();
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
    // A container emptied from its last child backwards (the pool, a list being cleared) finds
    // each child at once and erases nothing but the tail, so emptying thousands stays linear.
    const std::size_t index = FindChild(child);
    // FindChild returns the child count both for null and for a node that is not a child here.
    if (index == _children.size()) {
        return nullptr;
    }
    const auto it = _children.begin() + static_cast<std::ptrdiff_t>(index);
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    // Without a parent an ordinary node counts as inactive, so the subtree's enabled components
    // get OnDisable before the caller receives it.
    owned->RefreshActiveInHierarchy();
    owned->MarkDirty();
    owned->MarkSubtreeDirty(DirtyMode::Whole);
    NotifyChildrenChanged();
    return owned;
}

void Node::SetParent(Node* parent, ReparentMode mode) {
    if (!parent) {
        Log::Error("[Node] {} can't be left without a parent", Path());
        return;
    }
    if (parent == _parent) {
        return;
    }
    // A node moved below itself would be owned by its own descendant and cut off from the rest of
    // the tree.
    if (parent == this || parent->IsChildOf(this)) {
        Log::Error("[Node] {} can't become a child of its own subtree", Path());
        return;
    }
    // A copy, not a reference: detaching marks the cached matrix dirty and a later read would
    // overwrite it.
    Mat3 world = LocalToWorld();
    std::unique_ptr<Node> self;
    if (_parent) {
        // Detaching deactivates the subtree and inserting activates it again, so a move between
        // two active parents gives enabled components an OnDisable followed by an OnEnable.
        self = _parent->DetachChild(this);
    }
    if (!self) {
        Log::Error("[Node] {} is not owned by a parent and can't be moved", Name());
        return;
    }
    if (mode == ReparentMode::KeepWorld) {
        // The detached node has lost its parent transform; restore the world placement it had.
        _localToWorld = world;
        // Marked clean so that InsertChild's read of LocalToWorld returns this matrix instead of
        // computing one without a parent.
        _dirty = false;
    }
    parent->InsertChild(std::move(self), parent->_children.size(), mode);
}

int Node::SiblingIndex() const {
    if (!_parent) {
        return 0;
    }
    return static_cast<int>(_parent->FindChild(this));
}

// Where the node was put is usually still where it is: siblings mostly come and go after it (a
// pool hands out and takes back its last ones first). Otherwise the search runs from the end.
std::size_t Node::FindChild(const Node* child) const {
    if (!child) {
        return _children.size();
    }
    // The hint is checked for range and identity before it is used, so a stale one costs a search
    // but never gives a wrong index.
    if (child->_siblingHint < _children.size() && _children[child->_siblingHint].get() == child) {
        return child->_siblingHint;
    }
    for (std::size_t i = _children.size(); i-- > 0;) {
        if (_children[i].get() == child) {
            child->_siblingHint = i;
            return i;
        }
    }
    return _children.size();
}

void Node::SetSiblingIndex(int index) {
    if (!_parent) {
        return;
    }
    auto& siblings = _parent->_children;
    const int current = SiblingIndex();
    // Out-of-range requests land on the nearest end, so a negative index means first and a huge
    // one means last.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == current) {
        return;
    }
    // The index counts positions after the node has been taken out. Moving A to 2 in A B C D
    // leaves B C D, then inserts to give B C A D.
    std::unique_ptr<Node> self = std::move(siblings[static_cast<std::size_t>(current)]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, std::move(self));
    _siblingHint = static_cast<std::size_t>(index);
    ++_rectVersion;
    _parent->NotifyChildrenChanged();
}

void Node::SetAsLastSibling() {
    if (_parent && _parent->_children.back().get() != this) {
        SetSiblingIndex(static_cast<int>(_parent->_children.size()) - 1);
    }
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* node = _parent; node; node = node->_parent) {
        if (node == ancestor) {
            return true;
        }
    }
    return false;
}

Node* Node::Root() {
    Node* node = this;
    while (node->_parent) {
        node = node->_parent;
    }
    return node;
}

// Walks down one name at a time. Empty parts are skipped, so "A//B" finds the same node as "A/B"
// and an empty path returns this node. At each level the first child with the name is taken and
// there is no going back: if two children are called A, only the first is searched for B.
Node* Node::Find(std::string_view path) const {
    const Node* node = this;
    while (!path.empty() && node) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const Node* next = nullptr;
        for (const auto& child : node->_children) {
            if (child->Name() == part) {
                next = child.get();
                break;
            }
        }
        node = next;
    }
    return const_cast<Node*>(node);
}

Node* Node::FindInChildren(std::string_view name) {
    if (Name() == name) {
        return this;
    }
    for (const auto& child : _children) {
        if (Node* found = child->FindInChildren(name)) {
            return found;
        }
    }
    return nullptr;
}

std::string Node::Path() const {
    if (!_parent || _sceneRoot) {
        return Name();
    }
    // The scene root's own name is left out, so paths start at the top-level node.
    if (_parent->_sceneRoot) {
        return Name();
    }
    return _parent->Path() + "/" + Name();
}

void Node::NotifyChildrenChanged() {
    ++_rectVersion;
    QueueSizeCheck();
    // Goes by index and reads the size again each time, because a callback may add components and
    // reallocate the vector, which would invalidate iterators. The other callback loops over
    // components and children do the same.
    for (std::size_t i = 0; i < _components.size(); ++i) {
        _components[i]->OnTransformChildrenChanged();
    }
}

// --- Activity ---------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    // Runs before the parent is notified, so a layout reacting to the notification already sees
    // the new activity.
    RefreshActiveInHierarchy();
    if (_parent) {
        // Layout groups skip inactive children, so the parent's layout has changed.
        _parent->NotifyChildrenChanged();
    }
}

void Node::RefreshActiveInHierarchy() {
    // A node without a parent is active only if it is a scene root, which keeps detached subtrees
    // switched off.
    const bool parentActive = _parent ? _parent->_activeInHierarchy : _sceneRoot;
    const bool active = _activeSelf && parentActive;
    // Descendants depend on this node only through this value, so if it stays the same nothing
    // below can change.
    if (active == _activeInHierarchy) {
        return;
    }
    // Stored before any callback, since ActivateComponent tests it and the children derive their
    // own state from it.
    _activeInHierarchy = active;
    if (active) {
        EnableComponents();
    } else {
        DisableComponents();
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->RefreshActiveInHierarchy();
    }
}

// Brings a component up to the state its node allows. Awake runs once, even for a disabled
// component, the first time its node is active. The conditions for OnEnable are tested after
// Awake, because Awake may disable the component or deactivate the node.
void Node::ActivateComponent(Component& component) {
    if (!component._awoken) {
        component._awoken = true;
        component.Awake();
    }
    if (component._enabled && !component._enabledInTree && component._node &&
        component._node->_activeInHierarchy) {
        component._enabledInTree = true;
        component.OnEnable();
    }
}

void Node::EnableComponents() {
    for (std::size_t i = 0; i < _components.size(); ++i) {
        ActivateComponent(*_components[i]);
    }
}

void Node::DisableComponents() {
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& component = *_components[i];
        // A component that never got OnEnable, because it was disabled itself, gets no OnDisable
        // either.
        if (component._enabledInTree) {
            component._enabledInTree = false;
            component.OnDisable();
        }
    }
}

// --- Components -------------------------------------------------------------------------

void Node::AttachComponent(std::unique_ptr<Component> component) {
    // Set before activation so that Awake and OnEnable can already reach the node.
    component->_node = this;
    Component& raw = *component;
    _components.push_back(std::move(component));
    // On an inactive node Awake waits until EnableComponents runs for the first time.
    if (_activeInHierarchy) {
        ActivateComponent(raw);
    }
}

void Node::DestroyComponent(Component* component) {
    if (component) {
        // The component keeps receiving its calls until FlushDestroyed takes it out.
        PendingComponents().emplace_back(component);
    }
}

// --- Rect transform ---------------------------------------------------------------------

void Node::MarkDirty() {
    ++_rectVersion;
    // Tested before the marking below, which sets _dirty and would hide that the node was clean.
    if (!_dirty) {
        QueueSizeCheck();
    }
    MarkSubtreeDirty(DirtyMode::StopAtDirty);
}

// A container that takes thousands of children in one frame is checked once, not once per child:
// each check walks its whole subtree.
void Node::QueueSizeCheck() {
    if (!_isSizeCheckQueued) {
        _isSizeCheckQueued = true;
        DirtyRoots().emplace_back(this);
    }
}

// A dirty node's descendants are all dirty (a clean node always has clean ancestors, since
// computing a node computes its parent first), so marking can stop at the first dirty child.
// A subtree that was just moved under another parent breaks that rule and is marked whole.
void Node::MarkSubtreeDirty(DirtyMode mode) {
    _dirty = true;
    for (const auto& child : _children) {
        if (mode == DirtyMode::Whole || !child->_dirty) {
            child->MarkSubtreeDirty(mode);
        }
    }
}

void Node::ProcessRectChanges() {
    // The limit of 16 rounds stops layouts that keep changing each other from hanging the frame;
    // whatever is still queued then waits for the next call.
    auto& roots = DirtyRoots();
    // Size notifications may move other rects (layout groups react to them), so settle in rounds.
    for (int round = 0; round < 16 && !roots.empty(); ++round) {
        static std::vector<Handle<Node>> batch;
        batch.clear();
        // Swapping empties the queue before any callback runs, so nodes queued by callbacks form
        // the next round instead of growing the list being walked.
        batch.swap(roots);
        for (const auto& handle : batch) {
            if (Node* node = handle.Get()) {
                // Cleared first: a component reacting to the check may queue the node for the next round.
                node->_isSizeCheckQueued = false;
                node->NotifySizeChanges();
            }
        }
        batch.clear();
    }
}

void Node::NotifySizeChanges() {
    // An inactive node keeps its old notified size, so a change made meanwhile is still noticed in
    // the first check after it becomes active.
    if (!_activeInHierarchy) {
        return;
    }
    // Reading the rect also makes the node clean again, so its next change can queue another
    // check.
    const Vec2 size = LocalRect().Size();
    // Compared with the last size reported, not the last one computed: a node that goes from 100
    // to 120 and back before the check reports nothing. The starting value of -1, -1 makes an
    // ordinary node report on its first check.
    if (size != _lastNotifiedSize) {
        _lastNotifiedSize = size;
        for (std::size_t i = 0; i < _components.size(); ++i) {
            _components[i]->OnRectTransformDimensionsChange();
        }
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->NotifySizeChanges();
    }
}

void Node::MarkRectChanged() { MarkDirty(); }

// Recomputes the rect and matrix from the anchors. Along x, take a parent rect from -100 to 100,
// anchors 0 and 1, size delta -20, pivot 0.5 and anchored position 0: the span is 200, the size
// 180, the local position -100 + 100 + 0 = 0, and the rect starts at -90.
void Node::UpdateCache() const {
    if (!_dirty) {
        return;
    }
    Rect parentRect{};
    Mat3 parentWorld{1.0f};
    // Without a parent the anchors refer to an empty rect at the origin, so the size is simply the
    // size delta.
    if (_parent) {
        // Recursing upwards first keeps the rule MarkSubtreeDirty relies on, that a clean node has
        // only clean ancestors.
        _parent->UpdateCache();
        parentRect = _parent->_rect;
        parentWorld = _parent->_localToWorld;
    }
    const Vec2 anchorMinPoint = parentRect.Min() + _anchorMin * parentRect.Size();
    const Vec2 anchorMaxPoint = parentRect.Min() + _anchorMax * parentRect.Size();
    const Vec2 span = anchorMaxPoint - anchorMinPoint;
    const Vec2 size = span + _sizeDelta;
    _localPosition = anchorMinPoint + span * _pivot + _anchoredPosition;
    // The rect is laid out around the pivot, so the pivot is the origin of the node's own space
    // and the point it rotates and scales about.
    _rect = Rect{-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
    _localToWorld = parentWorld * MakeTransform(_localPosition, _rotation, _localScale);
    _dirty = false;
}

Rect Node::LocalRect() const {
    UpdateCache();
    return _rect;
}

Vec2 Node::LocalPosition() const {
    UpdateCache();
    return _localPosition;
}

void Node::SetLocalPosition(Vec2 position) {
    // The anchors' share of the local position is constant here, so shifting the anchored position
    // by the difference is enough: at local 30 with anchored 10, asking for 50 gives anchored 30.
    SetAnchoredPosition(_anchoredPosition + (position - LocalPosition()));
}

const Mat3& Node::LocalToWorld() const {
    UpdateCache();
    return _localToWorld;
}

// Inverted afresh on each call, so a loop over many points should keep the result. A zero scale on
// the node or an ancestor leaves the matrix without an inverse.
Mat3 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }

Vec2 Node::WorldPosition() const { return TransformPoint(LocalToWorld(), Vec2(0.0f)); }

void Node::SetWorldPosition(Vec2 position) {
    // The local position is measured in the parent's space, so the world point goes through the
    // parent's matrix, not this node's.
    const Vec2 inParent = _parent ? _parent->WorldToLocalPoint(position) : position;
    SetLocalPosition(inParent);
}

Vec2 Node::LossyScale() const {
    const Mat3& m = LocalToWorld();
    // Column lengths carry no sign, so a mirrored node reports a positive scale.
    return {glm::length(Vec2(m[0])), glm::length(Vec2(m[1]))};
}

void Node::WorldCorners(Vec2 out[4]) const {
    const Rect r = LocalRect();
    const Mat3& m = LocalToWorld();
    out[0] = TransformPoint(m, {r.x, r.y});
    out[1] = TransformPoint(m, {r.x, r.y + r.height});
    out[2] = TransformPoint(m, {r.x + r.width, r.y + r.height});
    out[3] = TransformPoint(m, {r.x + r.width, r.y});
}

Rect Node::WorldRect() const {
    Vec2 corners[4];
    WorldCorners(corners);
    // For a rotated node this is larger than the rect itself: a 10 by 10 square turned by 45
    // degrees gives bounds about 14.1 wide.
    return Rect::Bounds(corners);
}

Vec2 Node::WorldToLocalPoint(Vec2 world) const { return TransformPoint(WorldToLocal(), world); }

Vec2 Node::LocalToWorldPoint(Vec2 local) const { return TransformPoint(LocalToWorld(), local); }

void Node::SetAnchorMin(Vec2 value) {
    // Writing the same value again leaves the version alone and queues no check, so repeated
    // writes neither invalidate caches nor keep the layout rounds going. The setters below follow
    // the same rule.
    if (_anchorMin != value) {
        _anchorMin = value;
        MarkDirty();
    }
}

void Node::SetAnchorMax(Vec2 value) {
    if (_anchorMax != value) {
        _anchorMax = value;
        MarkDirty();
    }
}

void Node::SetAnchors(Vec2 min, Vec2 max) {
    if (_anchorMin != min || _anchorMax != max) {
        _anchorMin = min;
        _anchorMax = max;
        MarkDirty();
    }
}

void Node::SetPivot(Vec2 value) {
    if (_pivot != value) {
        _pivot = value;
        MarkDirty();
    }
}

void Node::SetAnchoredPosition(Vec2 value) {
    if (_anchoredPosition != value) {
        _anchoredPosition = value;
        MarkDirty();
    }
}

void Node::SetSizeDelta(Vec2 value) {
    if (_sizeDelta != value) {
        _sizeDelta = value;
        MarkDirty();
    }
}

void Node::SetLocalScale(Vec2 value) {
    if (_localScale != value) {
        _localScale = value;
        MarkDirty();
    }
}

void Node::SetRotation(float degrees) {
    if (_rotation != degrees) {
        _rotation = degrees;
        MarkDirty();
    }
}

void Node::StretchToParent() {
    SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    SetSizeDelta({0.0f, 0.0f});
    SetAnchoredPosition({0.0f, 0.0f});
}

void Node::SetSize(Vec2 size) {
    const Vec2 parentSize = _parent ? _parent->LocalRect().Size() : Vec2(0.0f);
    // Solves UpdateCache's size formula for the delta. With a parent 200 wide and anchors 0 and 1,
    // a width of 150 needs a delta of -50; with both anchors equal the delta is the size. The
    // result holds for the parent's present size and is not kept when the parent is resized.
    SetSizeDelta(size - parentSize * (_anchorMax - _anchorMin));
}

// Passes the present height back in, so the other axis keeps its size.
void Node::SetWidth(float width) { SetSize({width, Size().y}); }

void Node::SetHeight(float height) { SetSize({Size().x, height}); }

// With anchored position 10, size delta 100 and pivot 0.5 the offsets are 10 - 50 = -40 and 10 +
// 50 = 60.
Vec2 Node::OffsetMin() const { return _anchoredPosition - _sizeDelta * _pivot; }

Vec2 Node::OffsetMax() const { return _anchoredPosition + _sizeDelta * (Vec2(1.0f) - _pivot); }

void Node::SetOffsets(Vec2 offsetMin, Vec2 offsetMax) {
    const Vec2 sizeDelta = offsetMax - offsetMin;
    SetSizeDelta(sizeDelta);
    // Undoes OffsetMin: offsets -40 and 60 give a size delta of 100 and an anchored position of
    // -40 + 50 = 10.
    SetAnchoredPosition(offsetMin + sizeDelta * _pivot);
}

// --- Lifetime ---------------------------------------------------------------------------

void Node::Destroy(Node* node) {
    // The flag turns a second request in the same frame into a no-op.
    if (!node || node->_destroying) {
        return;
    }
    node->_destroying = true;
    PendingNodes().emplace_back(node);
}

void Node::DestroyImmediate(Node* node) {
    if (!node) {
        return;
    }
    if (node->_sceneRoot) {
        Log::Error("[Node] A scene root is destroyed by its scene, not directly");
        return;
    }
    if (node->_parent) {
        // Detaching first switches the subtree off while it is still whole and tells the parent
        // that its children changed; the reset then runs the destructor and DestroyTree.
        std::unique_ptr<Node> owned = node->_parent->DetachChild(node);
        owned.reset();
    } else {
        Log::Error("[Node] {} has no parent; its owner frees it", node->Name());
    }
}

void Node::DestroyTree() {
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        (*it)->DestroyTree();
    }
    // Each child's destructor calls DestroyTree again, which by now finds empty lists and does
    // nothing.
    _children.clear();
    // Two passes, so that every component here has been disabled before the first OnDestroy, and
    // all of them still exist while the callbacks run.
    for (auto& component : _components) {
        if (component->_enabledInTree) {
            component->_enabledInTree = false;
            component->OnDisable();
        }
    }
    for (auto& component : _components) {
        // A component whose node was never active had no Awake and gets no OnDestroy.
        if (component->_awoken) {
            component->OnDestroy();
        }
    }
    _components.clear();
}

void Node::FlushDestroyed() {
    auto& components = PendingComponents();
    // Callbacks may queue further components, so the list is drained until it stays empty, and
    // those go in the same call.
    while (!components.empty()) {
        std::vector<Handle<Component>> batch;
        batch.swap(components);
        for (auto& handle : batch) {
            Component* component = handle.Get();
            // Covers a component that is already gone, for example one freed together with its
            // node.
            if (!component || !component->_node) {
                continue;
            }
            Node* node = component->_node;
            if (component->_enabledInTree) {
                component->_enabledInTree = false;
                component->OnDisable();
            }
            if (component->_awoken) {
                component->OnDestroy();
            }
            auto& list = node->_components;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [component](const auto& c) { return c.get() == component; }),
                       list.end());
        }
    }
    auto& nodes = PendingNodes();
    while (!nodes.empty()) {
        std::vector<Handle<Node>> batch;
        batch.swap(nodes);
        for (auto& handle : batch) {
            if (Node* node = handle.Get()) {
                // DestroyImmediate refuses scene roots and nodes without a parent; with the flag
                // cleared, such a node can be passed to Destroy again later.
                node->_destroying = false;
                DestroyImmediate(node);
            }
        }
    }
}

void Node::DontDestroyOnLoad(Node* node) {
    if (!node) {
        return;
    }
    Node* top = node;
    // Climbs to the node just below the scene root, so the whole top-level subtree moves, not only
    // the node passed in.
    while (top->_parent && !top->_parent->_sceneRoot) {
        top = top->_parent;
    }
    Node* persistent = SceneManager::PersistentRoot();
    if (top->_parent == persistent) {
        return;
    }
    if (!top->_parent) {
        // The persistent root takes ownership of a node that has no parent, so nothing else may
        // own it at this point.
        persistent->AddChild(std::unique_ptr<Node>(top));
        return;
    }
    top->SetParent(persistent, ReparentMode::KeepLocal);
}

// --- Frame traversal --------------------------------------------------------------------

void Node::RunUpdate() {
    if (!_activeInHierarchy) {
        return;
    }
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& component = *_components[i];
        // Tests the state kept by the enable callbacks, so a component is updated only between its
        // OnEnable and OnDisable.
        if (!component._enabledInTree) {
            continue;
        }
        if (!component._started) {
            // Start is held back until just before the first Update, and the flag is set first so
            // that it runs only once.
            component._started = true;
            component.Start();
            // Start may disable the component or deactivate the node, in which case its Update is
            // skipped.
            if (!component._enabledInTree || !_activeInHierarchy) {
                continue;
            }
        }
        component.Update();
    }
    // Children run after their parent's components and see what those did this frame. A child
    // appended by one of those components is visited in this same pass.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->RunUpdate();
    }
}

void Node::RunLateUpdate() {
    if (!_activeInHierarchy) {
        return;
    }
    for (std::size_t i = 0; i < _components.size(); ++i) {
        Component& component = *_components[i];
        // A component added after its node's turn in the update pass has not started yet, so it
        // gets no LateUpdate before its first Update.
        if (component._enabledInTree && component._started) {
            component.LateUpdate();
        }
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->RunLateUpdate();
    }
}

// Unlike the update passes, this and the two broadcasts below also reach inactive nodes and
// disabled components, even ones that have not had Awake yet.
void Node::BroadcastFocus(bool hasFocus) {
    for (std::size_t i = 0; i < _components.size(); ++i) {
        _components[i]->OnApplicationFocus(hasFocus);
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->BroadcastFocus(hasFocus);
    }
}

void Node::BroadcastPause(bool paused) {
    for (std::size_t i = 0; i < _components.size(); ++i) {
        _components[i]->OnApplicationPause(paused);
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->BroadcastPause(paused);
    }
}

void Node::BroadcastQuit() {
    for (std::size_t i = 0; i < _components.size(); ++i) {
        _components[i]->OnApplicationQuit();
    }
    for (std::size_t i = 0; i < _children.size(); ++i) {
        _children[i]->BroadcastQuit();
    }
}

}  // namespace orvia
