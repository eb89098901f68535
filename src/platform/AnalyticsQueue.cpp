/*
 * Keeps events across runs until they are acknowledged, using a file of JSON lines, a second file
 * with the last acknowledged sequence number and a third with a client id. Load rebuilds the
 * in-memory list from them; after that Push appends to file and list, Peek copies from the front,
 * and Acknowledge removes from the front and stores the new position. Acknowledged lines stay in
 * the file until CompactLocked rewrites it. Sequence numbers rise along the list. Load,
 * OpenForAppend, WriteAck and the functions ending in Locked don't lock, so their caller must hold
 * the mutex.
 */
#include "platform/AnalyticsQueue.h"

#include "engine/core/Log.h"
#include "engine/io/FileUtil.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace orvia {

namespace {

constexpr const char* LogTag = "[Analytics queue]";

// Two 32-bit draws fill the 64-bit seed. The result is 32 hexadecimal digits, a form that
// IsClientId accepts on the next run.
std::string NewClientId() {
    std::random_device device;
    std::mt19937_64 random(device() ^ (static_cast<std::uint64_t>(device()) << 32));
    static constexpr char Digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 32; ++i) {
        id.push_back(Digits[random() % 16]);
    }
    return id;
}

// Even a trailing newline makes the text fail, and Load then replaces the stored id with a new
// one.
bool IsClientId(const std::string& text) {
    if (text.empty() || text.size() > 64) {
        return false;
    }
    for (const char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') {
            return false;
        }
    }
    return true;
}

// Writes all of `text`, retrying short writes; false on an error.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

AnalyticsQueue::AnalyticsQueue(std::filesystem::path folder, std::size_t maxBytes)
    : _folder(std::move(folder)), _maxBytes(maxBytes) {
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    if (error) {
        Log::Error("{} Can't make {}: {}", LogTag, _folder.string(), error.message());
    }
    std::lock_guard lock(_mutex);
    Load();
    OpenForAppend();
}

AnalyticsQueue::~AnalyticsQueue() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

void AnalyticsQueue::Load() {
    if (const auto client = FileUtil::ReadFile(_folder / ClientFileName); client && IsClientId(*client)) {
        _clientId = *client;
    } else {
        _clientId = NewClientId();
        if (!FileUtil::WriteFileAtomic(_folder / ClientFileName, _clientId)) {
            Log::Error("{} Can't store the client id in {}", LogTag, _folder.string());
        }
    }
    if (const auto acked = FileUtil::ReadFile(_folder / AckFileName)) {
        std::uint64_t value = 0;
        const auto [end, code] = std::from_chars(acked->data(), acked->data() + acked->size(), value);
        if (code == std::errc()) {
            _acked = value;
        } else {
            Log::Warning("{} {} holds no sequence number; sending everything queued again", LogTag,
                         (_folder / AckFileName).string());
        }
    }
    _nextSequence = _acked + 1;
    std::ifstream in(_folder / QueueFileName, std::ios::binary);
    std::string line;
    std::size_t torn = 0;
    while (std::getline(in, line)) {
        _fileBytes += line.size() + 1;
        if (line.empty()) {
            continue;
        }
        // With exceptions off, a broken line gives a discarded value, which is not an object and
        // so counts as torn.
        const auto record = nlohmann::json::parse(line, nullptr, false);
        const auto seq = record.is_object() ? record.find("seq") : record.end();
        if (!record.is_object() || seq == record.end() || !seq->is_number_unsigned()) {
            ++torn;
            continue;
        }
        const std::uint64_t sequence = seq->get<std::uint64_t>();
        if (sequence >= _nextSequence) {
            _nextSequence = sequence + 1;
        }
        if (sequence <= _acked) {
            continue;
        }
        _pendingBytes += line.size();
        _pending.push_back({sequence, std::move(line)});
    }
    if (torn > 0) {
        // A kill in the middle of a write leaves the last line short: what is lost is that one event.
        Log::Warning("{} Skipped {} unreadable line(s) of {}", LogTag, torn, (_folder / QueueFileName).string());
    }
    if (!_pending.empty()) {
        Log::Info("{} {} event(s) from an earlier run still to send", LogTag, _pending.size());
    }
    DropOverCapLocked();
}

void AnalyticsQueue::OpenForAppend() {
    const std::string path = (_folder / QueueFileName).string();
    // Read access is for the pread below; O_APPEND puts writes at the end whatever the file
    // position.
    _fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_fd < 0) {
        Log::Error("{} Can't open {}: {}; events are kept in memory only", LogTag, path, std::strerror(errno));
        return;
    }
    // A torn line left by a kill must not swallow the next record: the next write starts on a
    // fresh line.
    const off_t size = ::lseek(_fd, 0, SEEK_END);
    // Starts as a newline, so an empty file or a failed read adds nothing.
    char last = '\n';
    if (size > 0 && ::pread(_fd, &last, 1, size - 1) == 1 && last != '\n' && WriteAll(_fd, "\n")) {
        _fileBytes += 1;
    }
}

