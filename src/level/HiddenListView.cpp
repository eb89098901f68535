#include "level/HiddenListView.h"

#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/widgets/ScrollView.h"
#include "engine/render/ShapeTextures.h"
#include "level/HiddenListItem.h"
#include "ui/Pool.h"
#include "ui/Theme.h"

#include <utility>

namespace orvia {

namespace {

constexpr float StripInset = 12.0f;
constexpr int RowPadding = 16;
constexpr float RowSpacing = 20.0f;

}  // namespace

HiddenListView* HiddenListView::Build(Node& node) {
    Node* shadow = node.CreateChild("Shadow");
    shadow->StretchToParent();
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

    Node* items = scroll->CreateChild("Items");
    items->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    items->SetPivot({0.0f, 0.5f});
    items->SetSizeDelta({0.0f, 0.0f});
    auto* row = items->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding(RectOffset{RowPadding, RowPadding, 0, 0});
    row->SetSpacing(RowSpacing);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    row->SetControlsChildWidth(true);
    row->SetControlsChildHeight(true);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    items->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    scrollView->SetContent(items);

    auto* view = node.AddComponent<HiddenListView>();
    view->SetParts(items, scrollView, row);
    return view;
}

void HiddenListView::SetParts(Node* itemContainer, ScrollView* scrollRect, HorizontalLayoutGroup* horizontalLayout) {
    _itemContainer = itemContainer;
    _scrollRect = scrollRect;
    _horizontalLayout = horizontalLayout;
}

void HiddenListView::AddItem(const std::string& id, std::shared_ptr<const Sprite> sprite) {
    if (const auto found = _items.find(id); found != _items.end()) {
        Pool::Release(found->second.Get());
        _items.erase(found);
    }
    auto* item = Pool::Get<HiddenListItem>(_itemContainer.Get());
    if (!item) {
        return;  // the pool said why
    }
    item->GetNode()->SetLocalScale(1.0f);
    item->SetData(std::move(sprite));
    _items.insert_or_assign(id, Handle<HiddenListItem>(item));
    if (HorizontalLayoutGroup* row = _horizontalLayout.Get()) {
        row->CalculateLayoutInputHorizontal();
        row->SetLayoutHorizontal();
        row->CalculateLayoutInputVertical();
        row->SetLayoutVertical();
    }
}

Task<> HiddenListView::PlayFoundAnimation(std::string id) {
    const auto found = _items.find(id);
    if (found == _items.end() || !found->second) {
        co_return;
    }
    const Handle<HiddenListItem> item = found->second;
    const std::stop_token cleared = _clearToken.get_token();
    const Handle<HiddenListView> self(this);
    const Handle<ScrollView> scroll = _scrollRect;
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
    if (const auto current = view->_items.find(id); current != view->_items.end() && current->second == item) {
        view->_items.erase(current);
        Pool::Release(item.Get());
    }
}

void HiddenListView::Clear() {
    _clearToken.request_stop();
    _clearToken = std::stop_source();
    for (auto& [id, item] : _items) {
        Pool::Release(item.Get());
    }
    _items.clear();
}

HiddenListItem* HiddenListView::Item(std::string_view id) const {
    const auto found = _items.find(id);
    return found == _items.end() ? nullptr : found->second.Get();
}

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
