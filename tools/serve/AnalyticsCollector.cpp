/*
 * Takes batches of analytics events as JSON and appends each new event to a file as one JSON line,
 * skipping those it already has. Duplicates are found by the highest sequence number stored for
 * each client, which the constructor rebuilds from the file before opening it to append. Accept
 * checks the whole batch before it takes the lock, then holds the mutex through the duplicate
 * check, the write and the counters, so batches from several threads do not mix.
 */
#include "serve/AnalyticsCollector.h"

#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <system_error>
#include <vector>

namespace orvia {

namespace {

constexpr const char* LogTag = "[Collector]";

// Accepts 1 to 64 characters. The cast matters because isalnum is undefined for negative char
// values, which bytes above 127 can be.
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

// The limit counts bytes, not characters. The type test must come first, since get_ref throws on a
// value that is not a string.
bool IsShortText(const nlohmann::json& value) { return value.is_string() && value.get_ref<const std::string&>().size() <= 256; }

}  // namespace

AnalyticsCollector::AnalyticsCollector(std::filesystem::path file) : _file(std::move(file)) {
    // A failure to create the folder is not reported here; it shows up when the open below fails.
    std::error_code error;
    if (_file.has_parent_path()) {
        std::filesystem::create_directories(_file.parent_path(), error);
    }
    ReadBack();
    _out = std::fopen(_file.string().c_str(), "ab");
    if (!_out) {
        // Construction still succeeds without the file. Accept then answers 500 to any valid batch
        // that holds a new event.
        Log::Error("{} Can't open {} to append to", LogTag, _file.string());
    }
}

AnalyticsCollector::~AnalyticsCollector() {
    if (_out) {
        std::fclose(_out);
    }
}

// Runs from the constructor alone, so it takes no lock. A missing file just gives no lines.
void AnalyticsCollector::ReadBack() {
    std::ifstream in(_file, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a broken line parses to a discarded value, which is not an object
        // and is skipped.
        const auto event = nlohmann::json::parse(line, nullptr, false);
        if (!event.is_object() || !event.contains("client") || !event["client"].is_string() || !event.contains("seq") ||
            !event["seq"].is_number_unsigned()) {
            continue;
        }
        std::uint64_t& last = _lastSequence[event["client"].get<std::string>()];
        // Taking the maximum makes the result independent of the order of the lines.
        last = std::max(last, event["seq"].get<std::uint64_t>());
        ++_accepted;
    }
}

AnalyticsCollector::Outcome AnalyticsCollector::Accept(std::string_view body) {
    Outcome outcome;
    const auto fail = [&outcome](int status, std::string error) {
        outcome.status = status;
        outcome.error = std::move(error);
        return outcome;
    };
    if (body.size() > MaxBatchBytes) {
        return fail(413, "a batch is at most " + std::to_string(MaxBatchBytes) + " bytes");
    }
    const auto batch = nlohmann::json::parse(body, nullptr, false);
    if (!batch.is_object()) {
        return fail(400, "the body is not a JSON object");
    }
    const auto client = batch.find("client");
    if (client == batch.end() || !client->is_string() || !IsClientId(client->get<std::string>())) {
        return fail(400, "\"client\" is missing or not an id of letters, digits and dashes");
    }
    const auto events = batch.find("events");
    if (events == batch.end() || !events->is_array()) {
        return fail(400, "\"events\" is missing or not a list");
    }
    if (events->size() > MaxEventsPerBatch) {
        return fail(413, "a batch holds at most " + std::to_string(MaxEventsPerBatch) + " events");
    }
    // Starting at 0 works because sequence 0 is refused. Numbers must rise strictly within a
    // batch, but gaps are fine: 3, 4, 9 passes and 3, 3 does not.
    std::uint64_t previous = 0;
    for (std::size_t i = 0; i < events->size(); ++i) {
        const nlohmann::json& event = (*events)[i];
        const std::string where = "event " + std::to_string(i);
        if (!event.is_object()) {
            return fail(400, where + " is not an object");
        }
        const auto seq = event.find("seq");
        if (seq == event.end() || !seq->is_number_unsigned() || seq->get<std::uint64_t>() == 0) {
            return fail(400, where + ": \"seq\" is missing or not a positive whole number");
        }
        if (seq->get<std::uint64_t>() <= previous) {
            return fail(400, where + ": \"seq\" does not grow");
        }
        previous = seq->get<std::uint64_t>();
        for (const char* key : {"service", "kind"}) {
            if (!event.contains(key) || !IsShortText(event[key])) {
                return fail(400, where + ": \"" + key + "\" is missing or not a short text");
            }
        }
        if (event.contains("name") && !IsShortText(event["name"])) {
            return fail(400, where + ": \"name\" is not a short text");
        }
        if (event.contains("params") && !event["params"].is_object()) {
            return fail(400, where + ": \"params\" is not an object");
        }
    }

    const std::string id = client->get<std::string>();
    std::lock_guard lock(_mutex);
    // A new client gets an entry of 0 here, below every valid sequence, so its first event is
    // accepted.
    std::uint64_t& last = _lastSequence[id];
    std::string lines;
    std::uint64_t newLast = last;
    for (const nlohmann::json& event : *events) {
        const std::uint64_t sequence = event["seq"].get<std::uint64_t>();
        // With 5 as the last stored number, a batch of 4, 5, 6, 8 counts two duplicates, writes 6
        // and 8, and moves the mark to 8.
        if (sequence <= newLast) {
            ++outcome.duplicates;
            continue;
        }
        nlohmann::ordered_json line;
        line["client"] = id;
        for (const auto& [key, value] : event.items()) {
            // An event's own "client" is dropped so that it cannot overwrite the checked id of the
            // batch, which ReadBack relies on.
            if (key != "client") {
                line[key] = value;
            }
        }
        // Indent -1 keeps the event on one line, as ReadBack needs, and the replace handler stops
        // dump from throwing on invalid UTF-8.
        lines += line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        lines += '\n';
        newLast = sequence;
        ++outcome.accepted;
    }
    if (!lines.empty()) {
        // The flush hands the data to the system before success is reported. A batch of duplicates
        // alone skips this block and succeeds even without an open file.
        if (!_out || std::fwrite(lines.data(), 1, lines.size(), _out) != lines.size() || std::fflush(_out) != 0) {
            outcome.accepted = 0;
            return fail(500, "the collector could not write its file");
        }
    }
    // Moved forward only after the write succeeded, so a client that got a 500 can send the same
    // events again without their being taken for duplicates.
    last = newLast;
    _accepted += outcome.accepted;
    return outcome;
}

// Includes the events ReadBack counted from earlier runs, not just those accepted since the start.
std::size_t AnalyticsCollector::AcceptedCount() const {
    std::lock_guard lock(_mutex);
    return _accepted;
}

}  // namespace orvia
