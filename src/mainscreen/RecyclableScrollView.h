#pragma once

#include "engine/render/Canvas.h"
#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "engine/widgets/ScrollView.h"
#include "mainscreen/LayoutSettings.h"
#include "mainscreen/RecyclingSystem.h"

#include <memory>
#include <utility>
#include <vector>

namespace orvia {

// The axis a recycling list scrolls along.
enum class DirectionType {
    Vertical = 0,
    Horizontal = 1,
};

// A scroll view whose content is a recycling grid of items of type T: Initialize hands the items
// to a recycling system that the subclass makes (GetRecyclingSystem), and every scroll of the
// content is passed on to that system, which moves cells from one end to the other. When the
// system shifts the content to take rows off or put rows on, the drag in progress is moved with
// it, so the finger keeps holding the same picture.
//
// A press that lands while the content still glides only catches it: the cell under the finger
// is not clicked, since the player aimed at a moving target.
//
// The list owns its system from one Initialize to the next (or to Clear). Owned by its node;
// main thread only.
template <typename T>
class RecyclableScrollView : public ScrollView {
public:
    // Screen pixels per second above which the content counts as gliding.
    static constexpr float GlideCatchSpeed = 100.0f;

    orvia::LayoutSettings& LayoutSettings() { return _layoutSettings; }
    const orvia::LayoutSettings& LayoutSettings() const { return _layoutSettings; }
    void SetLayoutSettings(const orvia::LayoutSettings& settings) { _layoutSettings = settings; }
    DirectionType Direction() const { return _direction; }
    void SetDirection(DirectionType direction) { _direction = direction; }
    // The system of the last Initialize; null before the first one and after Clear.
    orvia::RecyclingSystem* RecyclingSystem() const { return _recyclingSystem.get(); }
    // The content's position as the last scroll event left it.
    Vec2 PrevAnchoredPos() const { return _prevAnchoredPos; }

    // Shows `dataSource`, starting at the row that holds `defaultElementIndex`; whatever the
    // list showed before is cleared first. The viewport must have its size by then: the pool is
    // made to cover it.
    void Initialize(std::vector<T> dataSource, int defaultElementIndex) {
        StopMovement();
        Clear();
        _recyclingSystem = GetRecyclingSystem(dataSource, defaultElementIndex);
        SetVertical(_direction == DirectionType::Vertical);
        SetHorizontal(_direction == DirectionType::Horizontal);
        if (Node* content = Content()) {
            _prevAnchoredPos = content->AnchoredPosition();
        }
        _valueChanged = ValueChanged.Subscribe([this](Vec2 position) { OnValueChangedListener(position); });
        OnInited();
    }

    // Gives the cells back to the element pool and stops following the content.
    virtual void Clear() {
        ValueChanged.Unsubscribe(_valueChanged);
        _valueChanged = 0;
        if (_recyclingSystem) {
            _recyclingSystem->Clear();
            _recyclingSystem.reset();
        }
    }

    // Whether the content moves fast enough that a press only stops it.
    bool IsGliding() const {
        const Node* content = Content();
        const Node* parent = content ? content->Parent() : nullptr;
        if (!parent) {
            return false;
        }
        return glm::length(Velocity()) * Canvas::PixelsPerUnit(*parent) > GlideCatchSpeed;
    }

    void OnInitializePotentialDrag(PointerEventData& eventData) override {
        if (eventData.Button() == PointerButton::Left && !IsDragging() && IsGliding()) {
            eventData.SetEligibleForClick(false);
        }
        ScrollView::OnInitializePotentialDrag(eventData);
    }

protected:
    // Called at the end of Initialize, once the cells exist.
    virtual void OnInited() {}
    virtual std::unique_ptr<orvia::RecyclingSystem> GetRecyclingSystem(const std::vector<T>& dataSource,
                                                                        int defaultElementIndex) = 0;

    // The content moved (the normalized position itself is not needed): the system recycles what
    // left the view, and a drag in progress starts from where the system put the content.
    void OnValueChangedListener(Vec2 normalizedPosition) {
        Node* content = Content();
        if (!content || !_recyclingSystem) {
            return;
        }
        const Vec2 direction = content->AnchoredPosition() - _prevAnchoredPos;
        const Vec2 correction = _recyclingSystem->OnValueChangedListener(direction);
        SetContentStartPosition(ContentStartPosition() + correction);
        _prevAnchoredPos = content->AnchoredPosition();
    }

private:
    orvia::LayoutSettings _layoutSettings;
    DirectionType _direction = DirectionType::Vertical;
    std::unique_ptr<orvia::RecyclingSystem> _recyclingSystem;
    Vec2 _prevAnchoredPos{0.0f};
    SubscriptionId _valueChanged = 0;
};

}  // namespace orvia
