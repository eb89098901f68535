#include "analytics/JsonLinesAnalyticsProvider.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <regex>
#include <system_error>
#include <utility>
#include <variant>

namespace orvia {

using AnalyticsCore::AnalyticsParams;
using AnalyticsCore::AnalyticsValue;

namespace {

// "2024-05-01T12:00:00.250Z": UTC with milliseconds, so lines from one session sort by text.
std::string FormatTime(IClock::WallTime time) {
    using namespace std::chrono;
    // Rounds down, so 250.9 ms becomes 250, and a time before the epoch still gives a time of day
    // that is not negative.
    const auto millis = floor<milliseconds>(time);
    const auto day = floor<days>(millis);
    const year_month_day date{day};
    // What is left after removing the whole days is the time since midnight: 43,200,250 ms gives
    // 12:00:00.250.
    const hh_mm_ss clock{millis - day};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       clock.hours().count(), clock.minutes().count(), clock.seconds().count(),
                       clock.subseconds().count());
}

// Numbers and bools keep their JSON type, and only text passes through the redaction. A missing
// value is written as null, so its key still shows on the line.
nlohmann::ordered_json ToJson(const AnalyticsValue& value) {
    struct Converter {
        nlohmann::ordered_json operator()(std::monostate) const { return nullptr; }
        nlohmann::ordered_json operator()(const std::string& text) const {
            return JsonLinesAnalyticsProvider::RedactSecrets(text);
        }
        nlohmann::ordered_json operator()(std::int32_t number) const { return number; }
        nlohmann::ordered_json operator()(std::int64_t number) const { return number; }
        // nlohmann writes NaN and the infinities as null, which keeps the line valid JSON.
        nlohmann::ordered_json operator()(double number) const { return number; }
        nlohmann::ordered_json operator()(bool flag) const { return flag; }
    };
    return std::visit(Converter{}, value);
}

}  // namespace

JsonLinesAnalyticsProvider::JsonLinesAnalyticsProvider(std::filesystem::path path, std::uint64_t maxFileBytes)
    : _path(std::move(path)), _maxFileBytes(maxFileBytes), _writer([this] { WriterLoop(); }) {}

JsonLinesAnalyticsProvider::~JsonLinesAnalyticsProvider() {
    {
        // The flag is set under the mutex so that the writer can't test it, miss the notification
        // and then sleep for good, which would hang the join below. The join also waits until the
        // queued entries have been handled.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    if (_writer.joinable()) {
        _writer.join();
    }
}

void JsonLinesAnalyticsProvider::SetUserData() {}

void JsonLinesAnalyticsProvider::SendCustomEvent(std::string_view eventName, const AnalyticsParams& param) {
    Pending pending;
    pending.kind = Pending::Kind::Event;
    // Taken at the call rather than at the write, so a slow disk doesn't shift the recorded time.
    pending.time = Time::Clock().WallNow();
    pending.name = eventName;
    // A full copy, because the caller refills the same set for its next event while this one may
    // still be queued.
    pending.params = param;
    Enqueue(std::move(pending));
}

void JsonLinesAnalyticsProvider::SendTutorialStep(std::int32_t step) {
    Pending pending;
    pending.kind = Pending::Kind::Event;
    pending.time = Time::Clock().WallNow();
    // A step is written as an ordinary event: step 3 gives the event "tutorial" with params
    // {"step":3}.
    pending.name = "tutorial";
    pending.params.Add("step", step);
    Enqueue(std::move(pending));
}

// Needs no work: Enqueue wakes the writer for each entry.
void JsonLinesAnalyticsProvider::SendBufferedEvents() {}

void JsonLinesAnalyticsProvider::PauseSession() {
    Pending pending;
    pending.kind = Pending::Kind::Session;
    pending.time = Time::Clock().WallNow();
    pending.name = "paused";
    Enqueue(std::move(pending));
}

void JsonLinesAnalyticsProvider::ResumeSession() {
    Pending pending;
    pending.kind = Pending::Kind::Session;
    pending.time = Time::Clock().WallNow();
    pending.name = "resumed";
    Enqueue(std::move(pending));
}

// Queues a marker that carries the completion source. The task completes on the writer thread once
// the marker's batch has been handled, even if writing failed, so completion is no proof that the
// lines reached the file.
Task<> JsonLinesAnalyticsProvider::FlushAsync() {
    TaskCompletionSource<> source;
    Pending pending;
    pending.kind = Pending::Kind::Flush;
    pending.flushed = source;
    Enqueue(std::move(pending));
    return source.Task();
}

void JsonLinesAnalyticsProvider::Enqueue(Pending pending) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(pending));
    }
    // Notified after the lock is released, so the woken writer doesn't run straight into a held
    // mutex.
    _wake.notify_one();
}

void JsonLinesAnalyticsProvider::WriterLoop() {
    std::vector<Pending> batch;
    for (;;) {
        {
            std::unique_lock lock(_mutex);
            // The condition covers spurious wake-ups and entries queued before the wait began.
            // When stopping with entries left, the loop writes them first and ends on a later pass
            // with an empty queue.
            _wake.wait(lock, [this] { return _stopping || !_queue.empty(); });
            if (_queue.empty()) {
                break;  // stopping, and everything sent has been written
            }
            // Takes the whole queue in one step and leaves the empty batch in its place, so
            // callers are never blocked by formatting or disk work. Both vectors keep their
            // storage for reuse.
            batch.swap(_queue);
        }
        WriteBatch(batch);
        batch.clear();
    }
    CloseFile();
}

