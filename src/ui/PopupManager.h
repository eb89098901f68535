#pragma once

#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "tasks/TasksUtils.h"
#include "ui/IViewFlow.h"
#include "ui/VariableViews.h"
#include "ui/View.h"
#include "ui/ViewManager.h"

#include <utility>
#include <vector>

namespace orvia {

class Node;

// The one manager of the game's popups, living above every scene for the whole process: a
// ViewManager of View on a node with its own canvas (sorted above the scenes) and the dimmed
// backdrop (PopupBlocker) as its first child, built by Create from the theme. The static facade
// is how the rest of the game opens and closes popups:
//
//   IViewFlow* popup = PopupManager::Open<NoAdsPopup>(false);
//   co_await popup->WaitForClose();
//
// Open returns the popup at once, before it has opened; ask for the wait right away. Every call
// does nothing (or returns null) while there is no manager. Create must run once per process,
// before the popups are needed (the manager does not guard against a second one); the popups
// are built at the end of the frame it runs in. Main thread only.
class PopupManager final : public ViewManager<View> {
public:
    // Builds the manager's object under the current scene's root (it moves to the persistent
    // root once the popups are built) with these popup templates.
    static PopupManager* Create(std::vector<VariableViews<View>> popups);
    static PopupManager* Instance() { return _instance.Get(); }

    // Starts opening the popup of class T (closing the top one first when `closeLast`) and
    // returns it at once; null when the manager has no T (or T is no IViewFlow).
    template <typename T>
    static IViewFlow* Open(bool closeLast) {
        PopupManager* manager = _instance.Get();
        if (!manager) {
            return nullptr;
        }
        TasksUtils::AvoidUnobserved(manager->OpenView<T>(closeLast));
        return dynamic_cast<IViewFlow*>(manager->GetView<T>());
    }

    // The same for a popup that takes a data item: it gets `data` before it starts opening.
    template <typename T, typename TData>
    static IViewFlow* Open(TData data, bool closeLast) {
        PopupManager* manager = _instance.Get();
        if (!manager) {
            return nullptr;
        }
        TasksUtils::AvoidUnobserved(manager->OpenView<T>(std::move(data), closeLast));
        return dynamic_cast<IViewFlow*>(manager->GetView<T>());
    }

    // Starts closing the popup without waiting.
    static void Close(View* popup);
    static Task<> CloseAsync(View* popup);
    static Task<> CloseAll();
    // Closes the top popup and waits; does nothing while a popup opens or closes.
    static Task<> CloseLast();
    static View* TopPopup();
    // The manager's node (scene transitions put their loading indicator under it).
    static Node* Transform();
    // A popup is opening or closing.
    static bool IsBlocked();
    // Makes `child` a child of the manager at sibling index 0, beneath the backdrop and every popup.
    static void SetChild(Node* child);

    void Awake() override;

private:
    static inline Handle<PopupManager> _instance;
};

}  // namespace orvia
