/*
 * Keeps a row of toggles in step with a list of pages: dots are appended switched off, and
 * lighting one switches off the one lit before. The handles in `_circles` are in order of
 * creation, so a dot's place there is its page index, and lookups go through the bounds-checked
 * Circle.
 */
#include "mainscreen/CategoryNavigatorBar.h"

#include "engine/layout/HorizontalLayoutGroup.h"
#include "engine/widgets/Image.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "ui/Theme.h"

namespace orvia {

void CategoryNavigatorBar::BuildCircle(Node& node) {
    node.SetSizeDelta(Vec2(DotSize));
    const int diameter = static_cast<int>(DotSize);
    auto* dot = node.AddComponent<Image>(ShapeTextures::Circle(diameter));
    dot->SetColor(Theme::Track);
    dot->SetRaycastTarget(false);
    Node* on = node.CreateChild("On");
    on->StretchToParent();
    auto* lit = on->AddComponent<Image>(ShapeTextures::Circle(diameter));
    lit->SetColor(Theme::Accent);
    lit->SetRaycastTarget(false);
    auto* toggle = node.AddComponent<Toggle>();
    toggle->SetTransition(SelectableTransition::None);
    toggle->SetCheckmark(lit);
    // Starts the dot off without raising the toggle's change notification.
    toggle->SetIsOn(false, ToggleNotification::Suppress);
}

// Size control and expansion are off, so dots keep their 18 units and stay together in the centre.
// Five dots take 5 * 18 + 4 * 14 = 146 units.
CategoryNavigatorBar* CategoryNavigatorBar::Build(Node& node) {
    auto* row = node.AddComponent<HorizontalLayoutGroup>();
    row->SetSpacing(DotSpacing);
    row->SetChildAlignment(LayoutGroup::Alignment::MiddleCenter);
    row->SetControlsChildWidth(false);
    row->SetControlsChildHeight(false);
    row->SetForcesChildExpandWidth(false);
    row->SetForcesChildExpandHeight(false);
    return node.AddComponent<CategoryNavigatorBar>();
}

void CategoryNavigatorBar::AddItemCircle() {
    if (_circleTemplate.IsEmpty()) {
        Log::Error("[CategoryNavigatorBar] No dot template");
        return;
    }
    Node* node = GetNode()->CreateChild(_circleTemplate.name);
    _circleTemplate.build(*node);
    Toggle* toggle = node->GetComponent<Toggle>();
    // A template without a Toggle adds nothing: its node is destroyed again and the count stays
    // the same.
    if (!toggle) {
        Log::Error("[CategoryNavigatorBar] The dot template {0} has no toggle", _circleTemplate.name);
        Node::Destroy(node);
        return;
    }
    toggle->SetIsOn(false, ToggleNotification::Suppress);
    _circles.emplace_back(toggle);
}

void CategoryNavigatorBar::CircleActive(int index) {
    Toggle* next = Circle(index);
    if (!next) {
        return;
    }
    // Off comes before on, so lighting the dot that is already lit leaves it on. A bad index has
    // returned by now, and the last dot stays lit.
    if (Toggle* last = Circle(_lastActive)) {
        last->SetIsOn(false);
    }
    next->SetIsOn(true);
    _lastActive = index;
}

void CategoryNavigatorBar::Clear() {
    for (const Handle<Toggle>& circle : _circles) {
        if (Toggle* toggle = circle.Get()) {
            // Inactive at once, so a row refilled in the same frame lays out only the new dots.
            toggle->GetNode()->SetActive(false);
            Node::Destroy(toggle->GetNode());
        }
    }
    _circles.clear();
    // Index 0 matches no dot while the row is empty, so the next CircleActive is free to start
    // from any page.
    _lastActive = 0;
}

Toggle* CategoryNavigatorBar::Circle(int index) const {
    if (index < 0 || index >= static_cast<int>(_circles.size())) {
        return nullptr;
    }
    return _circles[static_cast<std::size_t>(index)].Get();
}

}  // namespace orvia
