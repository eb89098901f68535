#include "engine/input/EventSystem.h"

#include "engine/render/Canvas.h"
#include "engine/render/Renderer.h"

#include "engine/render/Camera.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/input/IBeginDragHandler.h"
#include "engine/input/IDragHandler.h"
#include "engine/input/IEndDragHandler.h"
#include "engine/input/IInitializePotentialDragHandler.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/input/IPointerDownHandler.h"
#include "engine/input/IPointerEnterHandler.h"
#include "engine/input/IPointerExitHandler.h"
#include "engine/input/IPointerUpHandler.h"
#include "engine/input/IScrollHandler.h"
#include "engine/input/Input.h"
#include "engine/render/RectMask.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <typeinfo>

namespace orvia {

namespace {

struct PointerSlot {
    std::unique_ptr<PointerEventData> data;
    std::uint64_t seenFrame = 0;
};

struct EventSystemState {
    bool installed = false;
    SubscriptionId inputSubscription = 0;
    float dragThresholdAt160Dpi = 10.0f;

    std::vector<PointerSlot> pointers;
    // Released pointers, kept so that a tap allocates nothing once the game has warmed up.
    std::vector<std::unique_ptr<PointerEventData>> spare;
    PointerEventData scrollData{EventSystem::CursorPointerId};
    std::uint64_t frame = 0;

    // The last press, for double clicks; a finger's data does not outlive its release.
    Handle<Node> lastPressed;
    double lastPressTime = -1.0;
    int lastClickCount = 0;
};

EventSystemState& State() {
    static EventSystemState state;
    return state;
}

// --- Raycasting -------------------------------------------------------------------------

// Visits raycast targets under `world` from the top down with their distance (-1 for a plain
// graphic's hit, the distance from the drawn rect in pixels for a touch target); `visit`
// returns true to stop.
// With `skipCanvases`, subtrees that carry their own canvas are left out: they are layers of
// their own, walked in their drawing order.
template <typename Visit>
bool Walk(const Node& node, Vec2 world, Visit& visit, bool skipCanvases) {
    if (!node.ActiveInHierarchy()) {
        return false;
    }
    const auto& components = node.Components();
    for (const auto& component : components) {
        if (!component->Enabled()) {
            continue;
        }
        // The gates are final classes: an exact type check is enough and far cheaper than a cast.
        const std::type_info& type = typeid(*component);
        if (skipCanvases && type == typeid(Canvas)) {
            return false;
        }
        if (type == typeid(CanvasGroup)) {
            if (!static_cast<const CanvasGroup&>(*component).BlocksRaycasts()) {
                return false;
            }
        } else if (type == typeid(RectMask)) {
            if (!node.WorldRect().Contains(world)) {
                return false;
            }
        }
    }
    const auto& children = node.Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Walk(**it, world, visit, skipCanvases)) {
            return true;
        }
    }
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        if (!EventSystem::Implements<Graphic>(**it)) {
            continue;
        }
        // Graphic derives from Component along one path, so the cast needs no run-time check.
        auto* graphic = static_cast<Graphic*>(it->get());
        if (!graphic->IsRaycastTarget() || !graphic->Enabled()) {
            continue;
        }
        // A plain graphic is hit on its rect (distance -1); one with a touch target anywhere in
        // that target, at its distance from the drawn rect.
        float distance = -1.0f;
        if (graphic->MinTouchSize() > 0.0f) {
            const std::optional<float> touch = graphic->TouchDistance(world);
            if (!touch) {
                continue;
            }
            distance = *touch;
        } else if (!graphic->Raycast(world)) {
            continue;
        }
        if (visit(*graphic, distance)) {
            return true;
        }
    }
    return false;
}

template <typename Visit>
void WalkScene(Vec2 screenPoint, Visit& visit) {
    const Camera* camera = Camera::Main();
    if (!camera) {
        return;
    }
    const Vec2 world = camera->ScreenToWorld(screenPoint);
    // The layers as the renderer draws them (canvases by sorting order, the world among them),
    // walked from the top so that what is drawn on top is hit first. The list is kept between
    // calls so that a tap allocates nothing once warmed up.
    static std::vector<Renderer::DrawLayer> layers;
    Renderer::CollectLayers(layers);
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (Walk(*it->root, world, visit, it->isWorld)) {
            return;
        }
    }
}

// Whether a press on the node reaches a handler: a button, a list, anything that reacts.
bool IsTappable(Node* node) {
    return EventSystem::GetEventHandler<IPointerClickHandler>(node) ||
           EventSystem::GetEventHandler<IPointerDownHandler>(node);
}

