#include "support/LogCapture.h"

#include "engine/core/Log.h"

#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <mutex>

namespace orvia {

// What one capture has recorded; filled by the shared sink below.
class LogCapture::Sink {
public:
    void Add(Entry entry) {
        std::lock_guard lock(_mutex);
        _entries.push_back(std::move(entry));
    }
    std::vector<Entry> Snapshot() {
        std::lock_guard lock(_mutex);
        return _entries;
    }
    void Clear() {
        std::lock_guard lock(_mutex);
        _entries.clear();
    }

private:
    std::mutex _mutex;
    std::vector<Entry> _entries;
};

namespace {

// One sink stays in the game's logger and hands every message to the captures alive at that
// moment. spdlog does not guard its sink list, so adding and removing a sink per test would race
// with worker threads that log; registering with this sink is guarded instead.
class Dispatcher final : public spdlog::sinks::base_sink<std::mutex> {
public:
    static const std::shared_ptr<Dispatcher>& Instance() {
        static const std::shared_ptr<Dispatcher> instance = std::make_shared<Dispatcher>();
        return instance;
    }
    // Joins the logger again when a test replaced its sinks (Log::SetSink).
    static Dispatcher& Installed() {
        const auto& sinks = Log::Logger()->sinks();
        if (std::find(sinks.begin(), sinks.end(), Instance()) == sinks.end()) {
            Log::AddSink(Instance());
        }
        return *Instance();
    }

    void Register(const std::shared_ptr<LogCapture::Sink>& capture) {
        std::lock_guard lock(mutex_);
        _captures.push_back(capture);
    }
    void Unregister(const std::shared_ptr<LogCapture::Sink>& capture) {
        std::lock_guard lock(mutex_);
        _captures.erase(std::remove(_captures.begin(), _captures.end(), capture), _captures.end());
    }

protected:
    // Called with mutex_ held by base_sink.
    void sink_it_(const spdlog::details::log_msg& message) override {
        for (const auto& capture : _captures) {
            capture->Add({message.level, std::string(message.payload.data(), message.payload.size())});
        }
    }
    void flush_() override {}

private:
    std::vector<std::shared_ptr<LogCapture::Sink>> _captures;
};

}  // namespace

LogCapture::LogCapture() : _sink(std::make_shared<Sink>()) {
    Dispatcher::Installed().Register(_sink);
}

LogCapture::~LogCapture() {
    Dispatcher::Instance()->Unregister(_sink);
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
