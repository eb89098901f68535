/*
 * Joins the banner carousel to its page dots. Adding, arranging, moving and clearing each run the
 * base carousel's step first and then bring the dots into line, so a dot and its banner share one
 * index. Taps come in through OnClick and leave as an analytics report and an event.
 */
#include "mainscreen/CategoryRoulette.h"

#include "analytics/AnalyticsEvents.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "ui/Pool.h"

#include <utility>

namespace orvia {

void CategoryRoulette::RegisterTemplates() {
    if (!Pool::HasTemplate(CategoryContainer::TemplateName)) {
        Pool::RegisterTemplate<CategoryContainer>(CategoryContainer::TemplateName, &CategoryContainer::BuildTemplate);
    }
}

CategoryRoulette* CategoryRoulette::Build(Node& node) {
    node.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    node.SetPivot({0.5f, 1.0f});
    // The height of 560 holds the 504 drag band at the top and the 40 dot row at the bottom, with
    // 16 units between them.
    node.SetSizeDelta({0.0f, Height});

    Node* scrollNode = node.CreateChild("Scroll");
    scrollNode->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    scrollNode->SetPivot({0.5f, 1.0f});
    scrollNode->SetSizeDelta({0.0f, ScrollHeight});
    // Invisible, but it takes the finger between and beside the banners, so every swipe over the
    // band moves the carousel.
    scrollNode->AddComponent<Image>()->SetColor(Color::Clear());
    Node* content = scrollNode->CreateChild("Content");
    content->StretchToParent();
    auto* scroll = scrollNode->AddComponent<CategoryScroll>();
    scroll->SetContent(content);

    Node* navigatorNode = node.CreateChild("Navigator");
    navigatorNode->SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    navigatorNode->SetPivot({0.5f, 0.0f});
    navigatorNode->SetSizeDelta({0.0f, NavigatorHeight});
    CategoryNavigatorBar* navigator = CategoryNavigatorBar::Build(*navigatorNode);

    auto* roulette = node.AddComponent<CategoryRoulette>();
    roulette->SetSnapScroll(scroll);
    roulette->SetCategoryNavigator(navigator);
    return roulette;
}

void CategoryRoulette::AddItem(std::shared_ptr<CategoryData> data) {
    Roulette::AddItem(std::move(data));
    // The navigator is optional here and in the methods below: without one the carousel works with
    // no dots.
    if (CategoryNavigatorBar* navigator = _categoryNavigator.Get()) {
        navigator->AddItemCircle();
    }
}

void CategoryRoulette::Arrange() {
    Roulette::Arrange();
    LightCurrentCircle();
}

void CategoryRoulette::SetIndex(int index) {
    Roulette::SetIndex(index);
    LightCurrentCircle();
}

// Items and dots are emptied together, so a later refill starts both at index 0.
void CategoryRoulette::Clear() {
    Roulette::Clear();
    MutableItems().Clear();
    if (CategoryNavigatorBar* navigator = _categoryNavigator.Get()) {
        navigator->Clear();
    }
}

// The report goes out before the event, so it precedes whatever the subscribers do in answer to
// the tap.
void CategoryRoulette::OnClick(const std::string& id) {
    AnalyticsEvents::CategoryOpen(id);
    CategoryChanged.Invoke(id);
}

// Reads CurrentIndex() after the base has done its step, so callers must keep that order or the
// previous banner's dot could light.
void CategoryRoulette::LightCurrentCircle() {
    if (CategoryNavigatorBar* navigator = _categoryNavigator.Get()) {
        navigator->CircleActive(CurrentIndex());
    }
}

}  // namespace orvia
