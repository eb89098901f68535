#include "support/LogCapture.h"

#include "engine/Log.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>

namespace orvia {

class LogCapture::Sink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Entry> Snapshot() {
        std::lock_guard lock(mutex_);
        return _entries;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        _entries.clear();
    }

protected:
    // Called with mutex_ held by base_sink.
    void sink_it_(const spdlog::details::log_msg& message) override {
        _entries.push_back({message.level, std::string(message.payload.data(), message.payload.size())});
    }
    void flush_() override {}

private:
    std::vector<Entry> _entries;
};

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) {
    Log::AddSink(_sink);
}

LogCapture::~LogCapture() {
    auto& sinks = Log::Logger()->sinks();
    sinks.erase(std::remove(sinks.begin(), sinks.end(), _sink), sinks.end());
}

bool LogCapture::Contains(std::string_view text) const {
    const auto entries = _sink->Snapshot();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const Entry& entry) { return entry.text.find(text) != std::string::npos; });
}

std::vector<std::string> LogCapture::Messages() const {
    std::vector<std::string> texts;
    for (auto& entry : _sink->Snapshot()) {
        texts.push_back(std::move(entry.text));
    }
    return texts;
}

std::vector<std::string> LogCapture::Messages(spdlog::level::level_enum level) const {
    std::vector<std::string> texts;
    for (auto& entry : _sink->Snapshot()) {
        if (entry.level == level) {
            texts.push_back(std::move(entry.text));
        }
    }
    return texts;
}

std::vector<LogCapture::Entry> LogCapture::Entries() const { return _sink->Snapshot(); }

void LogCapture::Clear() { _sink->Clear(); }

}  // namespace orvia
