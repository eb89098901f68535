#pragma once

#include "tasks/TimerQueue.h"

#include <chrono>
#include <initializer_list>
#include <memory>
#include <stop_token>
#include <vector>

namespace orvia {

// A std::stop_source with the two things the standard one lacks: links (it is cancelled as soon
// as any of some other tokens is) and a deadline (it cancels itself after a delay measured on
// the injected clock, so a FakeClock drives it in tests). Its owner keeps it for as long as the
// links and the deadline should hold; Dispose (or destruction) removes both without cancelling.
// The token stays valid after that. A deadline fires on a pool thread, so the source's stop
// callbacks run there. Move-only; Cancel, the token and the queries from any thread.
class CancellationSource {
public:
    CancellationSource() = default;
    // A source that cancels itself after `delay`.
    explicit CancellationSource(std::chrono::nanoseconds delay);
    CancellationSource(CancellationSource&& other) noexcept;
    CancellationSource& operator=(CancellationSource&& other) noexcept;
    CancellationSource(const CancellationSource&) = delete;
    CancellationSource& operator=(const CancellationSource&) = delete;
    ~CancellationSource();

    // A source cancelled when any of `tokens` is (at once if one already is).
    static CancellationSource CreateLinked(std::initializer_list<std::stop_token> tokens);
    static CancellationSource CreateLinked(const std::vector<std::stop_token>& tokens);

    std::stop_token Token() const { return _source.get_token(); }
    std::stop_source& Source() { return _source; }
    bool IsCancellationRequested() const { return _source.stop_requested(); }

    void Cancel() { _source.request_stop(); }
    // Cancels after `delay` from now, replacing an earlier deadline; zero or less cancels now.
    void CancelAfter(std::chrono::nanoseconds delay);
    // Drops the links and the deadline; the source is not cancelled by either any more.
    void Dispose();

private:
    struct Link {
        mutable std::stop_source source;
        void operator()() const noexcept { source.request_stop(); }
    };
    using StopLink = std::stop_callback<Link>;
    // A link lives in a pooled block: sources are made and dropped with every rebound element.
    struct LinkDeleter {
        void operator()(StopLink* link) const noexcept;
    };
    using LinkPtr = std::unique_ptr<StopLink, LinkDeleter>;
    // Nearly every source has one link (the application's token); it is kept inline.

    void LinkTo(const std::stop_token& token);
    void CancelDeadline();

    std::stop_source _source;
    LinkPtr _firstLink;
    std::vector<LinkPtr> _links;
    TimerQueue::TimerId _deadline = 0;
};

}  // namespace orvia
