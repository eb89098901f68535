/*
 * Builds and runs a scrolling strip of icons keyed by item id. Adding takes icons from the pool,
 * records them in `_items` and lays the line out once per call. A found item's icon stays recorded
 * until its animation coroutine ends; the coroutine then releases it and, if it was the last,
 * fades the strip out. Clear can run in between, so it signals a stop token that tells waiting
 * coroutines their icon has already been given back.
 */
#include "level/HiddenListView.h"

#include "engine/layout/ContentSizeFitter.h"
#include "engine/render/CanvasGroup.h"
#include "engine/layout/GridLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/widgets/ScrollView.h"
#include "engine/render/ShapeTextures.h"
#include "engine/tween/Tweens.h"
#include "level/HiddenListItem.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <unordered_set>
#include <utility>

namespace orvia {

namespace {

constexpr float StripInset = 12.0f;
// Applied at the two ends of the scrolling direction only; across it the padding is zero.
constexpr int RowPadding = 16;
constexpr float RowSpacing = 20.0f;
// The column of the landscape screen is wide enough for two icons side by side.
constexpr int ColumnIcons = 2;

}  // namespace

HiddenListView* HiddenListView::Build(Node& node) {
    Node* shadow = node.CreateChild("Shadow");
    shadow->StretchToParent();
    // The shadow reaches one blur beyond the panel on each side and sits half a drop lower. A blur
    // of 20 and a drop of 8 would give offsets of -24 at the bottom and 16 at the top.
    const float blur = static_cast<float>(Theme::ShadowBlur);
    shadow->SetOffsets({-blur, -blur - Theme::ShadowDrop * 0.5f}, {blur, blur - Theme::ShadowDrop * 0.5f});
    auto* shadowImage = shadow->AddComponent<Image>(ShapeTextures::SoftShadow(Theme::PanelRadius, Theme::ShadowBlur));
    shadowImage->SetType(Image::Type::Sliced);
    shadowImage->SetColor(Theme::Shadow);
    shadowImage->SetRaycastTarget(false);

    Node* panel = node.CreateChild("Panel");
    panel->StretchToParent();
    auto* panelImage = panel->AddComponent<Image>(ShapeTextures::RoundedRect(Theme::PanelRadius));
    panelImage->SetType(Image::Type::Sliced);
    panelImage->SetColor(Theme::Surface);

    Node* scroll = node.CreateChild("Scroll");
    scroll->StretchToParent();
    scroll->SetOffsets(Vec2(StripInset), Vec2(-StripInset));
    // Clear but tappable: a drag anywhere on the strip scrolls it.
    scroll->AddComponent<Image>()->SetColor(Color::Clear());
    scroll->AddComponent<RectMask>();
    auto* scrollView = scroll->AddComponent<ScrollView>();
    scrollView->SetHorizontal(true);
    scrollView->SetVertical(false);
    scrollView->SetMovementType(ScrollMovementType::Elastic);

    // Equal cells: a single row, or a column two icons wide (SetArrangement).
    Node* items = scroll->CreateChild("Items");
    auto* line = items->AddComponent<GridLayoutGroup>();
    line->SetCellSize(Vec2(HiddenListItem::IconSize));
    line->SetSpacing(Vec2(RowSpacing));
    items->AddComponent<ContentSizeFitter>();
    scrollView->SetContent(items);

    // On the root node, so one alpha fades the shadow, the panel and the icons together.
    auto* group = node.AddComponent<CanvasGroup>();
    auto* view = node.AddComponent<HiddenListView>();
    // Must come before SetArrangement, which applies nothing while a part is missing.
    view->SetParts(items, scrollView, line, group);
    view->SetArrangement(Arrangement::Row);
    return view;
}

void HiddenListView::SetParts(Node* itemContainer, ScrollView* scrollRect, GridLayoutGroup* layout, CanvasGroup* group) {
    _itemContainer = itemContainer;
    _scrollRect = scrollRect;
    _layout = layout;
    _group = group;
}

// Undoes FadeOut. A fade still running is killed first, or it would go on pulling the alpha back
// to 0.
void HiddenListView::Show() {
    if (CanvasGroup* group = _group.Get()) {
        Tweens::Kill(group);
        group->SetAlpha(1.0f);
        group->SetBlocksRaycasts(true);
    }
}

void HiddenListView::FadeOut() {
    if (CanvasGroup* group = _group.Get()) {
        Tweens::Kill(group);
        // Nothing left to drag: taps go to whatever lies under the strip.
        group->SetBlocksRaycasts(false);
        Tweens::Fade(group, 0.0f, EmptyFadeSeconds).SetEase(Ease::OutQuad);
    }
}

// Without its parts the strip only remembers the arrangement. Otherwise everything that depends on
// the direction is set again, so it can be switched at any time, with icons in place.
void HiddenListView::SetArrangement(Arrangement arrangement) {
    _arrangement = arrangement;
    Node* items = _itemContainer.Get();
    GridLayoutGroup* line = _layout.Get();
    ScrollView* scroll = _scrollRect.Get();
    if (!items || !line || !scroll) {
        return;
    }
    const bool isRow = arrangement == Arrangement::Row;
    // Ends a glide along the old direction before the axes change over.
    scroll->StopMovement();
    scroll->SetHorizontal(isRow);
    scroll->SetVertical(!isRow);
    if (isRow) {
        // Grows to the right from the left edge, as tall as the strip.
        items->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
        items->SetPivot({0.0f, 0.5f});
        line->SetConstraint(GridLayoutGroup::ConstraintMode::FixedRowCount);
        line->SetStartAxis(GridLayoutGroup::Axis::Vertical);
        line->SetPadding(RectOffset{RowPadding, RowPadding, 0, 0});
        line->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    } else {
        // Grows downwards from the top edge, as wide as the strip.
        items->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
        items->SetPivot({0.5f, 1.0f});
        line->SetConstraint(GridLayoutGroup::ConstraintMode::FixedColumnCount);
        line->SetStartAxis(GridLayoutGroup::Axis::Horizontal);
        line->SetPadding(RectOffset{0, 0, RowPadding, RowPadding});
        line->SetChildAlignment(LayoutGroup::Alignment::UpperCenter);
    }
    // Five icons in a row take 5 x 120 + 4 x 20 + 2 x 16 = 712 units of width. In the column they
    // fill three lines, 3 x 120 + 2 x 20 + 2 x 16 = 432 units high.
    line->SetConstraintCount(isRow ? 1 : ColumnIcons);
    // With stretched anchors a zero delta means exactly the parent's size across the strip; along
    // it, the fitter below sets the size from the icons.
    items->SetSizeDelta(Vec2(0.0f));
    items->SetAnchoredPosition(Vec2(0.0f));
    if (auto* fitter = items->GetComponent<ContentSizeFitter>()) {
        fitter->SetHorizontalFit(isRow ? ContentSizeFitter::FitMode::PreferredSize : ContentSizeFitter::FitMode::Unconstrained);
        fitter->SetVerticalFit(isRow ? ContentSizeFitter::FitMode::Unconstrained : ContentSizeFitter::FitMode::PreferredSize);
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(scroll->GetNode());
}

// An empty batch does not bring a faded strip back. The layout runs once after the loop, not once
// per icon, which keeps large batches cheap.
void HiddenListView::AddItems(std::span<const Entry> entries) {
    if (!entries.empty()) {
        Show();
    }
    for (const Entry& entry : entries) {
        Place(entry.Id, entry.Icon);
    }
    LayOutLine();
}

void HiddenListView::AddItem(const std::string& id, std::shared_ptr<const Sprite> sprite) {
    Show();
    Place(id, std::move(sprite));
    LayOutLine();
}

void HiddenListView::Place(const std::string& id, std::shared_ptr<const Sprite> sprite) {
    // An id has at most one icon: adding it again gives the old icon back to the pool first.
    if (const auto found = _items.find(id); found != _items.end()) {
        Pool::Release(found->second.Get());
        _items.erase(found);
    }
    auto* item = Pool::Get<HiddenListItem>(_itemContainer.Get());
    if (!item) {
        return;  // the pool said why
    }
    // A pooled icon may have been shrunk to nothing by its found animation, so the scale is
    // restored here and the opacity by SetData.
    item->GetNode()->SetLocalScale(1.0f);
    item->SetData(std::move(sprite));
    _items.insert_or_assign(id, Handle<HiddenListItem>(item));
}

// Runs the grid's own passes at once, horizontal before vertical, without a rebuild of the whole
// scroll view.
void HiddenListView::LayOutLine() {
    if (GridLayoutGroup* line = _layout.Get()) {
        line->CalculateLayoutInputHorizontal();
        line->SetLayoutHorizontal();
        line->CalculateLayoutInputVertical();
        line->SetLayoutVertical();
    }
}

// The id is taken by value because the coroutine goes on after the caller's string may be gone. An
// unknown id, or one whose icon no longer exists, ends it at once.
Task<> HiddenListView::PlayFoundAnimation(std::string id) {
    const auto found = _items.find(id);
    if (found == _items.end() || !found->second) {
        co_return;
    }
    const Handle<HiddenListItem> item = found->second;
    // Taken before the wait, because Clear replaces the source: a token fetched afterwards would
    // belong to the new one and miss the stop.
    const std::stop_token cleared = _clearToken.get_token();
    const Handle<HiddenListView> self(this);
    const Handle<ScrollView> scroll = _scrollRect;
    // The callback holds only a handle to the scroll view, so it can still run after the strip is
    // destroyed.
    Task<bool> animation = item->PlayAnimationFound([scroll] {
        if (ScrollView* view = scroll.Get()) {
            LayoutRebuilder::ForceRebuildLayoutImmediate(view->GetNode());
        }
    });
    const bool completed = co_await animation;

    HiddenListView* view = self.Get();
    if (!view || cleared.stop_requested() || !completed) {
        // Cleared (the icons went back already), destroyed with the scene, or cut short by a
        // second run for the same item, which takes the icon out itself.
        co_return;
    }
    // Looked up afresh, since the map may have changed during the wait. The entry goes only if it
    // still refers to the icon that was animated; a newer icon under the same id stays.
    if (const auto current = view->_items.find(id); current != view->_items.end() && current->second == item) {
        view->_items.erase(current);
        Pool::Release(item.Get());
        if (view->_items.empty()) {
            view->FadeOut();
        }
    }
}

void HiddenListView::Clear() {
    // Signalled before any icon is released, so a coroutine that resumes because of a release
    // already sees the stop. The new source lets later animations start unstopped.
    _clearToken.request_stop();
    _clearToken = std::stop_source();
    // The icons in the strip go back last first (each then leaves the end of the row, which keeps
    // a clear linear), then any that an animation holds elsewhere.
    std::unordered_set<const Node*> icons;
    icons.reserve(_items.size());
    for (const auto& [id, item] : _items) {
        if (const HiddenListItem* icon = item.Get()) {
            icons.insert(icon->GetNode());
        }
    }
    if (Node* container = _itemContainer.Get()) {
        // Counting down keeps the indices still to visit valid when a release takes a child out:
        // three children are visited as 2, 1, 0, and an empty container is skipped.
        for (std::size_t i = container->Children().size(); i-- > 0;) {
            Node* child = container->Children()[i].get();
            // Erasing doubles as the test that the child is one of the strip's icons. What is left
            // in the set afterwards lies outside the container.
            if (icons.erase(child) > 0) {
                Pool::Release(child);
            }
        }
    }
    for (auto& [id, item] : _items) {
        // Skips the icons released by the loop above, so none goes back to the pool twice.
        if (HiddenListItem* icon = item.Get(); icon && icons.contains(icon->GetNode())) {
            Pool::Release(icon);
        }
    }
    _items.clear();
}

// Null both for an unknown id and for an icon that has been destroyed.
HiddenListItem* HiddenListView::Item(std::string_view id) const {
    const auto found = _items.find(id);
    return found == _items.end() ? nullptr : found->second.Get();
}

// The ids follow the order of the icons in the container, not that of the map. Each child is
// matched by a search through `_items`, so the cost grows with the square of the icon count.
std::vector<std::string> HiddenListView::Ids() const {
    std::vector<std::string> ids;
    const Node* container = _itemContainer.Get();
    if (!container) {
        return ids;
    }
    ids.reserve(_items.size());
    for (const auto& child : container->Children()) {
        const auto* icon = child->GetComponent<HiddenListItem>();
        for (const auto& [id, item] : _items) {
            if (item.Get() == icon) {
                ids.push_back(id);
                break;
            }
        }
    }
    return ids;
}

}  // namespace orvia
