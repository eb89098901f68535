/*
 * Builds the tab row's look and keeps at most one tab selected. Each tab added is recorded in two
 * parallel lists, its category id and its subscription, and both entries go when it is removed. A
 * tap reaches SetCurrentCategory through the tab's Selected event; selection by id is turned into
 * an index, and selection by index ends in the same method before the row is moved to the tab. The
 * edge fades are separate from selection: LateUpdate works them out from the content's position
 * and width.
 */
#include "mainscreen/NavigationBar.h"

#include "content/Category.h"
#include "engine/layout/ContentSizeFitter.h"
#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/render/ShapeTextures.h"
#include "engine/widgets/ScrollView.h"
#include "ui/Theme.h"

#include <algorithm>

namespace orvia {

NavigationBar* NavigationBar::Build(Node& node) {
    // Invisible, but it takes a finger that lands between the tabs, so every swipe over the bar
    // scrolls it.
    node.AddComponent<Image>()->SetColor(Color::Clear());
    node.AddComponent<RectMask>();

    Node* content = node.CreateChild("Content");
    // Pinned to the bar's left edge and stretched over its height. With the pivot also on the
    // left, the row grows to the right, and its x is 0 at the start and negative once scrolled on,
    // which LateUpdate relies on.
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
    // Replaces the zero width set above with the width of the tabs, spacing and padding, so the
    // scroll range follows the tabs as they come and go.
    content->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);

    auto* scroll = node.AddComponent<ScrollView>();
    scroll->SetContent(content);
    scroll->SetHorizontal(true);
    scroll->SetVertical(false);
    scroll->SetMovementType(ScrollMovementType::Elastic);

    // Over the row, tinted as the screen behind the bar; off until the row goes on past its end.
    const auto addFade = [&node](const char* name, ShapeTextures::FadeFrom from) {
        Node* fade = node.CreateChild(name);
        const float side = from == ShapeTextures::FadeFrom::Left ? 0.0f : 1.0f;
        fade->SetAnchors({side, 0.0f}, {side, 1.0f});
        fade->SetPivot({side, 0.5f});
        // Both anchors share one x, so the first number is the full width; the zero keeps the fade
        // as tall as the bar.
        fade->SetSizeDelta({FadeWidth, 0.0f});
        auto* image = fade->AddComponent<Image>(ShapeTextures::EdgeFade(static_cast<int>(FadeWidth), from));
        image->SetColor(Theme::Background);
        // A finger on the fade must still reach the tab beneath it.
        image->SetRaycastTarget(false);
        fade->SetActive(false);
        return fade;
    };
    Node* fadeLeft = addFade("FadeLeft", ShapeTextures::FadeFrom::Left);
    Node* fadeRight = addFade("FadeRight", ShapeTextures::FadeFrom::Right);

    auto* bar = node.AddComponent<NavigationBar>();
    bar->SetContainer(content);
    bar->SetScroll(scroll);
    bar->SetFades(fadeLeft, fadeRight);
    return bar;
}

void NavigationBar::SetFades(Node* left, Node* right) {
    _fadeLeft = left;
    _fadeRight = right;
}

void NavigationBar::LateUpdate() {
    const Node* content = Container();
    if (!content) {
        return;
    }
    // Less than a pixel past an end is no more row to show.
    constexpr float Slack = 1.0f;
    // For a bar 1080 wide and a row of 1500 at x = -200, 200 is hidden on the left and 1500 - 1080
    // - 200 = 220 on the right, so both fades show. A row pulled past its start, or shorter than
    // the bar, gives a negative value and no fade on that side.
    const float hiddenLeft = -content->AnchoredPosition().x;
    const float hiddenRight = content->Size().x - GetNode()->Size().x - hiddenLeft;
    if (Node* fade = _fadeLeft.Get(); fade && fade->ActiveSelf() != (hiddenLeft > Slack)) {
        fade->SetActive(hiddenLeft > Slack);
    }
    if (Node* fade = _fadeRight.Get(); fade && fade->ActiveSelf() != (hiddenRight > Slack)) {
        fade->SetActive(hiddenRight > Slack);
    }
}

std::string NavigationBar::Current() const {
    const NavigationBarButton* button = _selectedButton.Get();
    return button ? button->Id() : std::string();
}

// Shared end of taps and of SetSelected. Null leaves the selection as it is. Choosing the current
// tab again switches it off and on and still raises CategoryChanged.
void NavigationBar::SetCurrentCategory(NavigationBarButton* button) {
    if (!button) {
        return;
    }
    if (NavigationBarButton* former = _selectedButton.Get()) {
        former->SetSelected(false);
    }
    _selectedButton = button;
    button->SetSelected(true);
    // Raised last, so a handler that asks for Current or SelectedButton already gets the new tab.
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
    // The position found serves as an index into Items, so _categories must keep the same order as
    // the tabs.
    SetSelected(static_cast<int>(found - _categories.begin()));
}

void NavigationBar::OnItemAdded(NavigationBarButton* button) {
    const SubscriptionId selected = button->Selected.Subscribe(WhileAlive(this, &NavigationBar::SetCurrentCategory));
    _registrations.push_back({Handle<NavigationBarButton>(button), selected});
    // The id is copied once, here, so the tab must already have its category; without one an empty
    // string would be stored.
    _categories.push_back(button->Id());
}

void NavigationBar::OnItemRemoved(NavigationBarButton* button) {
    const auto found = std::find_if(_registrations.begin(), _registrations.end(),
                                    [button](const Registration& entry) { return entry.button.Get() == button; });
    if (found == _registrations.end()) {
        return;
    }
    button->Selected.Unsubscribe(found->selected);
    // Taken before the erase, which invalidates the iterator. Removing the second tab gives index
    // 1, and the same place is then erased from _categories, keeping the lists parallel.
    const auto index = found - _registrations.begin();
    _registrations.erase(found);
    _categories.erase(_categories.begin() + index);
    if (_selectedButton.Get() == button) {
        // It goes back to the pool and may come back as another category's tab.
        button->SetSelected(false);
        // No CategoryChanged is raised for this; Current returns an empty string until another tab
        // is selected.
        _selectedButton.Reset();
    }
}

}  // namespace orvia
