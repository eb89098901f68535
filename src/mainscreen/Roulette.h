#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "mainscreen/RouletteItem.h"
#include "mainscreen/RouletteList.h"
#include "mainscreen/SnapScrollView.h"
#include "ui/Blocker.h"
#include "ui/Pool.h"

#include <string>
#include <utility>
#include <vector>

namespace orvia {

// The endless carousel's controller: it holds the items to show (`Items`, a ring of TData), makes
// the drag area's three containers (one for a single item) and keeps them showing the items in
// ring order: the middle container shows the item at CurrentIndex, its left neighbour the item
// before it and its right neighbour the item after it. Each container the drag area carries round
// is cleared and given the item that now lies beyond the end it was carried to, so a swipe to the
// left advances CurrentIndex by one and a swipe to the right goes back by one, wrapping at both
// ends. While a snap runs it holds an input blocker from the element pool over its own object, so
// taps on the moving banners wait. A tap on a container reaches OnClick with the container's id.
//
// TContainer is a BaseRouletteContainer of TData with an event `Click` carrying the id of what it
// shows. The screen fills the carousel (AddItem, then Arrange once the layout has settled) and
// clears it when it closes. Lives on the carousel's scene object; main thread only.
template <typename TData, typename TContainer>
class Roulette : public Component {
public:
    using Scroll = SnapScrollView<TContainer>;
    using ContainerItem = typename Scroll::ContainerItem;

    // How many containers the drag area gets for two items or more.
    static constexpr int ContainerCount = 3;

    Scroll* SnapScroll() const { return _snapScroll.Get(); }
    void SetSnapScroll(Scroll* snapScroll) {
        Unsubscribe();
        _snapScroll = snapScroll;
        if (_started) {
            Subscribe();
        }
    }

    const RouletteList<TData>& Items() const { return _items; }
    // The index in Items of the item in the middle.
    int CurrentIndex() const { return _currentIndex; }
    // Whether a snap holds input now.
    bool IsBlocking() const { return _blocker.IsAlive(); }
    // The containers' ring items, in the order they were made.
    const std::vector<ContainerItem*>& ContainerItems() const { return _containers; }

    virtual void AddItem(TData data) { _items.Add(std::move(data)); }

    // Makes the containers for the items added so far and shows the first item in the middle.
    virtual void Arrange() {
        Subscribe();
        Scroll* scroll = _snapScroll.Get();
        if (!scroll) {
            return;
        }
        if (!_containers.empty() || !scroll->Containers().IsEmpty()) {
            ReleaseContainers();
        }
        _currentIndex = 0;
        const int count = _items.Count();
        if (count >= 2) {
            _containers = scroll->CreateContainers(ContainerCount);
            scroll->SetDragEnabled(true);
        } else if (count == 1) {
            // Nothing to swipe to.
            _containers = scroll->CreateContainers(1);
            scroll->SetDragEnabled(false);
        }
        // The middle container (index 1, or 0 when alone) shows the current item, the ones
        // before and after it its ring neighbours.
        const int middle = _containers.size() > 1 ? 1 : 0;
        for (std::size_t i = 0; i < _containers.size(); ++i) {
            if (TContainer* container = _containers[i]->Item.Get()) {
                container->SetData(_items.Get(_currentIndex + static_cast<int>(i) - middle)->Item);
            }
        }
        scroll->Arrange();
        for (ContainerItem* item : _containers) {
            if (TContainer* container = item->Item.Get()) {
                const SubscriptionId id = container->Click.Subscribe(WhileAlive(this, &Roulette::OnClick));
                _clicks.emplace_back(Handle<TContainer>(container), id);
            }
        }
    }

    // Makes `index` (wrapped into Items) the current index.
    virtual void SetIndex(int index) { _currentIndex = _items.Wrap(index); }

    // Hands the containers back to the pool. The items stay.
    virtual void Clear() { ReleaseContainers(); }

    void Start() override {
        _started = true;
        Subscribe();
    }

    void OnDestroy() override {
        Unsubscribe();
        for (auto& [container, id] : _clicks) {
            if (TContainer* alive = container.Get()) {
                alive->Click.Unsubscribe(id);
            }
        }
        _clicks.clear();
    }

protected:
    RouletteList<TData>& MutableItems() { return _items; }

    virtual void OnSnapStartDrag() {
        if (!_blocker) {
            _blocker = Pool::Get<Blocker>(GetNode());
        }
    }

    virtual void OnSnapCompleteDrag() {
        if (Blocker* blocker = _blocker.Get()) {
            Pool::Release(blocker);
        }
        _blocker.Reset();
    }

    virtual void OnMoveNext(TContainer* container) { Refill(container, _currentIndex + 1, 1); }
    virtual void OnMovePrev(TContainer* container) { Refill(container, _currentIndex - 1, -1); }

    // A tap on the container showing the item with this id.
    virtual void OnClick(const std::string& id) = 0;

private:
    // After a step by `direction` the carried container lies one beyond the new middle on the
    // side it was carried to.
    void Refill(TContainer* container, int newIndex, int direction) {
        if (_items.IsEmpty() || !container) {
            return;
        }
        SetIndex(newIndex);
        container->Clear();
        container->SetData(_items.Get(_currentIndex + direction)->Item);
    }

    void ReleaseContainers() {
        for (auto& [container, id] : _clicks) {
            if (TContainer* alive = container.Get()) {
                alive->Click.Unsubscribe(id);
            }
        }
        _clicks.clear();
        _containers.clear();
        if (Scroll* scroll = _snapScroll.Get()) {
            scroll->Clear();
        }
        // The drag area reports a snap it cut short; this covers a blocker taken without one.
        OnSnapCompleteDrag();
    }

    void Subscribe() {
        Scroll* scroll = _snapScroll.Get();
        if (!scroll || _subscribedTo == scroll) {
            return;
        }
        Unsubscribe();
        _snapStartId = scroll->SnapStartDrag.Subscribe(WhileAlive(this, &Roulette::OnSnapStartDrag));
        _snapCompleteId = scroll->SnapCompleteDrag.Subscribe(WhileAlive(this, &Roulette::OnSnapCompleteDrag));
        _moveNextId = scroll->MoveNext.Subscribe(WhileAlive(this, &Roulette::OnMoveNext));
        _movePrevId = scroll->MovePrev.Subscribe(WhileAlive(this, &Roulette::OnMovePrev));
        _subscribedTo = scroll;
    }

    void Unsubscribe() {
        if (Scroll* scroll = _subscribedTo.Get()) {
            scroll->SnapStartDrag.Unsubscribe(_snapStartId);
            scroll->SnapCompleteDrag.Unsubscribe(_snapCompleteId);
            scroll->MoveNext.Unsubscribe(_moveNextId);
            scroll->MovePrev.Unsubscribe(_movePrevId);
        }
        _subscribedTo.Reset();
    }

    Handle<Scroll> _snapScroll;
    RouletteList<TData> _items;
    Handle<Blocker> _blocker;
    int _currentIndex = 0;
    std::vector<ContainerItem*> _containers;
    std::vector<std::pair<Handle<TContainer>, SubscriptionId>> _clicks;
    Handle<Scroll> _subscribedTo;
    SubscriptionId _snapStartId = 0;
    SubscriptionId _snapCompleteId = 0;
    SubscriptionId _moveNextId = 0;
    SubscriptionId _movePrevId = 0;
    bool _started = false;
};

}  // namespace orvia
