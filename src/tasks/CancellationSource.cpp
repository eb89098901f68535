/*
 * Adds linked tokens and a timed deadline to a standard stop source. Links and the timer each hold
 * their own copy of the stop source, which shares its state, so they work without pointing back at
 * this object and it can be moved freely. Dispose takes both away and is also what the destructor
 * and move assignment rely on.
 */
#include "tasks/CancellationSource.h"

#include "engine/core/BlockPool.h"

#include <new>
#include <utility>

namespace orvia {

CancellationSource::CancellationSource(std::chrono::nanoseconds delay) { CancelAfter(delay); }

// The deadline id is swapped for 0 so that the moved-from object's destructor does not cancel the
// timer that now belongs here.
CancellationSource::CancellationSource(CancellationSource&& other) noexcept
    : _source(std::move(other._source)),
      _firstLink(std::move(other._firstLink)),
      _links(std::move(other._links)),
      _deadline(std::exchange(other._deadline, 0)) {}

CancellationSource& CancellationSource::operator=(CancellationSource&& other) noexcept {
    if (this != &other) {
        // Removes this object's own timer and links first; once the id is overwritten, the old
        // timer could no longer be cancelled.
        Dispose();
        _source = std::move(other._source);
        _firstLink = std::move(other._firstLink);
        _links = std::move(other._links);
        _deadline = std::exchange(other._deadline, 0);
    }
    return *this;
}

CancellationSource::~CancellationSource() { Dispose(); }

CancellationSource CancellationSource::CreateLinked(std::initializer_list<std::stop_token> tokens) {
    CancellationSource linked;
    for (const auto& token : tokens) {
        linked.LinkTo(token);
    }
    return linked;
}

CancellationSource CancellationSource::CreateLinked(const std::vector<std::stop_token>& tokens) {
    CancellationSource linked;
    for (const auto& token : tokens) {
        linked.LinkTo(token);
    }
    return linked;
}

void CancellationSource::LinkTo(const std::stop_token& token) {
    if (!token.stop_possible()) {
        return;
    }
    // The link holds its own reference to the source's state, so it stays valid when this
    // object is moved.
    void* block = BlockPool::Allocate(sizeof(StopLink));
    LinkPtr link;
    try {
        // If the token is already stopped, the constructor runs the link at once and this source
        // is cancelled before LinkTo returns.
        link.reset(new (block) StopLink(token, Link{_source}));
    } catch (...) {
        BlockPool::Deallocate(block, sizeof(StopLink));
        throw;
    }
    if (!_firstLink) {
        _firstLink = std::move(link);
    } else {
        _links.push_back(std::move(link));
    }
}

void CancellationSource::LinkDeleter::operator()(StopLink* link) const noexcept {
    // The destructor waits for a callback running on another thread, so the block goes back to the
    // pool only after its last use.
    link->~StopLink();
    BlockPool::Deallocate(link, sizeof(StopLink));
}

void CancellationSource::CancelAfter(std::chrono::nanoseconds delay) {
    // The earlier timer goes first, or it could still fire: after 5 s and then 1 s, only the 1 s
    // timer remains.
    CancelDeadline();
    if (delay.count() <= 0) {
        Cancel();
        return;
    }
    _deadline = TimerQueue::After(delay, [source = _source]() mutable { source.request_stop(); });
}

void CancellationSource::CancelDeadline() {
    // An id of 0 means that no timer is set.
    if (_deadline != 0) {
        TimerQueue::Cancel(std::exchange(_deadline, 0));
    }
}

void CancellationSource::Dispose() {
    CancelDeadline();
    _firstLink.reset();
    _links.clear();
}

}  // namespace orvia
