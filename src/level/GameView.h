#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class HiddenLevelItem;
class HintPanel;
class ILevelProgress;
class Image;
class LevelData;
class MaskLevelItem;
class Node;
class RectScaler;
class ScalableScroll;
class TouchArea;
class TouchInputController;

// The playing field of the level screen: the level's picture in a scrollable, zoomable viewport,
// one item object over the picture for every hidden item, and the routing of taps into two
// reports for the rules (Gameplay): Found (an unfound item was tapped, or confirmed through the
// hint veil) and Error (the picture was tapped where no findable item lies). A tap made while the
// picture still moves (a glide after a flick, or the press that caught one) or while a pinch is in
// progress is neither. It also scrolls to a hinted item and returns the picture to its default
// zoom and scroll.
//
// The layout (BuildLayout) puts everything on one node: this component, the RectScaler with
// its TouchInputController, and the ScalableScroll whose viewport is the node itself (clipped by
// a RectMask). Below it, the picture container ("GameContainer", the scroll content and the
// scaler's target, sized to the picture's pixels and scaled to cover the view) holds the picture
// ("GameContainer/Background", the TouchArea), the item container over it
// ("GameContainer/Background/Items", origin at the picture's top-left corner, so item
// coordinates are picture pixels with y up) and the hint veil ("GameContainer/HintPanel").
// Items are descendants of the touch area: a finger on an item is over the picture too, and a tap
// on an item that takes no taps (a found one) falls through to the touch area as a miss.
//
// Item objects, scenery masks and miss markers come from the element pool (templates registered
// by RegisterPoolTemplates) and go back to it on Clear; the marker goes back a second after its
// miss. The level screen owns the view's node. Main thread only.
class GameView final : public Component {
public:
    // Added to the position of every plain item object (x plus, y minus); the content packer
    // writes plain items' coordinates against it.
    static constexpr Vec2 Offset{563.0f, 640.0f};
    // The scale the miss marker gets, and how long it stays.
    static constexpr float ErrorObjectScale = 1.7f;
    static constexpr float ErrorObjectSeconds = 1.0f;
    // Zoom back and scroll to the middle (TransformToDefault, the hint's zoom-out).
    static constexpr float ResetSeconds = 0.25f;
    // Scroll to a hinted item.
    static constexpr float MoveToItemSeconds = 0.3f;
    // Velocity (squared, units per second) from which the content counts as moving.
    static constexpr float MovingVelocitySquared = 1e-10f;

    // A tap hit the picture but no findable item, and no scroll or pinch was in progress: the
    // tap's world position.
    Event<Vec2> Error;
    // An item was found: its id.
    Event<const std::string&> Found;
    // The zoom changed: the new scale.
    Event<float> ScaleChange;

    // Fills `node` with the field's parts and components (see the class comment) and returns
    // the view, its zoom disabled until Init. Place and size `node` first: the view fits the
    // picture into the rect it has when Init runs, and grows with the zoom up to its parent's.
    static GameView* BuildLayout(Node& node);
    // Registers the pool templates of the item objects, masks and miss marker (at start-up,
    // before Pool::Init; the pool asset lists which of them to make in advance).
    static void RegisterPoolTemplates();

