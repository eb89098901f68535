/*
 * Assembles the playing field, fits the picture into the view, fills it with pooled objects and
 * turns clicks into events. BuildLayout wires the parts once; for each level BeginInit subscribes,
 * lays out the picture and remembers the level data, PlaceItems works through that data until
 * nothing is left, and Clear gives the objects back. The sizes stored by FitPicture are shared:
 * SetScale grows the view from them and LateUpdate compares the parent against them to decide on a
 * refit. Clicks pass the scroll and pinch check before they change an item or raise an event.
 */
#include "level/GameView.h"

#include "content/LevelData.h"
#include "content/VanishingLevelData.h"
#include "engine/tween/Ease.h"
#include "engine/widgets/Image.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/tween/Tweens.h"
#include "input/RectScaler.h"
#include "input/ScalableScroll.h"
#include "input/TouchInputController.h"
#include "level/ErrorObject.h"
#include "level/HiddenLevelItem.h"
#include "level/HintPanel.h"
#include "level/MaskLevelItem.h"
#include "level/TouchArea.h"
#include "level/VanishedLevelItem.h"
#include "save/ILevelProgress.h"
#include "tasks/DelayCall.h"
#include "ui/Pool.h"

#include <algorithm>

namespace orvia {

GameView* GameView::BuildLayout(Node& node) {
    node.SetPivot({0.5f, 0.5f});
    auto* view = node.AddComponent<GameView>();
    node.AddComponent<RectMask>();
    auto* recognizer = node.AddComponent<TouchInputController>();
    auto* scaler = node.AddComponent<orvia::RectScaler>();
    auto* scroll = node.AddComponent<ScalableScroll>();

    Node* zoom = node.CreateChild("ZoomContainer");
    zoom->SetSizeDelta(Vec2(0.0f));

    // The picture container: the scroll view's content and the zoom's target, centred in the view.
    Node* container = node.CreateChild("GameContainer");
    container->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    container->SetPivot({0.5f, 0.5f});

    Node* picture = container->CreateChild("Background");
    picture->StretchToParent();
    auto* background = picture->AddComponent<Image>();
    auto* touchArea = picture->AddComponent<orvia::TouchArea>();

    // Item coordinates are picture pixels from the picture's top-left corner, y up.
    Node* items = picture->CreateChild("Items");
    items->StretchToParent();
    items->SetPivot({0.0f, 1.0f});

    Node* hint = container->CreateChild("HintPanel");
    orvia::HintPanel* hintPanel = orvia::HintPanel::Build(*hint);

    // The parts find each other only through these calls: scroll and scaler both act on the same
    // container, and the recognizer takes its touches from the picture's touch area.
    scroll->SetContent(container);
    scroll->SetMovementType(ScrollMovementType::Elastic);
    scroll->SetRectScaler(scaler);
    recognizer->SetTouchArea(touchArea);
    scaler->SetRootContainer(&node);
    scaler->SetZoomContainer(zoom);
    scaler->SetTarget(container);
    scaler->SetGameView(view);
    // No zoom until every item is in place.
    scaler->SetEnabled(false);

    view->_rect = &node;
    view->_background = background;
    view->_hintPanel = hintPanel;
    view->_itemsContainer = items;
    view->_touchArea = touchArea;
    view->_rectScaler = scaler;
    view->_rectTransformGameContainer = container;
    view->_scrollRect = scroll;
    return view;
}

void GameView::SetHintPanel(orvia::HintPanel* panel) { _hintPanel = panel; }

// PlaceItems and OnErrorClick ask the pool for these four types, so this has to run before the
// first level is set up.
void GameView::RegisterPoolTemplates() {
    Pool::RegisterTemplate<HiddenLevelItem>(HiddenLevelItem::TemplateName, &HiddenLevelItem::Build);
    Pool::RegisterTemplate<VanishedLevelItem>(VanishedLevelItem::TemplateName, &VanishedLevelItem::Build);
    Pool::RegisterTemplate<MaskLevelItem>(MaskLevelItem::TemplateName, &MaskLevelItem::Build);
    Pool::RegisterTemplate<ErrorObject>(ErrorObject::TemplateName, &ErrorObject::Build);
}

void GameView::Awake() {
    _rect = GetNode();
    // A scaler set by BuildLayout is kept. Otherwise the one on this node is taken and switched
    // off, so that zooming waits for PlaceItems to finish.
    if (!_rectScaler) {
        _rectScaler = GetNode()->GetComponent<orvia::RectScaler>();
        if (orvia::RectScaler* scaler = _rectScaler.Get()) {
            scaler->SetEnabled(false);
        }
    }
}

void GameView::OnDestroy() { Unsubscribe(); }

// Each source is reached through its handle, so one that is already gone is skipped. The ids are
// zeroed afterwards because BeginInit and OnDestroy both come through here.
void GameView::Unsubscribe() {
    if (orvia::HintPanel* panel = _hintPanel.Get()) {
        panel->FoundHintClick.Unsubscribe(_hintSubscription);
    }
    if (orvia::TouchArea* area = _touchArea.Get()) {
        area->Click.Unsubscribe(_touchSubscription);
    }
    if (orvia::RectScaler* scaler = _rectScaler.Get()) {
        scaler->ScaleChange.Unsubscribe(_scaleSubscription);
    }
    _hintSubscription = _touchSubscription = _scaleSubscription = 0;
}

// --- Building the field -------------------------------------------------------------------------

void GameView::Init(const LevelData& resources, const ILevelProgress& progress) {
    BeginInit(resources, progress);
    // Asking for the full count finishes in one call. A level with no items also gets its masks
    // and its zoom this way, since nothing is left to place.
    PlaceItems(resources.Items().size());
}

void GameView::BeginInit(const LevelData& resources, const ILevelProgress& progress) {
    // Drops the subscriptions of an earlier level first; without this a second Init would report
    // every tap twice.
    Unsubscribe();
    if (orvia::HintPanel* panel = _hintPanel.Get()) {
        _hintSubscription = panel->FoundHintClick.Subscribe([this](const std::string& id) { FoundOnClick(id); });
    }
    if (orvia::TouchArea* area = _touchArea.Get()) {
        _touchSubscription = area->Click.Subscribe([this](Vec2 position) { OnErrorClick(position); });
    }
    if (orvia::RectScaler* scaler = _rectScaler.Get()) {
        _scaleSubscription = scaler->ScaleChange.Subscribe([this](float scale) { ScaleChange.Invoke(scale); });
    }

    ResizeGameField(resources);
    if (orvia::RectScaler* scaler = _rectScaler.Get()) {
        scaler->SetEnabled(false);
    }
    _placing = &resources;
    _placingProgress = &progress;
    _placed = 0;
    // Items are appended to whatever the list still holds, so Clear belongs between two levels.
    _items.reserve(_items.size() + resources.Items().size());
}

bool GameView::PlaceItems(std::size_t count) {
    if (!_placing) {
        return true;
    }
    const LevelData& resources = *_placing;
    const ILevelProgress& progress = *_placingProgress;
    const auto* vanishing = dynamic_cast<const VanishingLevelData*>(&resources);
    Node* container = _itemsContainer.Get();
    const std::vector<HiddenItem>& all = resources.Items();
    // Counting from what is left keeps the end inside the list and avoids overflow for a huge
    // count: with 10 items, 8 placed and a count of 5, the end is 8 + min(5, 2) = 10.
    const std::size_t end = _placed + std::min(count, all.size() - _placed);
    for (; _placed < end; ++_placed) {
        const HiddenItem& data = all[_placed];
        HiddenLevelItem* item = vanishing ? Pool::Get<VanishedLevelItem>(container) : Pool::Get<HiddenLevelItem>(container);
        // A skipped item still counts as placed, so placing always comes to an end, but the item
        // list is then shorter than the level data.
        if (!item) {
            Log::Error("[GameView] No item object for {0}", data.Id());
            continue;
        }
        _items.push_back(item);
        item->GetNode()->SetLocalScale(1.0f);
        item->SetData(data, progress.Item(data.Id()), Offset);
        item->Click.Subscribe([this](const std::string& id) { OnItemClick(id); });
    }
    if (_placed < all.size()) {
        return false;
    }
    // From here on PlaceItems returns true at once, so further calls cannot add the masks a second
    // time. The local references still point at the level data for the masks below.
    _placing = nullptr;
    _placingProgress = nullptr;
    if (vanishing) {
        _environmentItems.reserve(vanishing->EnvironmentsItems().size());
        for (const MaskItem& data : vanishing->EnvironmentsItems()) {
            MaskLevelItem* mask = Pool::Get<MaskLevelItem>(container);
            if (!mask) {
                Log::Error("[GameView] No scenery object");
                continue;
            }
            mask->GetNode()->SetLocalScale(1.0f);
            mask->SetData(data);
            _environmentItems.push_back(mask);
        }
    }
    if (orvia::RectScaler* scaler = _rectScaler.Get()) {
        scaler->SetEnabled(true);
    }
    return true;
}

void GameView::ResizeGameField(const LevelData& resources) {
    const Vec2 picture = resources.PictureSize();
    if (!_rect || !_rectTransformGameContainer || picture.x <= 0.0f || picture.y <= 0.0f) {
        Log::Error("[GameView] The level has no picture to lay out");
        return;
    }
    _pictureSize = picture;
    // Must be read before FitPicture, which shrinks the view to the picture; Refit needs the room
    // there was before that.
    _availableSize = _rect->Size();
    FitPicture(picture);
    if (Image* background = _background.Get()) {
        background->SetSprite(resources.Background());
    }
}

// Sets the view's size at scale 1 and scales the container to cover it. It reads the view's
// current size as the room available, so a caller that fits again must restore that size first.
// Both picture sides must be above zero, which ResizeGameField checks.
void GameView::FitPicture(Vec2 picture) {
    Node* rect = _rect.Get();
    Node* container = _rectTransformGameContainer.Get();
    const float pw = picture.x;
    const float ph = picture.y;
    const Vec2 view = rect->Size();
    float fit = 0.0f;
    if (pw <= ph) {
        // Upright or square: fit the width, and inside the view when that is too tall.
        fit = view.x / pw;
        // A 1000 x 2000 picture in an 800 x 1200 view starts at 0.8, which makes it 1600 tall; the
        // correction gives 0.8 * 1200 / 1600 = 0.6, so the view becomes 600 x 1200.
        if (fit * ph > view.y) {
            fit = fit * view.y / (fit * ph);
        }
    } else {
        // Wide: fit the height; the width may run past the view and is scrolled.
        fit = view.y / ph;
    }
    // Only the width needs the cap. A 3000 x 1000 picture in an 800 x 500 view has a fit of 0.5
    // and would be 1500 wide; the view stays at 800 and the rest is reached by scrolling.
    _originSize = {std::min(fit * pw, view.x), fit * ph};
    rect->SetSize(_originSize);
    const Node* parent = rect->Parent();
    _parentSize = parent ? parent->Size() : _originSize;

    const Vec2 shown = rect->Size();
    container->SetSize(picture);
    // The larger ratio makes the picture cover the view in both directions: for that wide picture
    // max(500 / 1000, 800 / 3000) = 0.5.
    container->SetLocalScale(std::max(shown.y / ph, shown.x / pw));
    container->SetAnchoredPosition(Vec2(0.0f));
    if (ScalableScroll* scroll = _scrollRect.Get()) {
        scroll->SetNormalizedPosition({0.5f, 0.5f});
        scroll->StopMovement();
    }
}

void GameView::LateUpdate() {
    const Node* rect = _rect.Get();
    const Node* parent = rect ? rect->Parent() : nullptr;
    if (!parent || _pictureSize == Vec2(0.0f)) {
        return;
    }
    const Vec2 change = parent->Size() - _parentSize;
    // Differences up to half a unit are ignored. A refit stores the new parent size through
    // FitPicture, so one change of size leads to one refit.
    if (std::abs(change.x) > 0.5f || std::abs(change.y) > 0.5f) {
        Refit();
    }
}

void GameView::Refit() {
    Node* rect = _rect.Get();
    // The zoom is finished at once, before FitPicture sets the container's scale, so no running
    // reset can change it afterwards. LateUpdate, the caller, has already checked the view and its
    // parent.
    if (orvia::RectScaler* scaler = _rectScaler.Get(); scaler && scaler->Scale() != 1.0f) {
        scaler->DoReset(0.0f).Complete();
    }
    // A view stretched over its parent had the parent's size to fill; it has the new one now.
    _availableSize = glm::max(Vec2(1.0f), _availableSize + (rect->Parent()->Size() - _parentSize));
    // Gives back the full room before fitting. Starting from the fitted size, a view narrowed to
    // 600 could never widen again when its parent grows.
    rect->SetSize(_availableSize);
    FitPicture(_pictureSize);
}

void GameView::SetScale(float scale) {
    Node* rect = _rect.Get();
    if (!rect || _originSize == Vec2(0.0f)) {
        return;
    }
    // Each axis stops at the parent on its own: from 600 x 1200 in a 1000 x 1300 parent, scale 1.5
    // gives 900 x 1300.
    rect->SetSize({std::min(_originSize.x * scale, _parentSize.x), std::min(_originSize.y * scale, _parentSize.y)});
}

// --- Items ------------------------------------------------------------------------------------

HiddenLevelItem* GameView::FindItem(std::string_view id) const {
    for (HiddenLevelItem* item : _items) {
        if (item->Index() == id) {
            return item;
        }
    }
    return nullptr;
}

void GameView::SetFounded(std::string_view id, bool isFounded) {
    if (HiddenLevelItem* item = FindItem(id)) {
        item->SetFounded(isFounded);
    }
}

void GameView::FoundOnClick(const std::string& id) {
    // Listeners run while the item is not yet marked here; OnItemClick marks it first and raises
    // the event last.
    Found.Invoke(id);
    SetFounded(id, true);
}

void GameView::Clear() {
    // Last first: each leaves the end of the item container, which keeps a clear linear.
    for (auto mask = _environmentItems.rbegin(); mask != _environmentItems.rend(); ++mask) {
        Pool::Release(*mask);
    }
    for (auto item = _items.rbegin(); item != _items.rend(); ++item) {
        Pool::Release(*item);
    }
    _items.clear();
    _environmentItems.clear();
    // Also ends a placement that was only partly done, so a later PlaceItems does not touch the
    // old level data.
    _placing = nullptr;
    _placingProgress = nullptr;
}

void GameView::MarkItems(bool isMarked) {
    for (HiddenLevelItem* item : _items) {
        item->SetMarked(isMarked);
    }
}

void GameView::Reset() {
    for (HiddenLevelItem* item : _items) {
        item->SetFounded(false);
    }
}

bool GameView::HintShowed() const {
    const orvia::HintPanel* panel = _hintPanel.Get();
    return panel && panel->IsShowed();
}

// --- Taps -------------------------------------------------------------------------------------

bool GameView::IsScrollOrPinch() const {
    if (const ScalableScroll* scroll = _scrollRect.Get()) {
        if (scroll->IsMoving() || scroll->IsGlideCaught()) {
            return true;
        }
    }
    const orvia::RectScaler* scaler = _rectScaler.Get();
    return scaler && scaler->IsPinch();
}

void GameView::OnItemClick(const std::string& id) {
    if (IsScrollOrPinch()) {
        return;
    }
    SetFounded(id, true);
    if (HintShowed()) {
        // HintShowed has just confirmed that the panel exists, so the handle can be used directly.
        _hintPanel->Hide();
    }
    Found.Invoke(id);
}

void GameView::OnErrorClick(Vec2 position) {
    if (IsScrollOrPinch()) {
        return;
    }
    // The miss is reported before the marker is fetched, so it counts even when the pool has none
    // to give.
    Error.Invoke(position);
    ErrorObject* marker = Pool::Get<ErrorObject>(GetNode());
    if (!marker) {
        return;
    }
    Node* node = marker->GetNode();
    // The marker hangs on the view itself, not on the picture container, so the container's scale
    // does not affect it: it measures 64 * 1.7 = 108.8 units.
    node->SetLocalScale(ErrorObjectScale);
    node->SetWorldPosition(position);
    // The handle guards against the marker being destroyed before the delay ends.
    DelayCall::Run(ErrorObjectSeconds, [handle = Handle<ErrorObject>(marker)] {
        if (ErrorObject* alive = handle.Get()) {
            Pool::Release(alive);
        }
    });
}

// --- Hint and default view --------------------------------------------------------------------

void GameView::ShowHint(const std::string& id) {
    HiddenLevelItem* item = FindItem(id);
    if (!item) {
        Log::Error("[GameView] No item {0} to hint at", id);
        return;
    }
    orvia::RectScaler* scaler = _rectScaler.Get();
    // A zoomed view is reset first and the rest waits for the tween to complete, because the
    // scroll target depends on the view's width. View and item are held by handles, as either may
    // be gone by then.
    if (scaler && scaler->Scale() > 1.0f) {
        scaler->DoReset(ResetSeconds).OnComplete(
            [view = Handle<GameView>(this), target = Handle<HiddenLevelItem>(item)] {
                if (view && target) {
                    view->MoveToShowedItem(*target);
                    view->ShowHintPanel(*target);
                }
            });
        return;
    }
    MoveToShowedItem(*item);
    ShowHintPanel(*item);
}

void GameView::ShowHintPanel(HiddenLevelItem& item) {
    if (orvia::HintPanel* panel = _hintPanel.Get()) {
        panel->Show(*item.RectArea(), item.Index());
    }
}

Tween GameView::MoveToShowedItem(HiddenLevelItem& item) {
    ScalableScroll* scroll = _scrollRect.Get();
    const Node* container = _itemsContainer.Get();
    const Node* rect = _rect.Get();
    if (!scroll || !container || !rect) {
        return {};
    }
    const float containerWidth = container->Size().x;
    // The width is a divisor below, so an empty container ends here with an empty tween.
    if (containerWidth <= 0.0f) {
        return {};
    }
    // The item's x from the middle of the picture: the item container's origin is the picture's
    // top-left corner, so its anchored x counts from the left edge.
    const Node* itemNode = item.GetNode();
    const float itemX = itemNode->AnchoredPosition().x - containerWidth * 0.5f;
    const float itemWidth = itemNode->Size().x;
    const float viewWidth = rect->Size().x;
    // The middle of the item as a share of the width, counted from the picture's centre. With a
    // width of 2000, an item at x 1400 and 200 wide: itemX is 400 and u = 1500 / 2000 - 0.5 =
    // 0.25.
    const float u = (containerWidth * 0.5f + itemX + itemWidth * 0.5f) / containerWidth - 0.5f;
    // The target is pushed further out on the item's own side. In the same example a view 800 wide
    // adds 0.2 * 0.5 = 0.1, so x = 0.25 + 0.1 + 0.5 = 0.85; an item at x 1800 would reach 1.05 and
    // is held at 1.
    const float sign = u >= 0.0f ? 1.0f : -1.0f;
    // Past an edge the scroll view would only spring back: stop at the edge.
    const float x = std::clamp(u + sign * (viewWidth * 0.5f / containerWidth) * 0.5f + 0.5f, 0.0f, 1.0f);
    // A glide still running would move the content against the tween.
    scroll->StopMovement();
    const Handle<ScalableScroll> target(scroll);
    return Tweens::To(
               [target] { return target ? target->NormalizedPosition() : Vec2(0.5f); },
               [target](Vec2 value) {
                   if (target) {
                       target->SetNormalizedPosition(value);
                   }
               },
               Vec2(x, 0.5f), MoveToItemSeconds)
        .SetEase(Ease::OutQuad)
        .SetLink(scroll);
}

void GameView::TransformToDefault() {
    if (orvia::RectScaler* scaler = _rectScaler.Get()) {
        // The zoom and the scroll below run side by side for the same time. Only the horizontal
        // position is driven here; without a scroll view just the zoom is reset.
        scaler->DoReset(ResetSeconds);
    }
    ScalableScroll* scroll = _scrollRect.Get();
    if (!scroll) {
        return;
    }
    scroll->StopMovement();
    const Handle<ScalableScroll> target(scroll);
    Tweens::To([target] { return target ? target->HorizontalNormalizedPosition() : 0.5f; },
               [target](float value) {
                   if (target) {
                       target->SetHorizontalNormalizedPosition(value);
                   }
               },
               0.5f, ResetSeconds)
        .SetLink(scroll);
}

}  // namespace orvia