RaycastResult MakeResult(Graphic& graphic, Vec2 screenPoint) {
    RaycastResult result;
    result.node = graphic.GetNode();
    result.graphic = &graphic;
    result.screenPosition = screenPoint;
    if (const Camera* camera = Camera::Main()) {
        result.worldPosition = camera->ScreenToWorld(screenPoint);
    }
    return result;
}

// --- Pointer bookkeeping ----------------------------------------------------------------

PointerSlot* FindSlot(int pointerId) {
    for (PointerSlot& slot : State().pointers) {
        if (slot.data->PointerId() == pointerId) {
            return &slot;
        }
    }
    return nullptr;
}

PointerSlot& GetOrCreateSlot(int pointerId) {
    if (PointerSlot* slot = FindSlot(pointerId)) {
        return *slot;
    }
    EventSystemState& state = State();
    PointerSlot slot;
    if (!state.spare.empty()) {
        slot.data = std::move(state.spare.back());
        state.spare.pop_back();
        slot.data->Clear(pointerId);
    } else {
        slot.data = std::make_unique<PointerEventData>(pointerId);
    }
    state.pointers.push_back(std::move(slot));
    return state.pointers.back();
}

template <typename T, typename Deliver>
void Send(Node* node, PointerEventData& data, Deliver&& deliver) {
    data.SetUsed(false);
    EventSystem::Execute<T>(node, deliver);
}

Node* FindCommonRoot(Node* a, Node* b) {
    for (Node* x = a; x; x = x->Parent()) {
        for (Node* y = b; y; y = y->Parent()) {
            if (x == y) {
                return x;
            }
        }
    }
    return nullptr;
}

