/*
 * Runs a view's lifecycle steps and announces them. A start step cancels its token, raises its
 * static event and then calls the subclass hook; a complete step goes through the same three in
 * reverse. The public methods fix that order, and subclasses add behaviour through the On...
 * hooks.
 */
#include "ui/View.h"

#include "engine/core/Node.h"

#include <utility>

namespace orvia {

Node* View::Transform() {
    EnsureInited();
    return _transform.Get();
}

void View::EnsureInited() {
    if (_inited) {
        return;
    }
    _inited = true;
    _transform = GetNode();
}

void View::Create() { OnCreate(); }

void View::StartOpen() {
    CancelAndReplace(_openStartTokenSource);
    OpenStart().Invoke(this);
    OnOpenStart();
}

void View::CompleteOpen() {
    OnOpenComplete();
    OpenComplete().Invoke(this);
    CancelAndReplace(_openCompleteTokenSource);
}

void View::StartClose() {
    CancelAndReplace(_closeStartTokenSource);
    CloseStart().Invoke(this);
    OnCloseStart();
}

void View::CompleteClose() {
    OnCloseComplete();
    CloseComplete().Invoke(this);
    // Comes last, so code woken by CloseCompleteToken finds the hook and the listeners already
    // done.
    CancelAndReplace(_closeCompleteTokenSource);
}

Task<> View::PlayOpenAnimation() { return OnPlayOpenAnimation(); }

Task<> View::PlayCloseAnimation() { return OnPlayCloseAnimation(); }

Task<> View::OnPlayOpenAnimation() { return Task<>::CompletedTask(); }

Task<> View::OnPlayCloseAnimation() { return Task<>::CompletedTask(); }

Event<View*>& View::OpenStart() {
    static Event<View*> event;
    return event;
}

Event<View*>& View::OpenComplete() {
    static Event<View*> event;
    return event;
}

Event<View*>& View::CloseStart() {
    static Event<View*> event;
    return event;
}

Event<View*>& View::CloseComplete() {
    static Event<View*> event;
    return event;
}

void View::CancelAndReplace(std::stop_source& source) {
    // Callbacks run inside request_stop, so the old source sits in a local that no callback can
    // replace.
    std::stop_source fired = std::exchange(source, std::stop_source());
    fired.request_stop();
}

}  // namespace orvia
