/*
 * Builds the popup manager and forwards the static calls to the instance that Awake registered.
 * Without a live instance they yield a completed task, null or false, so callers can await or test
 * the result directly. The closing itself is done by the inherited ViewManager methods.
 */
#include "ui/PopupManager.h"

#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "ui/Theme.h"

namespace orvia {

PopupManager* PopupManager::Create(std::vector<VariableViews<View>> popups) {
    Node* node = SceneManager::SceneRoot()->CreateChild("PopupManager");
    node->StretchToParent();
    // The canvas and backdrop are in place before the component is added, so they exist by the
    // time Awake starts Init.
    Theme::BuildPopupManager(*node);
    auto* manager = node->AddComponent<PopupManager>();
    manager->SetPopups(std::move(popups));
    return manager;
}

void PopupManager::Awake() {
    _instance = this;
    // Awake can't await, so Init may still be running when it returns.
    TasksUtils::AvoidUnobserved(Init());
}

void PopupManager::Close(View* popup) {
    if (PopupManager* manager = _instance.Get(); manager && popup) {
        TasksUtils::AvoidUnobserved(manager->CloseView(popup));
    }
}

Task<> PopupManager::CloseAsync(View* popup) {
    if (PopupManager* manager = _instance.Get(); manager && popup) {
        return manager->CloseView(popup);
    }
    return Task<>::CompletedTask();
}

Task<> PopupManager::CloseAll() {
    if (PopupManager* manager = _instance.Get()) {
        return manager->CloseAllViews();
    }
    return Task<>::CompletedTask();
}

Task<> PopupManager::CloseLast() {
    if (PopupManager* manager = _instance.Get()) {
        return manager->CloseLastView();
    }
    return Task<>::CompletedTask();
}

View* PopupManager::TopPopup() {
    PopupManager* manager = _instance.Get();
    return manager ? manager->Top() : nullptr;
}

Node* PopupManager::Transform() {
    PopupManager* manager = _instance.Get();
    return manager ? manager->GetNode() : nullptr;
}

bool PopupManager::IsBlocked() {
    PopupManager* manager = _instance.Get();
    return manager && manager->IsTransition();
}

void PopupManager::SetChild(Node* child) {
    Node* node = Transform();
    if (!node || !child) {
        return;
    }
    // Reparenting comes first because the index counts among the new parent's children.
    child->SetParent(node, ReparentMode::KeepLocal);
    child->SetSiblingIndex(0);
}

}  // namespace orvia
