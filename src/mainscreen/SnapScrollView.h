#pragma once

#include "engine/render/Canvas.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/input/IBeginDragHandler.h"
#include "engine/input/IDragHandler.h"
#include "engine/input/IEndDragHandler.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/input/PointerEventData.h"
#include "engine/core/Screen.h"
#include "engine/tween/Sequence.h"
#include "mainscreen/RouletteItem.h"
#include "mainscreen/RouletteList.h"
#include "ui/Pool.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orvia {

// The drag area of the endless carousel: a row of a few pooled containers (TContainer, a
// BaseRouletteContainer) under `_content` that follows the finger sideways and, when the finger
// lifts, snaps to the next container, to the previous one, or back to where it was. The
// containers form a ring (`_containers`); index 1 is the one in the middle, 0 its left and 2 its
// right neighbour. A swipe to the left carries the left container round to the right end and
// raises MoveNext with it, a swipe to the right carries the right one round to the left and
// raises MovePrev, so whoever owns the carousel can give the carried container its next item
// while it is out of sight. Every swipe past the threshold moves exactly one container, however
// long the fling.
//
// A snap takes MoveDuration seconds; from the finger's lift to its end the area ignores every
// drag and raises SnapStartDrag before and SnapCompleteDrag after (the carousel holds an input
// blocker in between). One pointer drags at a time. Lives on the carousel's scene object beside a
// raycast-target graphic, so that a finger between the containers still drags; main thread only.
template <typename TContainer>
class SnapScrollView : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    using ContainerList = RouletteList<Handle<TContainer>>;
    using ContainerItem = RouletteItem<Handle<TContainer>>;

    // Where a container is placed when it is taken: centred below the top of `_content`.
    static constexpr Vec2 ContainerPosition{0.0f, -252.0f};

    Node* Content() const { return _content.Get(); }
    void SetContent(Node* content) { _content = content; }
    // Canvas units between neighbouring containers.
    float Space() const { return _space; }
    void SetSpace(float space) { _space = space; }
    // The share of the screen's pixel width a swipe must cover to move the carousel.
    float DistanceToMoveCoef() const { return _distanceToMoveCoef; }
    void SetDistanceToMoveCoef(float coef) { _distanceToMoveCoef = coef; }

    // The swipe threshold in screen pixels and the step between neighbours in canvas units, as
    // of the last Arrange or drag.
    float DistanceToMove() const { return _distanceToMove; }
    Vec2 PointDistance() const { return _pointDistance; }
    // Canvas units per screen pixel.
    float CoefToDelta() const { return _coefToDelta; }
    // False from the lift of a swipe until its snap has ended.
    bool IsInteractive() const { return _interactively; }
    // Whether a drag moves the row. Switched off, the area holds still but still takes the
    // finger's drags, so that a drag over a banner never turns into a tap on it.
    bool IsDragEnabled() const { return _isDragEnabled; }
    void SetDragEnabled(bool isEnabled) { _isDragEnabled = isEnabled; }
    bool IsDragging() const { return _pointerId != NoPointer; }

    const ContainerList& Containers() const { return _containers; }
    // The container in the middle, or nullptr.
    TContainer* Current() const {
        const ContainerItem* item = _containers.Count() > 1 ? _containers.Item(1) : _containers.Item(0);
        return item ? item->Item.Get() : nullptr;
    }

    // Takes `count` containers from the element pool under `_content`, at ContainerPosition,
    // named after their template and their index in the ring, and adds them to the ring. Returns
    // their ring items in order (fewer when the pool could not make them; it says why).
    std::vector<ContainerItem*> CreateContainers(int count) {
        std::vector<ContainerItem*> created;
        Node* content = _content ? _content.Get() : GetNode();
        for (int i = 0; i < count; ++i) {
            TContainer* container = Pool::Get<TContainer>(content);
            if (!container) {
                continue;
            }
            Node* rect = container->RectArea();
            rect->SetAnchoredPosition(ContainerPosition);
            ContainerItem* item = _containers.Add(Handle<TContainer>(container));
            rect->SetName(container->BaseName() + "_" + std::to_string(_containers.Count() - 1));
            created.push_back(item);
        }
        return created;
    }

    // Measures the containers and puts the neighbours one step to either side of the middle one,
    // then raises SettedCurrentItem with the middle one.
    virtual void Arrange() {
        if (_containers.IsEmpty()) {
            return;
        }
        UpdateMetrics();
        RaiseCurrent();
        if (_containers.Count() == 1) {
            return;
        }
        const ContainerItem* middle = _containers.Item(1);
        const Vec2 center = middle->Item ? middle->Item->RectArea()->AnchoredPosition() : ContainerPosition;
        for (int i = 0; i < _containers.Count(); ++i) {
            if (TContainer* container = _containers.Item(i)->Item.Get()) {
                container->SetAnchorPosition(center + _pointDistance * static_cast<float>(i - 1));
            }
        }
    }

    // Hands every container back to the pool and forgets them. A snap that was running is cut
    // short and still reported as complete, so that nobody keeps holding input for it.
    virtual void Clear() {
        const bool wasSnapping = !_interactively;
        _moveSequence.Kill();
        _moveSequence = Sequence();
        for (const auto& item : _containers.List()) {
            if (TContainer* container = item->Item.Get()) {
                Pool::Release(container);
            }
        }
        _containers.Clear();
        _interactively = true;
        _pointerId = NoPointer;
        if (wasSnapping) {
            SnapCompleteDrag.Invoke();
        }
    }

    // A snap starts (the finger lifted) / has ended.
    Event<> SnapStartDrag;
    Event<> SnapCompleteDrag;
    // A container was carried round to the right end / the left end of the row.
    Event<TContainer*> MoveNext;
    Event<TContainer*> MovePrev;
    // The container now in the middle (after Arrange and after every snap).
    Event<TContainer*> SettedCurrentItem;

    void OnBeginDrag(PointerEventData& eventData) override {
        if (!_isDragEnabled || !_interactively || _pointerId != NoPointer || _containers.IsEmpty()) {
            return;
        }
        _pointerId = eventData.PointerId();
        _beginPosition = eventData.Position();
        // The canvas may have been rescaled since Arrange (a turned or resized window).
        UpdateMetrics();
        ForEachContainer([](TContainer& container) { container.SaveAnchorPosition(); });
    }

    void OnDrag(PointerEventData& eventData) override {
        if (!_interactively || eventData.PointerId() != _pointerId) {
            return;
        }
        const Vec2 shift(eventData.Delta().x * _coefToDelta, 0.0f);
        ForEachContainer([shift](TContainer& container) {
            container.SetAnchorPosition(container.RectArea()->AnchoredPosition() + shift);
        });
    }

    void OnEndDrag(PointerEventData& eventData) override {
        if (!_interactively || eventData.PointerId() != _pointerId) {
            return;
        }
        _interactively = false;
        const Handle<SnapScrollView> self(this);
        SnapStartDrag.Invoke();
        if (!self) {
            return;
        }
        const float delta = eventData.Position().x - _beginPosition.x;
        _moveSequence.Kill();
        Sequence sequence = Sequence::Create();
        float distance = 0.0f;
        // Three containers at least: with fewer there is nothing to carry round without it
        // showing.
        if (std::abs(delta) >= _distanceToMove && _containers.Count() >= 3) {
            // One banner per swipe, however long the fling.
            const int sign = delta < 0.0f ? -1 : 1;
            if (sign < 0) {
                CarryLeftToEnd();
            } else {
                CarryRightToFront();
            }
            if (!self) {
                return;
            }
            distance = static_cast<float>(sign) * _pointDistance.x;
        }
        bool hasMoves = false;
        ForEachContainer([&](TContainer& container) {
            sequence.Insert(0.0f, container.DoMove(distance));
            hasMoves = true;
        });
        if (!hasMoves) {
            sequence.Kill();
            CompleteSnap();
            return;
        }
        sequence.SetLink(GetNode()).OnComplete(WhileAlive(this, &SnapScrollView::CompleteSnap));
        _moveSequence = sequence;
    }

    // A drag cut off by the area going away leaves the containers where the drag found them.
    void OnDisable() override {
        if (_interactively && _pointerId != NoPointer) {
            ForEachContainer([](TContainer& container) { container.SetAnchorPosition(container.BeginAnchorPosition()); });
            _pointerId = NoPointer;
        }
    }

