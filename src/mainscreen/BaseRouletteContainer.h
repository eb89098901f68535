#pragma once

#include "engine/core/Geometry.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweens.h"
#include "mainscreen/IDragElement.h"
#include "ui/IReleasable.h"
#include "ui/ListElement.h"

#include <string>

namespace orvia {

// The base of the carousel's containers: a pooled list element that shows one item of type
// TData (a banner) and can be dragged and snapped by a SnapScrollView. Only a few of them exist
// however long the list is; the carousel hands each one another item whenever it carries the
// container round from one side to the other, so SetData (through OnSetData) and Clear are the
// places where a subclass starts and stops showing an item. Owned by its node, which belongs to
// the element pool or, while shown, to the drag area's content; main thread only.
template <typename TData>
class BaseRouletteContainer : public ListElement<TData>, public IDragElement, public virtual IReleasable {
public:
    // Seconds a snap takes.
    static constexpr float MoveDuration = 0.3f;

    // The name the container's node had when its template built it; the drag area names the
    // containers it takes after it ("CategoryContainer_1"), however often they were taken before.
    const std::string& BaseName() const { return _baseName; }

    void SaveAnchorPosition() override {
        if (Node* rect = RectArea()) {
            _beginAnchorPosition = rect->AnchoredPosition();
        }
    }

    void SetAnchorPosition(Vec2 position) override {
        if (Node* rect = RectArea()) {
            rect->SetAnchoredPosition(position);
        }
    }

    Tween DoMove(float distanceX) override {
        return Tweens::AnchoredPositionX(RectArea(), _beginAnchorPosition.x + distanceX, MoveDuration);
    }

    Node* RectArea() override {
        if (!_rectTransform) {
            _rectTransform = this->GetNode();
        }
        return _rectTransform.Get();
    }

    Vec2 BeginAnchorPosition() const override { return _beginAnchorPosition; }
    void SetBeginAnchorPosition(Vec2 position) override { _beginAnchorPosition = position; }

    void Clear() override {}

    // A container that goes back to the pool stops moving and forgets its item, so the next
    // taker finds it still and empty.
    void OnRelease() override {
        if (Node* rect = RectArea()) {
            Tweens::Kill(rect);
        }
        Clear();
    }

    void Awake() override {
        _rectTransform = this->GetNode();
        _baseName = this->GetNode()->Name();
    }

private:
    Handle<Node> _rectTransform;
    std::string _baseName;
    Vec2 _beginAnchorPosition{0.0f};
};

}  // namespace orvia
