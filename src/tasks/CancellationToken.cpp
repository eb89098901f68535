/*
 * Implements cancellation that can be used again without a new state object. A shared,
 * reference-counted state packs a generation number and a cancelled bit into one word; a token
 * remembers the generation it was made for, so renewing the state ends the older tokens. Callbacks
 * hang in a linked list of nodes owned by their registrants, changed under the mutex but invoked
 * outside it. The source can also follow a standard stop token, and StdStopToken goes the other
 * way, giving standard code a token that follows this kind.
 */
#include "tasks/CancellationToken.h"

#include "engine/core/BlockPool.h"

#include <new>

namespace orvia {

namespace detail {

CancellationState* CancellationState::Create() {
    void* block = BlockPool::Allocate(sizeof(CancellationState));
    return new (block) CancellationState();
}

void CancellationState::Release() noexcept {
    // The release half publishes this thread's writes and the acquire half lets the last owner see
    // everyone's before it destroys the state.
    if (_references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        this->~CancellationState();
        BlockPool::Deallocate(this, sizeof(CancellationState));
    }
}

void CancellationState::Cancel(std::uint64_t generation) {
    std::unique_lock lock(_mutex);
    const std::uint64_t word = _word.load(std::memory_order_relaxed);
    // Bit 0 is the cancelled flag and the rest is the generation. In generation 3 the word is 6,
    // and cancelling makes it 7; a second cancel, or one meant for generation 2, returns here
    // without running callbacks.
    if ((word >> 1) != generation || (word & 1u) != 0) {
        return;
    }
    _word.store(word | 1u, std::memory_order_release);
    RunCallbacks(lock);
}

// Moves to the next generation with the flag clear: both 6 and 7 (generation 3) become 8
// (generation 4). Callbacks still linked are run, so waits on the old generation end even if it
// was not cancelled.
void CancellationState::Renew() {
    std::unique_lock lock(_mutex);
    const std::uint64_t word = _word.load(std::memory_order_relaxed);
    // The tokens of the generation that ends read as cancelled from here on; their callbacks
    // run before the next generation hands out any.
    _word.store(((word >> 1) + 1) << 1, std::memory_order_release);
    RunCallbacks(lock);
}

// Returns false, leaving the node unlinked and its callback not run, when the generation is over
// or cancelled. The check shares the lock with Cancel and Renew, so a node is either refused or
// seen by their callback pass. New nodes go to the head, so the latest registered runs first.
bool CancellationState::Register(CancellationCallbackNode& node, std::uint64_t generation) {
    const std::lock_guard lock(_mutex);
    const std::uint64_t word = _word.load(std::memory_order_relaxed);
    if ((word >> 1) != generation || (word & 1u) != 0) {
        return false;
    }
    node.Previous = nullptr;
    node.Next = _head;
    if (_head) {
        _head->Previous = &node;
    }
    _head = &node;
    node.IsLinked = true;
    return true;
}

void CancellationState::Unregister(CancellationCallbackNode& node) noexcept {
    std::unique_lock lock(_mutex);
    if (node.IsLinked) {
        if (node.Previous) {
            node.Previous->Next = node.Next;
        } else {
            _head = node.Next;
        }
        if (node.Next) {
            node.Next->Previous = node.Previous;
        }
        node.IsLinked = false;
        return;
    }
    // Running on another thread: it may still use the callback, so wait for it to end (callbacks
    // are short: they post a resumption).
    while (_running == &node && _runningThread != std::this_thread::get_id()) {
        lock.unlock();
        std::this_thread::yield();
        lock.lock();
    }
}

void CancellationState::RunCallbacks(std::unique_lock<std::mutex>& lock) {
    while (CancellationCallbackNode* node = _head) {
        // The node is unlinked before the lock is dropped, so Unregister can tell a running
        // callback from a waiting one. The head is read again on each round because the list may
        // change while the lock is free.
        _head = node->Next;
        if (_head) {
            _head->Previous = nullptr;
        }
        node->Previous = node->Next = nullptr;
        node->IsLinked = false;
        _running = node;
        _runningThread = std::this_thread::get_id();
        void (*invoke)(void*) = node->Invoke;
        void* context = node->Context;
        lock.unlock();
        // The callback may destroy its own registration; nothing here touches the node again.
        invoke(context);
        lock.lock();
        _running = nullptr;
    }
}

}  // namespace detail

CancellationToken::CancellationToken(detail::CancellationState* state, std::uint64_t generation) noexcept
    : _state(state), _generation(generation) {
    _state->AddReference();
}

CancellationToken::CancellationToken(const CancellationToken& other) noexcept
    : _std(other._std), _state(other._state), _generation(other._generation) {
    if (_state) {
        _state->AddReference();
    }
}

// Takes over the reference without touching the count; the null left in the other token keeps its
// destructor from releasing it.
CancellationToken::CancellationToken(CancellationToken&& other) noexcept
    : _std(std::move(other._std)), _state(std::exchange(other._state, nullptr)), _generation(other._generation) {}

// The parameter is already a copy or a moved value, so after the swap its destructor releases the
// old state. Self-assignment needs no special case.
CancellationToken& CancellationToken::operator=(CancellationToken other) noexcept {
    std::swap(_std, other._std);
    std::swap(_state, other._state);
    std::swap(_generation, other._generation);
    return *this;
}

CancellationToken::~CancellationToken() {
    if (_state) {
        _state->Release();
    }
}

ResettableCancellationSource::ResettableCancellationSource() : _state(detail::CancellationState::Create()) {}

ResettableCancellationSource::~ResettableCancellationSource() {
    // The link calls Cancel on this object, so it must be gone, and any run on another thread
    // finished, before the state is released.
    _link.reset();
    _state->Release();
}

CancellationToken ResettableCancellationSource::Token() const noexcept { return {_state, _state->Generation()}; }

bool ResettableCancellationSource::IsCancellationRequested() const noexcept {
    return _state->IsCancelled(_state->Generation());
}

void ResettableCancellationSource::Cancel() { _state->Cancel(_state->Generation()); }

void ResettableCancellationSource::Reset() {
    _state->Renew();
    // A stop callback fires only once, so a linked token that has already stopped would not cancel
    // the new generation by itself.
    if (_link && _linked.stop_requested()) {
        Cancel();
    }
}

void ResettableCancellationSource::LinkTo(std::stop_token token) {
    _link.reset();
    _linked = std::move(token);
    if (_linked.stop_possible()) {
        // Runs Cancel at once when the token already is cancelled.
        _link.emplace(_linked, Link{this});
    }
}

StdStopToken::StdStopToken(const CancellationToken& token) {
    if (const std::stop_token* standard = token.StdToken()) {
        _token = *standard;
        return;
    }
    // Without a standard token to pass on, a stop source is created here and cancelled through the
    // registered callback. The callback keeps the address of _source, so the registration must not
    // outlive it.
    _source = std::stop_source();
    _token = _source.get_token();
    _forward.emplace(token, Forward{&_source});
}

}  // namespace orvia