protected:
    static constexpr int NoPointer = -1;

    template <typename Function>
    void ForEachContainer(Function&& function) {
        for (const auto& item : _containers.List()) {
            if (TContainer* container = item->Item.Get()) {
                function(*container);
            }
        }
    }

private:
    void UpdateMetrics() {
        const ContainerItem* first = _containers.Item(0);
        if (first && first->Item) {
            _widthButton = first->Item->RectArea()->Size().x;
        }
        _pointDistance = Vec2(_widthButton + _space, 0.0f);
        // Canvas units of the containers' space per screen pixel: the carousel follows the finger
        // exactly whatever the canvas scale.
        const Node* space = _content ? _content.Get() : GetNode();
        const float pixelsPerUnit = Canvas::PixelsPerUnit(*space);
        _coefToDelta = pixelsPerUnit > 0.0f ? 1.0f / pixelsPerUnit : 1.0f;
        _distanceToMove = _distanceToMoveCoef * static_cast<float>(Screen::Width());
    }

    // Swipe to the left: the left container goes one step beyond the right end and will take
    // the item after the last one shown.
    void CarryLeftToEnd() {
        ContainerItem* left = _containers.Item(0);
        _containers.MoveToEnd(left);
        const ContainerItem* before = _containers.Item(-2);
        Place(*left, *before, 1.0f);
        if (TContainer* container = left->Item.Get()) {
            MoveNext.Invoke(container);
        }
    }

    // Swipe to the right: the right container goes one step beyond the left end.
    void CarryRightToFront() {
        ContainerItem* right = _containers.Item(-1);
        _containers.MoveToFront(right);
        const ContainerItem* after = _containers.Item(1);
        Place(*right, *after, -1.0f);
        if (TContainer* container = right->Item.Get()) {
            MovePrev.Invoke(container);
        }
    }

    // Puts `moved` one step from `neighbour` (to its right for +1), both where it stands now and
    // where it rests, so the snap that follows moves every container by the same distance.
    void Place(const ContainerItem& moved, const ContainerItem& neighbour, float side) {
        TContainer* container = moved.Item.Get();
        TContainer* other = neighbour.Item.Get();
        if (!container || !other) {
            return;
        }
        const Vec2 offset = _pointDistance * side;
        container->SetAnchorPosition(other->RectArea()->AnchoredPosition() + offset);
        container->SetBeginAnchorPosition(other->BeginAnchorPosition() + offset);
    }

    void CompleteSnap() {
        _moveSequence = Sequence();
        const Handle<SnapScrollView> self(this);
        SnapCompleteDrag.Invoke();
        if (!self) {
            return;
        }
        RaiseCurrent();
        _interactively = true;
        _pointerId = NoPointer;
    }

    void RaiseCurrent() {
        if (TContainer* current = Current()) {
            SettedCurrentItem.Invoke(current);
        }
    }

    Handle<Node> _content;
    float _space = 20.0f;
    float _distanceToMoveCoef = 0.25f;
    float _coefToDelta = 1.0f;
    Vec2 _beginPosition{0.0f};
    float _widthButton = 0.0f;
    Vec2 _pointDistance{0.0f};
    float _distanceToMove = 0.0f;
    bool _interactively = true;
    bool _isDragEnabled = true;
    int _pointerId = NoPointer;
    ContainerList _containers;
    Sequence _moveSequence;
};

}  // namespace orvia
