#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "tasks/Task.h"
#include "ui/IView.h"

#include <stop_token>

namespace orvia {

// Base of every stackable screen element: a component on the view's root node, made once per
// process by its ViewManager and reused for every showing. The manager drives the lifecycle
// (Create once; StartOpen, PlayOpenAnimation, CompleteOpen; StartClose, PlayCloseAnimation,
// CompleteClose) and subclasses hook into it through the On... methods.
//
// Each lifecycle step has a cancellation token that is cancelled when the step happens and is
// replaced by a fresh one at once: for the start steps before the hook runs, for the complete
// steps after it. So work that must stop when the view begins to close is bound to
// CloseStartToken, and waiting until the view has fully closed is waiting for CloseCompleteToken
// to be cancelled (which is how popups implement WaitForClose). The static events report every
// view's steps to whoever listens (analytics, tutorials). Main thread only.
class View : public Component, public virtual IView {
public:
    View() = default;

    // The view's node, cached on first use.
    Node* Transform() override;

    // Calls OnCreate; the manager calls it once, right after building the view.
    void Create() override;
    void StartOpen() override;
    void CompleteOpen() override;
    void StartClose() override;
    void CompleteClose() override;
    Task<> PlayOpenAnimation() override;
    Task<> PlayCloseAnimation() override;

    // Raised for every view, with the view, at the step they are named after.
    static Event<View*>& OpenStart();
    static Event<View*>& OpenComplete();
    static Event<View*>& CloseStart();
    static Event<View*>& CloseComplete();

protected:
    std::stop_token OpenStartToken() const { return _openStartTokenSource.get_token(); }
    std::stop_token OpenCompleteToken() const { return _openCompleteTokenSource.get_token(); }
    std::stop_token CloseStartToken() const { return _closeStartTokenSource.get_token(); }
    std::stop_token CloseCompleteToken() const { return _closeCompleteTokenSource.get_token(); }

    virtual void OnCreate() {}
    virtual void OnOpenStart() {}
    virtual void OnOpenComplete() {}
    virtual void OnCloseStart() {}
    virtual void OnCloseComplete() {}
    // The animations complete at once unless a subclass plays one.
    virtual Task<> OnPlayOpenAnimation();
    virtual Task<> OnPlayCloseAnimation();

private:
    // Cancels the source and puts a fresh one in its place; the fresh one is in place before the
    // cancellation's callbacks run, so they already see the next token.
    static void CancelAndReplace(std::stop_source& source);
    void EnsureInited();

    bool _inited = false;
    Handle<Node> _transform;

    std::stop_source _openStartTokenSource;
    std::stop_source _openCompleteTokenSource;
    std::stop_source _closeStartTokenSource;
    std::stop_source _closeCompleteTokenSource;
};

}  // namespace orvia
