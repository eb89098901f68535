#pragma once

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Component.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "tasks/TasksUtils.h"
#include "tasks/TypeName.h"
#include "ui/Blocker.h"
#include "ui/IViewBlocker.h"
#include "ui/IViewFlow.h"
#include "ui/IViewManager.h"
#include "ui/IViewWithData.h"
#include "ui/Pool.h"
#include "ui/UIManager.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <algorithm>
#include <functional>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvia {

// A stack of views of one base type T that lives for the whole process above every scene (the
// PopupManager is the one the game has). A component on a node with its own canvas; the subclass
// starts Init when its node is created, which builds one instance of every template listed with
// SetPopups (picked by the screen's shape), parks them inactive under a holder node ("Views" for
// T = View) and survives scene loads from then on.
//
// Opening a view pushes it, fits it over the manager and plays its open animation; closing plays
// the close animation, pops it and parks it again. The backdrop (the first active IViewBlocker
// below the manager) fades in when the stack stops being empty and out when it becomes empty,
// and a tap on it closes the top view. While a view opens or closes IsTransition is set and an
// input shield (a pooled Blocker) covers the manager. The stack does not check for duplicates,
// and closing a view that is not open runs its close steps anyway; IsTransition is the guard
// that CloseCurrent, CloseLastView and the back action consult. Main thread only.
template <typename T>
class ViewManager : public Component, public IViewManager {
    static_assert(std::is_base_of_v<View, T>, "a view manager holds views");

public:
    // The templates this manager can show, one entry per view class; set before Init builds
    // them (in the frame the manager is created).
    void SetPopups(std::vector<VariableViews<T>> popups) { _popups = std::move(popups); }
    const std::vector<VariableViews<T>>& Popups() const { return _popups; }

    // Builds the views at the end of the frame and registers the manager with UIManager.
    // Started (not awaited) by the subclass when its node is created.
    Task<> Init();
    bool IsInited() const { return _inited; }

    // The top view, or null when the stack is empty.
    T* Top() const { return _stack.empty() ? nullptr : _stack.back().Get(); }
    bool IsTransition() const override { return _isTransition; }
    const std::vector<Handle<T>>& Stack() const { return _stack; }
    // The holder of the parked views.
    Node* PoolObject() const { return _poolObject.Get(); }
    // The backdrop, or null when the manager has none.
    IViewBlocker* Blocker() const { return _blockerLife ? _blocker : nullptr; }
    Canvas* GetCanvas() const { return _canvas.Get(); }

    // The single instance of class TR, or null.
    template <typename TR>
    TR* GetView() const {
        const auto found = _views.find(std::type_index(typeid(TR)));
        return found == _views.end() ? nullptr : dynamic_cast<TR*>(found->second.Get());
    }

    // Opens the instance of TR (closing the top view first when `closeLast`); completes when it
    // has opened, with the view as IViewFlow (null when TR has no instance or is no IViewFlow).
    template <typename TR>
    Task<IViewFlow*> OpenView(bool closeLast) {
        return OpenInstance(std::type_index(typeid(TR)), closeLast, {});
    }

    // The same, handing `data` to the view before it starts opening when it takes a TData.
    template <typename TR, typename TData>
    Task<IViewFlow*> OpenView(TData data, bool closeLast) {
        return OpenInstance(std::type_index(typeid(TR)), closeLast, [data = std::move(data)](T& view) {
            if (auto* receiver = dynamic_cast<IViewWithData<TData>*>(&view)) {
                receiver->SetData(data);
            }
        });
    }

    virtual Task<> CloseView(T* view);
    // Closes the top view without waiting, unless a view is opening or closing (the backdrop's
    // tap).
    void CloseCurrent();
    // Closes the top view and waits for it, unless a view is opening or closing.
    virtual Task<> CloseLastView();
    // Starts closing the top view and empties the stack at once: the views below it leave the
    // stack without closing (they stay where they are until opened again).
    virtual Task<> CloseAllViews();

    Task<> Reset() override { return CloseAllViews(); }
    void OnSceneSwitched(orvia::Camera* sceneCamera) override;

private:
    Task<IViewFlow*> OpenInstance(std::type_index type, bool closeLast, std::function<void(T&)> setData);
    void BuildViews();

    std::vector<VariableViews<T>> _popups;
    Handle<Canvas> _canvas;
    Handle<Node> _parent;
    Handle<Node> _poolObject;
    std::unordered_map<std::type_index, Handle<T>> _views;
    IViewBlocker* _blocker = nullptr;
    Handle<Component> _blockerLife;
    std::vector<Handle<T>> _stack;
    bool _isTransition = false;
    bool _inited = false;
};

template <typename T>
Task<> ViewManager<T>::Init() {
    Handle<Component> self(this);
    Node* node = GetNode();
    _canvas = node->GetComponent<Canvas>();
    _parent = node;
    Node* holder = MainThreadHelper::CreateEmpty(fmt::format("{0}s", TypeName::Of<T>()));
    holder->SetAnchoredPosition({0.0f, 0.0f});
    _poolObject = holder;

    // The manager's own builder (and whoever made it) finishes this frame: templates and the
    // backdrop may still be added until then.
    co_await EndOfFrame();
    if (!self) {
        co_return;
    }
    node = GetNode();
    std::vector<IViewBlocker*> blockers;
    node->GetComponentsInChildren<IViewBlocker>(blockers);
    if (!blockers.empty()) {
        _blocker = blockers.front();
        _blockerLife = dynamic_cast<Component*>(_blocker);
        Handle<ViewManager> manager(this);
        _blocker->Click().Subscribe([manager] {
            if (ViewManager* target = manager.Get()) {
                target->CloseCurrent();
            }
        });
    }
    BuildViews();
    if (Node* pool = _poolObject.Get()) {
        Node::DontDestroyOnLoad(pool);
    }
    Node::DontDestroyOnLoad(node);
    _inited = true;
    UIManager::RegisterViewManager(this);
}

