#pragma once

#include "analytics/Analytics.h"
#include "analytics/AnalyticsParams.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvia::test {

// An analytics service that writes each event into the journal it shares with the test:
// "itemclick", or "levelachieved level=2 levelId=meadow".
class JournalAnalytics final : public AnalyticsCore::IAnalytics {
public:
    explicit JournalAnalytics(std::vector<std::string>& journal) : _journal(journal) {}

    void SetUserData() override {}
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override {
        std::string line(eventName);
        for (const auto& [key, value] : param) {
            line += " " + key + "=" + AnalyticsCore::AnalyticsParams::FormatValue(value);
        }
        _journal.push_back(std::move(line));
    }
    void SendTutorialStep(std::int32_t) override {}
    void SendBufferedEvents() override {}

private:
    std::vector<std::string>& _journal;
};

}  // namespace orvia::test
