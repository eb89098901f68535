#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace orvia {

// The analytics events still to be sent to the collector, kept on disk so that neither a killed
// game nor a start without network loses them. Every record is one JSON line appended to
// "queue.jsonl" in its folder before Push returns (a single write, so a kill leaves at most a
// torn last line, which the next start skips); "acked" holds the sequence number up to which the
// collector has taken the records, written atomically; "client" holds the id the collector knows
// this installation by. Records carry a sequence number that grows across runs, which lets the
// collector drop a batch it has seen before (the ack may be lost when the game dies right after
// sending).
//
// The pending records also live in memory. When they take more than the size cap, the oldest are
// dropped (and acknowledged, so they stay dropped), with a warning in the log. The file is
// rewritten with only the pending records once the acknowledged part is most of it.
//
// Owned by the collector client; any thread (one lock).
class AnalyticsQueue {
public:
    static constexpr std::size_t DefaultMaxBytes = 4 * 1024 * 1024;
    static constexpr const char* QueueFileName = "queue.jsonl";
    static constexpr const char* AckFileName = "acked";
    static constexpr const char* ClientFileName = "client";

    struct Batch {
        // The records as JSON text, oldest first.
        std::vector<std::string> records;
        std::uint64_t lastSequence = 0;
        std::size_t bytes = 0;
        bool IsEmpty() const { return records.empty(); }
    };

    // Reads what an earlier run left in `folder` (created when missing).
    explicit AnalyticsQueue(std::filesystem::path folder, std::size_t maxBytes = DefaultMaxBytes);
    ~AnalyticsQueue();
    AnalyticsQueue(const AnalyticsQueue&) = delete;
    AnalyticsQueue& operator=(const AnalyticsQueue&) = delete;

    // Gives the record (a JSON object) the next sequence number under "seq" and writes it to
    // disk; returns the number.
    std::uint64_t Push(const nlohmann::ordered_json& record);
    // The oldest pending records, at most `maxCount` of them and about `maxBytes` (one record
    // always, however large).
    Batch Peek(std::size_t maxCount, std::size_t maxBytes) const;
    // The collector has everything up to `sequence`: those records leave the queue for good.
    void Acknowledge(std::uint64_t sequence);

    std::size_t PendingCount() const;
    std::size_t PendingBytes() const;
    std::uint64_t DroppedCount() const;
    const std::string& ClientId() const { return _clientId; }
    const std::filesystem::path& Folder() const { return _folder; }

private:
    struct Entry {
        std::uint64_t sequence;
        std::string text;
    };

    void Load();
    void OpenForAppend();
    void WriteAck(std::uint64_t sequence);
    void CompactLocked();
    void DropOverCapLocked();

    const std::filesystem::path _folder;
    const std::size_t _maxBytes;
    mutable std::mutex _mutex;
    std::deque<Entry> _pending;
    std::size_t _pendingBytes = 0;
    std::uint64_t _nextSequence = 1;
    std::uint64_t _acked = 0;
    std::uint64_t _dropped = 0;
    // Bytes of the queue file that belong to acknowledged records.
    std::uint64_t _fileBytes = 0;
    int _fd = -1;
    bool _writeFailureLogged = false;
    std::string _clientId;
};

}  // namespace orvia
