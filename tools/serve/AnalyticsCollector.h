#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace orvia {

// The analytics collector of the content server: takes the batches the game's desktop analytics
// services post, checks them, and appends each event as one JSON line (with the sending client's
// id in front) to a file. A batch is
//
//   {"client":"<id>","events":[{"seq":1,"service":"main","kind":"event",...}, ...]}
//
// with sequence numbers that grow within the batch. Events the client has sent before (a batch
// repeated because its answer was lost) are recognised by their sequence number and not written
// again; the last number of every client is read back from the file at start. Any thread.
class AnalyticsCollector {
public:
    static constexpr std::size_t MaxBatchBytes = 1024 * 1024;
    static constexpr std::size_t MaxEventsPerBatch = 1000;

    struct Outcome {
        // 200 when taken, 400 for a malformed batch, 413 for one too large, 500 when the file
        // could not be written.
        int status = 200;
        std::size_t accepted = 0;
        std::size_t duplicates = 0;
        std::string error;
    };

    explicit AnalyticsCollector(std::filesystem::path file);
    ~AnalyticsCollector();
    AnalyticsCollector(const AnalyticsCollector&) = delete;
    AnalyticsCollector& operator=(const AnalyticsCollector&) = delete;

    Outcome Accept(std::string_view body);

    const std::filesystem::path& File() const { return _file; }
    std::size_t AcceptedCount() const;

private:
    void ReadBack();

    const std::filesystem::path _file;
    mutable std::mutex _mutex;
    std::map<std::string, std::uint64_t, std::less<>> _lastSequence;
    std::size_t _accepted = 0;
    std::FILE* _out = nullptr;
};

}  // namespace orvia
