/*
 * Moves the consent flow from page to page, looking pages up by their concrete type. A switch runs
 * as a coroutine that nobody has to await: it covers the popup with a blocker, fades out the
 * current page, opens the next one and lifts the blocker.
 */
#include "services/GDPRContext.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "services/GDPRStateView.h"
#include "tasks/Awaitables.h"
#include "tasks/TasksUtils.h"
#include "ui/Blocker.h"
#include "ui/Pool.h"

namespace orvia {

GDPRContext::GDPRContext(const std::vector<GDPRStateView*>& states, Node* transformGdprPopup)
    : _transformGdprPopup(transformGdprPopup) {
    for (GDPRStateView* state : states) {
        if (state) {
            // The key is the object's runtime type, not GDPRStateView; of two pages of one type,
            // the later replaces the earlier.
            _states[std::type_index(typeid(*state))] = state;
        }
    }
}

GDPRStateView* GDPRContext::Find(std::type_index type) const {
    const auto it = _states.find(type);
    return it == _states.end() ? nullptr : it->second.Get();
}

GDPRStateView* GDPRContext::State() const { return _state.Get(); }

void GDPRContext::SwitchStateTo(std::type_index type) {
    _lastSwitch = Switch(shared_from_this(), type);
    TasksUtils::AvoidUnobserved(*_lastSwitch);
}

Task<> GDPRContext::LastSwitch() const {
    if (_lastSwitch) {
        co_await *_lastSwitch;
    }
}

void GDPRContext::CompleteFlow() { FlowComplete.Invoke(); }

// Holding the context by shared pointer keeps it alive across the waits, even if the popup drops
// it in mid-fade.
Task<> GDPRContext::Switch(std::shared_ptr<GDPRContext> self, std::type_index type) {
    co_await SwitchToMainThread();
    GDPRStateView* next = self->Find(type);
    if (!next) {
        Log::Error("[GDPR] There is no page {0}", type.name());
        co_return;
    }
    Node* popup = self->_transformGdprPopup.Get();
    const Handle<Blocker> blocker(popup ? Pool::Get<Blocker>(popup) : nullptr);
    if (GDPRStateView* shown = self->_state.Get()) {
        Task<> fadeOut = shown->OnPlayCloseFadeAsync();
        co_await fadeOut;
        // Looked up again, because the page may have been destroyed during the fade.
        if (GDPRStateView* still = self->_state.Get()) {
            still->GetNode()->SetActive(false);
        }
    }
    if (Handle<GDPRStateView> page(next); page.Get()) {
        self->_state = page;
        page->OpenStart();
        Task<> fadeIn = page->OnPlayOpenFadeAsync();
        co_await fadeIn;
    }
    if (Blocker* shield = blocker.Get()) {
        Pool::Release(shield);
    }
}

}  // namespace orvia
