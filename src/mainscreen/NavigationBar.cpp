#include "mainscreen/NavigationBar.h"

#include "content/Category.h"
#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/widgets/ScrollView.h"

#include <algorithm>

namespace orvia {

NavigationBar* NavigationBar::Build(Node& node) {
    // Invisible, but it takes a finger that lands between the tabs, so every swipe over the bar
    // scrolls it.
    node.AddComponent<Image>()->SetColor(Color::Clear());
    node.AddComponent<RectMask>();

    Node* content = node.CreateChild("Content");
    content->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    content->SetPivot({0.0f, 0.5f});
    content->SetSizeDelta({0.0f, 0.0f});
    auto* row = content->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding(RectOffset{SidePadding, SidePadding, 0, 0});
    row->SetSpacing(Spacing);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    row->SetControlsChildWidth(true);
    row->SetControlsChildHeight(true);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    content->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);

    auto* scroll = node.AddComponent<ScrollView>();
    scroll->SetContent(content);
    scroll->SetHorizontal(true);
    scroll->SetVertical(false);
    scroll->SetMovementType(ScrollMovementType::Elastic);

    auto* bar = node.AddComponent<NavigationBar>();
    bar->SetContainer(content);
    bar->SetScroll(scroll);
    return bar;
}

std::string NavigationBar::Current() const {
    const NavigationBarButton* button = _selectedButton.Get();
    return button ? button->Id() : std::string();
}

void NavigationBar::SetCurrentCategory(NavigationBarButton* button) {
    if (!button) {
        return;
    }
    if (NavigationBarButton* former = _selectedButton.Get()) {
        former->SetSelected(false);
    }
    _selectedButton = button;
    button->SetSelected(true);
    CategoryChanged.Invoke(button->Id());
}

void NavigationBar::SetSelected(int index) {
    const std::vector<Handle<NavigationBarButton>>& items = Items();
    if (index < 0 || index >= static_cast<int>(items.size())) {
        return;
    }
    // Held: a CategoryChanged handler may clear the bar.
    const Handle<NavigationBarButton> button = items[static_cast<std::size_t>(index)];
    SetCurrentCategory(button.Get());
    NormalizeByElement(button.Get());
}

void NavigationBar::SetSelected(const std::string& id) {
    const auto found = std::find(_categories.begin(), _categories.end(), id);
    if (found == _categories.end()) {
        return;
    }
    SetSelected(static_cast<int>(found - _categories.begin()));
}

void NavigationBar::OnItemAdded(NavigationBarButton* button) {
    const SubscriptionId selected = button->Selected.Subscribe(WhileAlive(this, &NavigationBar::SetCurrentCategory));
    _registrations.push_back({Handle<NavigationBarButton>(button), selected});
    _categories.push_back(button->Id());
}

void NavigationBar::OnItemRemoved(NavigationBarButton* button) {
    const auto found = std::find_if(_registrations.begin(), _registrations.end(),
                                    [button](const Registration& entry) { return entry.button.Get() == button; });
    if (found == _registrations.end()) {
        return;
    }
    button->Selected.Unsubscribe(found->selected);
    const auto index = found - _registrations.begin();
    _registrations.erase(found);
    _categories.erase(_categories.begin() + index);
    if (_selectedButton.Get() == button) {
        // It goes back to the pool and may come back as another category's tab.
        button->SetSelected(false);
        _selectedButton.Reset();
    }
}

}  // namespace orvia