template <typename T>
void ViewManager<T>::BuildViews() {
    Node* parent = _parent.Get();
    Node* pool = _poolObject.Get();
    if (!parent || !pool) {
        return;
    }
    for (const VariableViews<T>& entry : _popups) {
        const LayoutTemplate& layout = entry.GetView();
        if (layout.IsEmpty()) {
            Log::Error("[ViewManager] A view entry of {0}s has no template", TypeName::Of<T>());
            continue;
        }
        // Built parked (inactive), so that none of its components wakes before its first opening.
        Node* node = parent->CreateChild(layout.name);
        node->SetActive(false);
        layout.build(*node);
        T* view = node->GetComponent<T>();
        if (!view) {
            Log::Error("[ViewManager] Template {0} has no {1} on its root", layout.name, TypeName::Of<T>());
            Node::DestroyImmediate(node);
            continue;
        }
        const std::type_index type(typeid(*view));
        if (_views.contains(type)) {
            Log::Error("[ViewManager] Template {0} is a second view of the same class; it is left out", layout.name);
            Node::DestroyImmediate(node);
            continue;
        }
        node->SetLocalPosition({0.0f, 0.0f});
        node->SetLocalScale(1.0f);
        node->SetParent(pool, ReparentMode::KeepLocal);
        view->Create();
        _views.emplace(type, Handle<T>(view));
    }
}

template <typename T>
Task<IViewFlow*> ViewManager<T>::OpenInstance(std::type_index type, bool closeLast, std::function<void(T&)> setData) {
    const auto found = _views.find(type);
    if (found == _views.end() || !found->second) {
        co_return nullptr;
    }
    const Handle<T> view = found->second;
    Handle<Component> self(this);
    if (closeLast) {
        if (T* top = Top()) {
            co_await CloseView(top);
            if (!self || !view) {
                co_return nullptr;
            }
        }
    }
    _isTransition = true;
    if (_stack.empty()) {
        if (IViewBlocker* backdrop = Blocker()) {
            backdrop->FadeIn();
        }
    }
    _stack.push_back(view);
    if (setData) {
        setData(*view.Get());
    }

    Node* parent = _parent.Get();
    Node* node = view->Transform();
    node->SetParent(parent, ReparentMode::KeepLocal);
    node->SetAsLastSibling();
    if (IViewBlocker* backdrop = Blocker()) {
        backdrop->Cover(*node);
    }
    node->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
    node->SetPivot({0.5f, 0.5f});
    node->SetSizeDelta({0.0f, 0.0f});
    node->SetLocalScale(1.0f);
    LayoutRebuilder::ForceRebuildLayoutImmediate(node);
    node->SetActive(true);
    node->SetAnchoredPosition({0.0f, 0.0f});

    // Nothing below may be tapped while the view animates in.
    const Handle<orvia::Blocker> shield = Pool::Get<orvia::Blocker>(parent);

    view->StartOpen();
    co_await view->PlayOpenAnimation();
    if (!self || !view) {
        co_return nullptr;
    }
    view->CompleteOpen();

    _isTransition = false;
    Pool::Release(shield.Get());
    co_return dynamic_cast<IViewFlow*>(view.Get());
}

template <typename T>
Task<> ViewManager<T>::CloseView(T* target) {
    const Handle<T> view(target);
    if (!view) {
        co_return;
    }
    Handle<Component> self(this);
    _isTransition = true;
    const Handle<orvia::Blocker> shield = Pool::Get<orvia::Blocker>(_parent.Get());

    view->StartClose();
    if (const auto position = std::find(_stack.begin(), _stack.end(), view); position != _stack.end()) {
        _stack.erase(position);
    }
    if (_stack.empty()) {
        if (IViewBlocker* backdrop = Blocker()) {
            backdrop->FadeOut();
        }
    }

    co_await view->PlayCloseAnimation();
    if (!self || !view) {
        co_return;
    }
    Node* node = view->Transform();
    node->SetActive(false);
    if (Node* pool = _poolObject.Get()) {
        node->SetParent(pool, ReparentMode::KeepLocal);
    }
    // The view that is on top now is no longer dimmed; those below it still are.
    if (IViewBlocker* backdrop = Blocker(); backdrop && !_stack.empty() && _stack.back()) {
        if (Node* top = _stack.back()->Transform()) {
            backdrop->Cover(*top);
        }
    }
    view->CompleteClose();

    _isTransition = false;
    Pool::Release(shield.Get());
}

template <typename T>
void ViewManager<T>::CloseCurrent() {
    if (T* top = Top(); top && !_isTransition) {
        TasksUtils::AvoidUnobserved(CloseView(top));
    }
}

template <typename T>
Task<> ViewManager<T>::CloseLastView() {
    if (T* top = Top(); top && !_isTransition) {
        co_await CloseView(top);
    }
}

template <typename T>
Task<> ViewManager<T>::CloseAllViews() {
    if (T* top = Top()) {
        TasksUtils::AvoidUnobserved(CloseView(top));
    }
    _stack.clear();
    return Task<>::CompletedTask();
}

template <typename T>
void ViewManager<T>::OnSceneSwitched(orvia::Camera* sceneCamera) {
    if (Canvas* canvas = _canvas.Get()) {
        canvas->SetWorldCamera(sceneCamera);
    }
}

}  // namespace orvia
