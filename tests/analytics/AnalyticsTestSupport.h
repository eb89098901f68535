#pragma once

#include "analytics/Analytics.h"
#include "analytics/AnalyticsHandler.h"
#include "analytics/AnalyticsParams.h"
#include "analytics/Debug.h"
#include "analytics/IAnalytics.h"
#include "analytics/IAnalyticsSession.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace orvia::testing {

// One call a fake service received, in the order of a journal that several fakes may share.
struct AnalyticsCall {
    std::string provider{};
    std::string operation{};  // "event", "tutorial", "userdata", "buffered", "pause", "resume"
    std::string eventName{};
    AnalyticsCore::AnalyticsParams params{};
    std::int32_t step = 0;
    std::thread::id thread{};

    bool operator==(const AnalyticsCall& other) const {
        return provider == other.provider && operation == other.operation && eventName == other.eventName &&
               params == other.params && step == other.step;
    }
};

inline std::ostream& operator<<(std::ostream& out, const AnalyticsCall& call) {
    out << call.provider << ":" << call.operation << " " << call.eventName << " {";
    for (const auto& [key, value] : call.params) {
        out << key << "=" << AnalyticsCore::AnalyticsParams::FormatValue(value) << ";";
    }
    return out << "} step " << call.step;
}

// A fake analytics service that writes down what it receives (copying the parameters, as real
// providers must) and can be told to throw on the next event.
class FakeAnalyticsProvider final : public AnalyticsCore::IAnalytics, public AnalyticsCore::IAnalyticsSession {
public:
    FakeAnalyticsProvider(std::string name, std::vector<AnalyticsCall>& journal)
        : _name(std::move(name)), _journal(journal) {}

    void SetUserData() override { Record({_name, "userdata"}); }
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override {
        if (throwOnNextEvent) {
            throwOnNextEvent = false;
            throw std::runtime_error("service failed");
        }
        Record({_name, "event", std::string(eventName), param});
    }
    void SendTutorialStep(std::int32_t step) override { Record({_name, "tutorial", {}, {}, step}); }
    void SendBufferedEvents() override { Record({_name, "buffered"}); }
    void PauseSession() override { Record({_name, "pause"}); }
    void ResumeSession() override { Record({_name, "resume"}); }

    bool throwOnNextEvent = false;

private:
    void Record(AnalyticsCall call) {
        call.thread = std::this_thread::get_id();
        _journal.push_back(std::move(call));
    }

    std::string _name;
    std::vector<AnalyticsCall>& _journal;
};

// Puts the hub, the debug overlay and the start hook back to a fresh process's state around a
// test.
class AnalyticsReset {
public:
    AnalyticsReset() { ResetAll(); }
    ~AnalyticsReset() { ResetAll(); }
    AnalyticsReset(const AnalyticsReset&) = delete;
    AnalyticsReset& operator=(const AnalyticsReset&) = delete;

private:
    static void ResetAll() {
        AnalyticsHandler::Reset();
        AnalyticsCore::Analytics::Reset();
        AnalyticsCore::Debug::Reset();
    }
};

}  // namespace orvia::testing