    // Builds the field for a level: lays out the picture, takes one item object per item (shown
    // found or not as `progress` says) and, for a vanishing level, the scenery masks; then
    // enables the zoom. The data must outlive the field's use of it (until Clear).
    void Init(const LevelData& resources, const ILevelProgress& progress);
    // Init in steps, for levels too large to set up in one frame: BeginInit lays out the picture,
    // then each PlaceItems call takes up to `count` more item objects, and the call that places
    // the last one adds the masks and enables the zoom; true from then on. Until then the zoom
    // stays disabled. The data must outlive the steps as it does Init.
    void BeginInit(const LevelData& resources, const ILevelProgress& progress);
    bool PlaceItems(std::size_t count);
    // Resizes the view for a zoom scale: it grows with the zoom until it fills its parent.
    void SetScale(float scale);
    // Sets the item's found state; an id the field does not hold is ignored.
    void SetFounded(std::string_view id, bool isFounded);
    // Raises Found with the id, then shows the item found: the hint veil's window and the
    // debug command "LevelEnd" find through it, without the scroll and pinch check.
    void FoundOnClick(const std::string& id);
    // Zooms out if zoomed, scrolls to the item and opens the hint veil over it. The id must be
    // one of the field's items.
    void ShowHint(const std::string& id);
    // Scrolls horizontally so that the item is in view (vertically to the middle) in 0.3 s.
    Tween MoveToShowedItem(HiddenLevelItem& item);
    // Back to scale 1 and the horizontal middle, both in 0.25 s.
    void TransformToDefault();
    // Returns every item object and mask to the pool and empties both lists.
    void Clear();
    // Debug highlight of every unfound item.
    void MarkItems(bool isMarked);
    // Every item unfound again (a restart).
    void Reset();
    bool HintShowed() const;

    // A scroll or pinch is in progress: the content moves, the latest press caught a glide, or
    // the scaler reports a pinch. Taps are ignored then.
    bool IsScrollOrPinch() const;

    // One item object per item of the level, in the level data's order.
    const std::vector<HiddenLevelItem*>& Items() const { return _items; }
    HiddenLevelItem* FindItem(std::string_view id) const;
    // The scenery masks of a vanishing level, in data order; empty for other levels.
    const std::vector<MaskLevelItem*>& EnvironmentItems() const { return _environmentItems; }

    // --- Layout -----------------------------------------------------------------------------
    Image* Background() const { return _background.Get(); }
    orvia::HintPanel* HintPanel() const { return _hintPanel.Get(); }
    void SetHintPanel(orvia::HintPanel* panel);
    Node* ItemsContainer() const { return _itemsContainer.Get(); }
    orvia::TouchArea* TouchArea() const { return _touchArea.Get(); }
    orvia::RectScaler* RectScaler() const { return _rectScaler.Get(); }
    Node* GameContainer() const { return _rectTransformGameContainer.Get(); }
    ScalableScroll* ScrollRect() const { return _scrollRect.Get(); }
    // The view's size at scale 1 and its parent's size, fixed when the picture is laid out.
    Vec2 OriginSize() const { return _originSize; }
    Vec2 ParentSize() const { return _parentSize; }

    void Awake() override;
    void OnDestroy() override;
    // Fits the picture again when the view's parent changed size (the window was resized, or the
    // level screen's layout settled after Init), back at scale 1.
    void LateUpdate() override;

private:
    void ResizeGameField(const LevelData& resources);
    void FitPicture(Vec2 picture);
    void Refit();
    void OnItemClick(const std::string& id);
    void OnErrorClick(Vec2 position);
    void ShowHintPanel(HiddenLevelItem& item);
    void Unsubscribe();

    Handle<Image> _background;
    Handle<orvia::HintPanel> _hintPanel;
    Handle<Node> _itemsContainer;
    Handle<orvia::TouchArea> _touchArea;
    Handle<orvia::RectScaler> _rectScaler;
    Handle<Node> _rectTransformGameContainer;
    Handle<ScalableScroll> _scrollRect;
    std::vector<HiddenLevelItem*> _items;
    std::vector<MaskLevelItem*> _environmentItems;
    // The level being placed by PlaceItems, and how many of its items are placed; null once done.
    const LevelData* _placing = nullptr;
    const ILevelProgress* _placingProgress = nullptr;
    std::size_t _placed = 0;
    Vec2 _originSize{0.0f};
    Vec2 _parentSize{0.0f};
    // The picture's size and the view's size before it was fitted to the picture, for a refit.
    Vec2 _pictureSize{0.0f};
    Vec2 _availableSize{0.0f};
    Handle<Node> _rect;

    SubscriptionId _hintSubscription = 0;
    SubscriptionId _touchSubscription = 0;
    SubscriptionId _scaleSubscription = 0;
};

}  // namespace orvia
