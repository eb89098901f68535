#pragma once

#include "analytics/AnalyticsParams.h"
#include "analytics/IAnalytics.h"
#include "analytics/IAnalyticsSession.h"
#include "engine/core/Clock.h"
#include "tasks/Task.h"
#include "tasks/TaskCompletionSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvia {

// The desktop analytics service: every event the hub hands over is appended, with its
// parameters and the time it was sent (from the injected clock), as one JSON object on its own
// line of a file in the data folder ("analytics.jsonl"), where a developer or a test can read it.
// Session pauses and resumes are lines of their own.
//
//   {"time":"2024-05-01T12:00:00.250Z","event":"levelstarted","params":{"level":3,"levelId":"cats"}}
//   {"time":"2024-05-01T12:03:10.000Z","session":"paused"}
//
// The calls only copy the event into a queue; one writer thread of this provider formats the
// lines and appends them in the order they were sent, each with a single write, and flushes the
// file whenever the queue runs dry. Text is escaped as JSON (bytes that are not UTF-8 become
// U+FFFD), and credentials in addresses and secret-looking query values are masked before a line
// is written (RedactSecrets). Nothing of an event goes to the game's log. A file that cannot be
// opened or written is logged once (by path and error) and its lines are dropped until a later
// line succeeds.
//
// Past MaxFileBytes the file is moved aside to "analytics.jsonl.1" (replacing the one before) and
// a fresh one begins, so the journal never takes more than twice that.
//
// Only one provider may write a file at a time. Destroying the provider writes what is still
// queued, then stops the writer. Sending is for the main thread (the hub's rule); FlushAsync and
// the counters may be used from any thread.
class JsonLinesAnalyticsProvider final : public AnalyticsCore::IAnalytics, public AnalyticsCore::IAnalyticsSession {
public:
    static constexpr std::string_view FileName = "analytics.jsonl";
    static constexpr std::uint64_t MaxFileBytes = 4 * 1024 * 1024;

    // The folder is created with the first line.
    explicit JsonLinesAnalyticsProvider(std::filesystem::path path, std::uint64_t maxFileBytes = MaxFileBytes);
    ~JsonLinesAnalyticsProvider() override;
    JsonLinesAnalyticsProvider(const JsonLinesAnalyticsProvider&) = delete;
    JsonLinesAnalyticsProvider& operator=(const JsonLinesAnalyticsProvider&) = delete;

    const std::filesystem::path& Path() const { return _path; }

    // There are no user properties to pass yet.
    void SetUserData() override;
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override;
    // As the event "tutorial" with "step", like the outside services receive it.
    void SendTutorialStep(std::int32_t step) override;
    // Nothing is held back: every line is on its way at once.
    void SendBufferedEvents() override;

    void PauseSession() override;
    void ResumeSession() override;

    // Finishes once every line sent before the call has been written and flushed (or dropped,
    // when the file could not be written). A main-thread awaiter resumes on the main thread.
    Task<> FlushAsync();

    std::uint64_t WrittenLines() const { return _writtenLines.load(); }
    std::uint64_t DroppedLines() const { return _droppedLines.load(); }

    // `text` with the user part of addresses ("scheme://user:password@host") and the values of
    // query parameters named like keys, tokens, secrets, passwords, signatures or auth, and bearer
    // tokens, replaced by "***".
    static std::string RedactSecrets(std::string_view text);

private:
    struct Pending {
        enum class Kind { Event, Session, Flush };
        Kind kind = Kind::Event;
        IClock::WallTime time;
        // The event's name, or the session's new state.
        std::string name;
        AnalyticsCore::AnalyticsParams params;
        std::optional<TaskCompletionSource<>> flushed;
    };

    void Enqueue(Pending pending);
    void WriterLoop();
    // Writes one batch and flushes the file; lines that cannot be written are counted as dropped.
    void WriteBatch(std::vector<Pending>& batch);
    bool OpenFile();
    void CloseFile();
    // Moves the full file aside; the next line opens a fresh one.
    void Rotate();
    static std::string FormatLine(const Pending& pending);

    const std::filesystem::path _path;
    const std::uint64_t _maxFileBytes;
    // Written by the writer thread only.
    std::uint64_t _fileBytes = 0;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::vector<Pending> _queue;
    bool _stopping = false;
    // Written by the writer thread only.
    std::FILE* _file = nullptr;
    bool _failureLogged = false;
    std::atomic<std::uint64_t> _writtenLines{0};
    std::atomic<std::uint64_t> _droppedLines{0};
    // Last, so that it starts after everything above exists and is joined before it goes.
    std::thread _writer;
};

}  // namespace orvia