// Exits the nodes the pointer left and enters the ones it came into, stopping at the deepest
// node that holds both the old and the new target (the pointer never left that one).
void HandleEnterAndExit(PointerEventData& data, Node* newEnterNode) {
    auto& hovered = data.Hovered();
    // Exit handlers run first and may destroy the node the pointer is coming into.
    const Handle<Node> entering(newEnterNode);
    Node* newEnter = newEnterNode;
    Node* oldEnter = data.PointerEnter();
    if (!newEnter || !oldEnter) {
        // Leaving everything, or coming from nothing: every node still hovered hears its exit,
        // deepest first. The list may change under the handlers, so it is emptied first.
        static std::vector<Handle<Node>> leaving;
        leaving.clear();
        leaving.swap(hovered);
        for (std::size_t i = 0; i < leaving.size(); ++i) {
            if (Node* node = leaving[i].Get()) {
                Send<IPointerExitHandler>(node, data, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
            }
        }
        leaving.clear();
        newEnter = entering.Get();
        if (!newEnter) {
            data.SetPointerEnter(nullptr);
            return;
        }
    }
    if (oldEnter == newEnter && oldEnter) {
        return;
    }
    Node* commonRoot = FindCommonRoot(oldEnter, newEnter);
    // Handlers may tear nodes down as they hear the event, so each step re-checks through handles.
    const Handle<Node> stop(commonRoot);
    Handle<Node> cursor(oldEnter);
    while (Node* node = cursor.Get()) {
        if (commonRoot && node == stop.Get()) {
            break;
        }
        const Handle<Node> parent(node->Parent());
        Send<IPointerExitHandler>(node, data, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
        std::erase_if(hovered, [node](const Handle<Node>& h) { return !h || h.Get() == node; });
        cursor = parent;
    }
    newEnter = entering.Get();
    data.SetPointerEnter(newEnter);
    cursor = newEnter;
    // What remains hovered is the common root and above; the new nodes are deeper, so they go
    // in front, keeping the list deepest first.
    std::size_t insertAt = 0;
    while (Node* node = cursor.Get()) {
        if (commonRoot && node == stop.Get()) {
            break;
        }
        const Handle<Node> parent(node->Parent());
        hovered.insert(hovered.begin() + static_cast<std::ptrdiff_t>(std::min(insertAt++, hovered.size())),
                       Handle<Node>(node));
        Send<IPointerEnterHandler>(node, data, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
        cursor = parent;
    }
}

void Press(PointerEventData& data, Node* current) {
    EventSystemState& state = State();
    data.SetEligibleForClick(true);
    data.SetDelta(Vec2(0.0f));
    data.SetDragging(false);
    data.SetUseDragThreshold(true);
    data.SetPressPosition(data.Position());
    data.SetPointerPressRaycast(data.PointerCurrentRaycast());

    HandleEnterAndExit(data, current);
    current = data.PointerCurrentRaycast().node.Get();

    // Found before the press is delivered, so that a pressed object which goes away in its own
    // handler does not take the drag of the list it sat in with it.
    const Handle<Node> dragTarget(EventSystem::GetEventHandler<IDragHandler>(current));

    data.SetUsed(false);
    Node* pressed = EventSystem::ExecuteHierarchy<IPointerDownHandler>(
        current, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    current = data.PointerCurrentRaycast().node.Get();  // the handler may have destroyed it
    if (!pressed) {
        pressed = EventSystem::GetEventHandler<IPointerClickHandler>(current);
    }

    const double now = Time::RealTime();
    if (pressed && state.lastPressed == pressed && now - state.lastPressTime < EventSystem::MultiClickInterval) {
        ++state.lastClickCount;
    } else {
        state.lastClickCount = 1;
    }
    state.lastPressed = pressed;
    state.lastPressTime = now;
    data.SetClickCount(state.lastClickCount);
    data.SetClickTime(now);

    data.SetPointerPress(pressed);
    data.SetRawPointerPress(current);
    data.SetPointerDrag(dragTarget.Get());
    if (Node* drag = dragTarget.Get()) {
        Send<IInitializePotentialDragHandler>(
            drag, data, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
    }
}

void Drag(PointerEventData& data) {
    if (!data.IsPointerMoving() || !data.PointerDrag()) {
        return;
    }
    if (!data.IsDragging()) {
        const float threshold = EventSystem::DragThreshold();
        const Vec2 travel = data.Position() - data.PressPosition();
        if (data.UseDragThreshold() && glm::dot(travel, travel) < threshold * threshold) {
            return;
        }
        Send<IBeginDragHandler>(data.PointerDrag(), data, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        data.SetDragging(true);
        data.SetEligibleForClick(false);
    }
    // A drag owns the pointer from here: the pressed object is released and will not click.
    Node* pressed = data.PointerPress();
    if (pressed && pressed != data.PointerDrag()) {
        Send<IPointerUpHandler>(pressed, data, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.SetPointerPress(nullptr);
        data.SetRawPointerPress(nullptr);
    }
    if (Node* dragTarget = data.PointerDrag()) {
        Send<IDragHandler>(dragTarget, data, [&](IDragHandler& h) { h.OnDrag(data); });
    }
}

void Release(PointerEventData& data, bool canceled) {
    Node* pressed = data.PointerPress();
    if (pressed) {
        Send<IPointerUpHandler>(pressed, data, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    }
    pressed = data.PointerPress();
    Node* current = data.PointerCurrentRaycast().node.Get();
    Node* clickHandler = EventSystem::GetEventHandler<IPointerClickHandler>(current);
    if (!canceled && pressed && pressed == clickHandler && data.IsEligibleForClick()) {
        Send<IPointerClickHandler>(pressed, data, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.IsDragging()) {
        if (Node* dragTarget = data.PointerDrag()) {
            Send<IEndDragHandler>(dragTarget, data, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        }
    }
    data.SetEligibleForClick(false);
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
    data.SetDragging(false);
    data.SetPointerDrag(nullptr);
    // A finger that lifts is nowhere any more.
    HandleEnterAndExit(data, nullptr);
}

void RemoveSlot(int pointerId) {
    EventSystemState& state = State();
    auto it = std::find_if(state.pointers.begin(), state.pointers.end(),
                           [pointerId](const PointerSlot& slot) { return slot.data->PointerId() == pointerId; });
    if (it == state.pointers.end()) {
        return;
    }
    state.spare.push_back(std::move(it->data));
    state.pointers.erase(it);
}

void ProcessTouch(const Touch& touch) {
    EventSystemState& state = State();
    PointerSlot& slot = GetOrCreateSlot(touch.fingerId);
    slot.seenFrame = state.frame;
    // Handlers run below may press other fingers' slots into the vector; keep the data itself.
    PointerEventData& data = *slot.data;
    data.SetPosition(touch.position);
    data.SetDelta(touch.deltaPosition);
    data.SetScrollDelta(Vec2(0.0f));
    data.SetButton(PointerButton::Left);
    data.SetPointerCurrentRaycast(EventSystem::Raycast(touch.position));
    Node* current = data.PointerCurrentRaycast().node.Get();

    if (touch.phase == TouchPhase::Began) {
        Press(data, current);
        return;  // a finger that just landed has not moved
    }
    if (!touch.IsDown()) {
        // The last stretch of the movement still drags, so content ends where the finger lifted.
        Drag(data);
        Release(data, touch.phase == TouchPhase::Canceled);
        RemoveSlot(touch.fingerId);
        return;
    }
    HandleEnterAndExit(data, current);
    Drag(data);
}

void ReleaseVanishedPointers() {
    EventSystemState& state = State();
    for (std::size_t i = 0; i < state.pointers.size();) {
        if (state.pointers[i].seenFrame == state.frame) {
            ++i;
            continue;
        }
        PointerEventData& data = *state.pointers[i].data;
        const int id = data.PointerId();
        Release(data, true);
        RemoveSlot(id);
        i = 0;  // handlers may have changed the list
    }
}

void ProcessScroll() {
    const Vec2 delta = Input::ScrollDelta();
    if (delta == Vec2(0.0f)) {
        return;
    }
    EventSystemState& state = State();
    PointerEventData& data = state.scrollData;
    data.Clear(EventSystem::CursorPointerId);
    data.SetPosition(Input::ScrollPosition());
    data.SetScrollDelta(delta);
    data.SetPointerCurrentRaycast(EventSystem::Raycast(data.Position()));
    Node* handler = EventSystem::GetEventHandler<IScrollHandler>(data.PointerCurrentRaycast().node.Get());
    Send<IScrollHandler>(handler, data, [&](IScrollHandler& h) { h.OnScroll(data); });
    data.Clear(EventSystem::CursorPointerId);  // holds no handles between frames
}

}  // namespace

void EventSystem::Install() {
    EventSystemState& state = State();
    Input::Install();
    if (state.installed) {
        return;
    }
    state.installed = true;
    state.inputSubscription = Input::Updated().Subscribe([] { Process(); });
}

void EventSystem::Uninstall() {
    EventSystemState& state = State();
    if (!state.installed) {
        return;
    }
    Input::Updated().Unsubscribe(state.inputSubscription);
    state.inputSubscription = 0;
    state.installed = false;
}

bool EventSystem::IsInstalled() { return State().installed; }

void EventSystem::Reset() {
    EventSystemState& state = State();
    for (PointerSlot& slot : state.pointers) {
        state.spare.push_back(std::move(slot.data));
    }
    state.pointers.clear();
    state.scrollData.Clear(CursorPointerId);
    state.lastPressed.Reset();
    state.lastPressTime = -1.0;
    state.lastClickCount = 0;
}

void EventSystem::Process() {
    EventSystemState& state = State();
    ++state.frame;
    for (const Touch& touch : Input::Touches()) {
        ProcessTouch(touch);
    }
    ReleaseVanishedPointers();
    ProcessScroll();
}

float EventSystem::DragThreshold() { return State().dragThresholdAt160Dpi * Screen::Dpi() / 160.0f; }

float EventSystem::DragThresholdAt160Dpi() { return State().dragThresholdAt160Dpi; }

void EventSystem::SetDragThresholdAt160Dpi(float pixels) { State().dragThresholdAt160Dpi = std::max(0.0f, pixels); }

RaycastResult EventSystem::Raycast(Vec2 screenPoint) {
    // Touch targets above the first plain hit compete: the one whose drawn rect lies nearest
    // the finger wins, the upper one on a tie; a finger on a drawn rect ends the search.
    Graphic* top = nullptr;
    float nearest = 0.0f;
    auto visit = [&](Graphic& graphic, float distance) {
        if (distance < 0.0f) {
            // Something tappable drawn under the finger keeps its tap from a neighbour's margin;
            // what a target lies on (its picture, its panel) and plain scenery do not.
            if (!top || (!top->GetNode()->IsChildOf(graphic.GetNode()) && IsTappable(graphic.GetNode()))) {
                top = &graphic;
            }
            return true;
        }
        if (!top || distance < nearest) {
            top = &graphic;
            nearest = distance;
        }
        return distance == 0.0f;
    };
    WalkScene(screenPoint, visit);
    return top ? MakeResult(*top, screenPoint) : RaycastResult{};
}

void EventSystem::RaycastAll(Vec2 screenPoint, std::vector<RaycastResult>& results) {
    results.clear();
    auto visit = [&](Graphic& graphic, float distance) {
        if (distance <= 0.0f) {
            results.push_back(MakeResult(graphic, screenPoint));
        }
        return false;
    };
    WalkScene(screenPoint, visit);
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    if (const PointerEventData* data = FindPointer(pointerId)) {
        return data->PointerCurrentRaycast().IsValid();
    }
    if (pointerId == CursorPointerId) {
        return Raycast(Input::MousePosition()).IsValid();
    }
    return false;
}

const PointerEventData* EventSystem::FindPointer(int pointerId) {
    PointerSlot* slot = FindSlot(pointerId);
    return slot ? slot->data.get() : nullptr;
}

}  // namespace orvia