// The number is taken and the line written under one lock, so file, list and numbers share one
// order. The dump has no indent and escapes newlines inside strings, which keeps a record on one
// line, as Load needs. After a failed write the event is still pending in memory.
std::uint64_t AnalyticsQueue::Push(const nlohmann::ordered_json& record) {
    nlohmann::ordered_json line;
    std::lock_guard lock(_mutex);
    const std::uint64_t sequence = _nextSequence++;
    line["seq"] = sequence;
    for (const auto& [key, value] : record.items()) {
        // A `seq` in the caller's record must not replace the number given here.
        if (key != "seq") {
            line[key] = value;
        }
    }
    // Bytes that are not UTF-8 become U+FFFD instead of ending the event.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (_fd >= 0) {
        if (!WriteAll(_fd, text + "\n")) {
            if (!_writeFailureLogged) {
                Log::Error("{} Can't write to {}: {}; events are kept in memory only", LogTag,
                           (_folder / QueueFileName).string(), std::strerror(errno));
                _writeFailureLogged = true;
            }
        } else {
            _writeFailureLogged = false;
            _fileBytes += text.size() + 1;
        }
    }
    _pendingBytes += text.size();
    _pending.push_back({sequence, std::move(text)});
    DropOverCapLocked();
    return sequence;
}

AnalyticsQueue::Batch AnalyticsQueue::Peek(std::size_t maxCount, std::size_t maxBytes) const {
    std::lock_guard lock(_mutex);
    Batch batch;
    for (const Entry& entry : _pending) {
        // The first record is taken whatever its size, or one larger than maxBytes would block the
        // queue for good. With maxBytes 100 and records of 60 and 50 bytes, the second would make
        // 110 and is left for a later batch.
        if (batch.records.size() >= maxCount ||
            (!batch.records.empty() && batch.bytes + entry.text.size() > maxBytes)) {
            break;
        }
        batch.records.push_back(entry.text);
        batch.bytes += entry.text.size();
        batch.lastSequence = entry.sequence;
    }
    return batch;
}

void AnalyticsQueue::Acknowledge(std::uint64_t sequence) {
    std::lock_guard lock(_mutex);
    // Can happen when the cap dropped the batch while it was being sent; the stored position must
    // not move back.
    if (sequence <= _acked) {
        return;
    }
    while (!_pending.empty() && _pending.front().sequence <= sequence) {
        _pendingBytes -= _pending.front().text.size();
        _pending.pop_front();
    }
    // Stored before the rewrite, which may leave no lines to show the highest number. If 6 to 10
    // were removed first and the run ended with 5 still stored, the next run would hand out 6
    // again.
    WriteAck(sequence);
    CompactLocked();
}

void AnalyticsQueue::WriteAck(std::uint64_t sequence) {
    _acked = sequence;
    if (!FileUtil::WriteFileAtomic(_folder / AckFileName, std::to_string(sequence))) {
        Log::Error("{} Can't store the acknowledged position in {}", LogTag, _folder.string());
    }
}

void AnalyticsQueue::CompactLocked() {
    // Rewrite once the acknowledged records are most of the file and it is worth the write.
    constexpr std::uint64_t MinFileBytes = 256 * 1024;
    // The sum is the size of the rewritten file, with one newline a record. A 300,000-byte file
    // with 100,000 live bytes is rewritten; with 160,000 it is left alone, as twice that exceeds
    // the file.
    if (_fileBytes < MinFileBytes || _fileBytes < 2 * static_cast<std::uint64_t>(_pendingBytes + _pending.size())) {
        return;
    }
    std::string text;
    text.reserve(_pendingBytes + _pending.size());
    for (const Entry& entry : _pending) {
        text += entry.text;
        text += '\n';
    }
    if (!FileUtil::WriteFileAtomic(_folder / QueueFileName, text)) {
        Log::Error("{} Can't rewrite {}", LogTag, (_folder / QueueFileName).string());
        return;
    }
    // A file replaced under its name leaves open descriptors on the old one, so later appends need
    // a newly opened descriptor.
    if (_fd >= 0) {
        ::close(_fd);
    }
    _fileBytes = text.size();
    OpenForAppend();
}

void AnalyticsQueue::DropOverCapLocked() {
    if (_pendingBytes <= _maxBytes) {
        return;
    }
    std::size_t dropped = 0;
    std::uint64_t last = _acked;
    // Down to nine tenths of the cap, so that a long offline spell does not rewrite the ack with
    // every event.
    const std::size_t target = _maxBytes / 10 * 9;
    // The newest record stays even if it alone is over the cap. With a cap of 1000 and eleven
    // records of 100 bytes, two go, leaving 900.
    while (_pendingBytes > target && _pending.size() > 1) {
        _pendingBytes -= _pending.front().text.size();
        last = _pending.front().sequence;
        _pending.pop_front();
        ++dropped;
    }
    if (dropped == 0) {
        return;
    }
    _dropped += dropped;
    // Logged at the first drop and then every thousand, so a long offline spell does not fill the log.
    if (_dropped == dropped || _dropped / 1000 != (_dropped - dropped) / 1000) {
        Log::Warning("{} Over its cap of {} bytes: dropped the oldest {} event(s) ({} so far)", LogTag, _maxBytes,
                     dropped, _dropped);
    }
    // Dropped records are marked as acknowledged, or the next Load would bring back those still in
    // the file.
    WriteAck(last);
    CompactLocked();
}

std::size_t AnalyticsQueue::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _pending.size();
}

std::size_t AnalyticsQueue::PendingBytes() const {
    std::lock_guard lock(_mutex);
    return _pendingBytes;
}

std::uint64_t AnalyticsQueue::DroppedCount() const {
    std::lock_guard lock(_mutex);
    return _dropped;
}

}  // namespace orvia
