#include "mainscreen/LevelsScroll.h"

#include "content/Level.h"
#include "engine/ContentSizeFitter.h"
#include "engine/HorizontalLayoutGroup.h"
#include "engine/Image.h"
#include "engine/LayoutRebuilder.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/ScrollView.h"
#include "ui/Pool.h"

#include <utility>

namespace orvia {

LevelsScroll* LevelsScroll::Build(Node& node) {
    node.AddComponent<RectMask>();
    node.AddComponent<Image>()->SetColor(Color::Clear());
    Node* container = node.CreateChild("Container");
    // Grows to the right from the viewport's left edge, as tall as the viewport.
    container->SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    container->SetPivot({0.0f, 0.5f});
    container->SetSizeDelta({0.0f, 0.0f});
    auto* row = container->AddComponent<HorizontalLayoutGroup>();
    row->SetSpacing(DefaultSpacing);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleLeft);
    row->SetControlsChildWidth(false);
    row->SetControlsChildHeight(false);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    container->AddComponent<ContentSizeFitter>()->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* scroll = node.AddComponent<ScrollView>();
    scroll->SetContent(container);
    scroll->SetHorizontal(true);
    scroll->SetVertical(false);
    auto* bar = node.AddComponent<LevelsScroll>();
    bar->SetParts(container, scroll);
    return bar;
}

void LevelsScroll::SetParts(Node* container, ScrollView* scroll) {
    _container = container;
    _scroll = scroll;
}

void LevelsScroll::SetData(const std::vector<std::shared_ptr<Level>>& levels) {
    for (const std::shared_ptr<Level>& level : levels) {
        AddItem(level);
    }
}

LevelButton* LevelsScroll::AddItem(std::shared_ptr<Level> level) {
    Node* container = _container.Get();
    if (!container) {
        Log::Error("[LevelsScroll] The row has no container; level {0} is not shown", level ? level->Name() : "");
        return nullptr;
    }
    LevelButton* button = Pool::Get<LevelButton>(container);
    if (!button) {
        return nullptr;
    }
    Node* node = button->GetNode();
    node->SetLocalScale(1.0f);
    node->SetSizeDelta(_cellSize);
    _items.emplace_back(button);
    _listItem = button;
    button->SetData(std::move(level));
    // The new button stands at its place in the row at once, not after the next layout pass.
    LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    return button;
}

void LevelsScroll::Clear() {
    for (const Handle<LevelButton>& item : _items) {
        if (LevelButton* button = item.Get()) {
            Pool::Release(button);
        }
    }
    _items.clear();
    _listItem.Reset();
}

}  // namespace orvia