void JsonLinesAnalyticsProvider::WriteBatch(std::vector<Pending>& batch) {
    std::vector<TaskCompletionSource<>> flushes;
    for (Pending& pending : batch) {
        if (pending.kind == Pending::Kind::Flush) {
            flushes.push_back(std::move(*pending.flushed));
            continue;
        }
        std::string line = FormatLine(pending);
        line += '\n';
        if (_file && _fileBytes + line.size() > _maxFileBytes) {
            Rotate();
        }
        if (!_file && !OpenFile()) {
            _droppedLines.fetch_add(1);
            continue;
        }
        // One write per line: with the file opened for appending, a line lands whole or the
        // failure is seen here.
        if (std::fwrite(line.data(), 1, line.size(), _file) != line.size()) {
            const int error = errno;
            if (!_failureLogged) {
                Log::Error("[Analytics] Can't write {}: {}", _path.string(), std::strerror(error));
                _failureLogged = true;
            }
            CloseFile();
            _droppedLines.fetch_add(1);
            continue;
        }
        _writtenLines.fetch_add(1);
        _fileBytes += line.size();
        _failureLogged = false;
    }
    if (_file && std::fflush(_file) != 0) {
        const int error = errno;
        if (!_failureLogged) {
            Log::Error("[Analytics] Can't write {}: {}", _path.string(), std::strerror(error));
            _failureLogged = true;
        }
        CloseFile();
    }
    for (const TaskCompletionSource<>& flushed : flushes) {
        flushed.TrySetResult();
    }
}

bool JsonLinesAnalyticsProvider::OpenFile() {
    std::error_code folderError;
    if (_path.has_parent_path()) {
        std::filesystem::create_directories(_path.parent_path(), folderError);
    }
    _file = std::fopen(_path.c_str(), "a+b");
    if (!_file) {
        const int error = errno;
        if (!_failureLogged) {
            Log::Error("[Analytics] Can't open {}: {}", _path.string(), std::strerror(error));
            _failureLogged = true;
        }
        return false;
    }
    // A line cut short by an earlier crash or full disk must not swallow the next one: start on a
    // fresh line.
    if (std::fseek(_file, -1, SEEK_END) == 0) {
        const int last = std::fgetc(_file);
        std::fseek(_file, 0, SEEK_END);
        if (last != '\n' && last != EOF) {
            std::fputc('\n', _file);
        }
    }
    const long size = std::ftell(_file);
    _fileBytes = size > 0 ? static_cast<std::uint64_t>(size) : 0;
    return true;
}

void JsonLinesAnalyticsProvider::Rotate() {
    CloseFile();
    std::filesystem::path older = _path;
    older += ".1";
    std::error_code error;
    std::filesystem::rename(_path, older, error);
    if (error) {
        Log::Error("[Analytics] Can't move {} aside: {}", _path.string(), error.message());
    }
    _fileBytes = 0;
}

void JsonLinesAnalyticsProvider::CloseFile() {
    if (_file) {
        std::fclose(_file);
        _file = nullptr;
    }
}

// The ordered JSON type keeps insertion order, so each line begins with the time.
std::string JsonLinesAnalyticsProvider::FormatLine(const Pending& pending) {
    nlohmann::ordered_json line;
    line["time"] = FormatTime(pending.time);
    if (pending.kind == Pending::Kind::Session) {
        line["session"] = pending.name;
    } else {
        line["event"] = pending.name;
        // Created as an object so that an event without parameters gets {} instead of null.
        nlohmann::ordered_json params = nlohmann::ordered_json::object();
        for (const auto& [key, value] : pending.params) {
            params[key] = ToJson(value);
        }
        line["params"] = std::move(params);
    }
    // The indent of -1 keeps the object on one line, and line breaks inside strings are escaped.
    // Invalid UTF-8 is replaced rather than throwing on the writer thread.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string JsonLinesAnalyticsProvider::RedactSecrets(std::string_view text) {
    // Cheap test first: most values (level names, counts) hold nothing that could be a secret.
    const bool mayHoldSecret = text.find("://") != std::string_view::npos ||
                               text.find('=') != std::string_view::npos ||
                               text.find("earer") != std::string_view::npos;
    if (!mayHoldSecret) {
        return std::string(text);
    }
    // Matches the user part between a scheme and the @ sign; name:pass@ becomes ***@ and the host
    // stays readable. The patterns are static, so each is compiled once, on the first text that
    // gets past the test above.
    static const std::regex userInfo(R"(([A-Za-z][A-Za-z0-9+.\-]*://)[^\s/?#@]+@)");
    // Looks for secret-like names before an equals sign and replaces the value up to the next
    // separator: ?token=abc&level=3 becomes ?token=***&level=3.
    static const std::regex secretQuery(
        R"(((?:^|[?&;\s])(?:[^\s=&#?;]*(?:key|token|secret|password|passwd|auth)[^\s=&#?;]*|pwd|sig|signature)=)[^\s&#;"']*)",
        std::regex::icase);
    static const std::regex bearer(R"((bearer\s+)[A-Za-z0-9._~+/\-]+=*)", std::regex::icase);
    // The three passes run in turn on the same text, so a value with several kinds of secret has
    // each replaced. $1 puts the matched prefix back, which keeps it visible what was removed.
    std::string result(text);
    result = std::regex_replace(result, userInfo, "$1***@");
    result = std::regex_replace(result, secretQuery, "$1***");
    result = std::regex_replace(result, bearer, "$1***");
    return result;
}

}  // namespace orvia
