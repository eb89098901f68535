#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

namespace orvia {

namespace detail {

// One registered callback of a ResettableCancellationSource's state, linked into its list.
struct CancellationCallbackNode {
    void (*Invoke)(void* context) = nullptr;
    void* Context = nullptr;
    CancellationCallbackNode* Previous = nullptr;
    CancellationCallbackNode* Next = nullptr;
    bool IsLinked = false;
};

// The shared state of a ResettableCancellationSource: a generation counter with a cancelled bit,
// and the callbacks of the current generation. A token belongs to the generation it was made in
// and reads as cancelled once that generation is cancelled or over. Lives in a pooled block and
// goes back to the pool with its last reference (the source, its tokens, their callbacks).
class CancellationState {
public:
    static CancellationState* Create();
    void AddReference() noexcept { _references.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept;

    std::uint64_t Generation() const noexcept { return _word.load(std::memory_order_acquire) >> 1; }
    bool IsCancelled(std::uint64_t generation) const noexcept {
        const std::uint64_t word = _word.load(std::memory_order_acquire);
        return (word >> 1) != generation || (word & 1u) != 0;
    }

    // Cancels `generation` if it is the current one and not cancelled yet, running its callbacks
    // on this thread.
    void Cancel(std::uint64_t generation);
    // Cancels the current generation (if it is not already) and starts the next.
    void Renew();

    // False when `generation` is already cancelled: the caller then runs the callback itself.
    bool Register(CancellationCallbackNode& node, std::uint64_t generation);
    // Once this returns the callback is not running on another thread and never will.
    void Unregister(CancellationCallbackNode& node) noexcept;

private:
    CancellationState() = default;
    // Runs and unlinks every callback; `lock` holds _mutex and is held again on return.
    void RunCallbacks(std::unique_lock<std::mutex>& lock);

    // generation << 1 | cancelled
    std::atomic<std::uint64_t> _word{0};
    std::atomic<int> _references{1};
    std::mutex _mutex;
    CancellationCallbackNode* _head = nullptr;
    // The callback running now, and on which thread (so that its own thread may unregister it
    // from inside it without waiting for itself).
    CancellationCallbackNode* _running = nullptr;
    std::thread::id _runningThread;
};

}  // namespace detail

// What the task runtime's waits are cancelled through: either a std::stop_token (every caller
// that has one passes it as it is) or a token of a ResettableCancellationSource, which can be
// handed out again and again without an allocation. Copyable; cheap to pass by value; queries
// from any thread.
class CancellationToken {
public:
    CancellationToken() noexcept = default;
    // Implicit: a wait that takes a CancellationToken takes a std::stop_token as well.
    CancellationToken(std::stop_token token) noexcept : _std(std::move(token)) {}
    CancellationToken(const CancellationToken& other) noexcept;
    CancellationToken(CancellationToken&& other) noexcept;
    CancellationToken& operator=(CancellationToken other) noexcept;
    ~CancellationToken();

    bool IsCancellationRequested() const noexcept {
        return _state ? _state->IsCancelled(_generation) : _std.stop_requested();
    }
    bool CanBeCanceled() const noexcept { return _state != nullptr || _std.stop_possible(); }

    // The std::stop_token this was made from; nothing for a resettable source's token.
    const std::stop_token* StdToken() const noexcept { return _state ? nullptr : &_std; }

private:
    friend class ResettableCancellationSource;
    template <typename F>
    friend class CancellationCallback;

    CancellationToken(detail::CancellationState* state, std::uint64_t generation) noexcept;

    std::stop_token _std;
    detail::CancellationState* _state = nullptr;
    std::uint64_t _generation = 0;
};

// Runs `callback` once when the token is cancelled: at once, in the constructor, when it already
// is; otherwise on the thread that cancels it. The destructor unregisters it, waiting for a run
// in progress on another thread. Not movable.
template <typename F>
class CancellationCallback {
public:
    CancellationCallback(const CancellationToken& token, F callback) : _callback(std::move(callback)) {
        if (token._state) {
            _node.Invoke = [](void* context) { static_cast<CancellationCallback*>(context)->_callback(); };
            _node.Context = this;
            token._state->AddReference();
            if (token._state->Register(_node, token._generation)) {
                _state = token._state;
            } else {
                token._state->Release();
                _callback();
            }
        } else if (token._std.stop_possible()) {
            _std.emplace(token._std, Forward{this});
        }
    }
    CancellationCallback(const CancellationCallback&) = delete;
    CancellationCallback& operator=(const CancellationCallback&) = delete;
    ~CancellationCallback() {
        _std.reset();
        if (_state) {
            _state->Unregister(_node);
            _state->Release();
        }
    }

private:
    struct Forward {
        CancellationCallback* self;
        void operator()() const noexcept { self->_callback(); }
    };

    detail::CancellationCallbackNode _node;
    detail::CancellationState* _state = nullptr;
    F _callback;
    std::optional<std::stop_callback<Forward>> _std;
};

// A cancellation source that can start afresh: Reset cancels every token handed out so far and
// the tokens handed out after it are not cancelled. The state is made once (a pooled block) and
// serves every reset, so an element that cancels its work each time it is rebound (a level
// button while the player flings a list) allocates nothing for it; a std::stop_source can't be
// reset and costs a heap allocation per cancellation. It may be linked with a std::stop_token
// (the application's): that token's cancellation cancels the current tokens, and a Reset while
// it is cancelled gives cancelled tokens.
//
// Owned by one object, called on one thread; its tokens from any thread.
class ResettableCancellationSource {
public:
    ResettableCancellationSource();
    ResettableCancellationSource(const ResettableCancellationSource&) = delete;
    ResettableCancellationSource& operator=(const ResettableCancellationSource&) = delete;
    // Leaves the tokens handed out as they are (not cancelled).
    ~ResettableCancellationSource();

    CancellationToken Token() const noexcept;
    bool IsCancellationRequested() const noexcept;

    void Cancel();
    void Reset();

    // Replaces the link, if any.
    void LinkTo(std::stop_token token);
    bool IsLinkedTo(const std::stop_token& token) const noexcept { return _link.has_value() && _linked == token; }

private:
    struct Link {
        ResettableCancellationSource* self;
        void operator()() const noexcept { self->Cancel(); }
    };

    detail::CancellationState* _state;
    std::stop_token _linked;
    std::optional<std::stop_callback<Link>> _link;
};

// A std::stop_token that follows a CancellationToken, for the calls that take only the standard
// kind (the HTTP client). For a resettable source's token it costs a std::stop_source, a heap
// allocation: make one only where such a call is made. Lives as long as the call it serves.
class StdStopToken {
public:
    explicit StdStopToken(const CancellationToken& token);
    StdStopToken(const StdStopToken&) = delete;
    StdStopToken& operator=(const StdStopToken&) = delete;

    const std::stop_token& Get() const noexcept { return _token; }

private:
    struct Forward {
        std::stop_source* source;
        void operator()() const noexcept { source->request_stop(); }
    };

    std::stop_source _source{std::nostopstate};
    std::stop_token _token;
    std::optional<CancellationCallback<Forward>> _forward;
};

}  // namespace orvia
