#pragma once

#include "platform/AnalyticsServiceParameters.h"

#include <string_view>

namespace orvia {

// The main analytics service (FirebaseProvider's): events with typed parameters, its own
// predefined events for levels, the tutorial and the app's opening, and the screen the player is
// on. Main thread.
class IMainAnalyticsService {
public:
    virtual ~IMainAnalyticsService() = default;

    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, const AnalyticsServiceParameters& parameters) = 0;
    virtual void LogLevelStart() = 0;
    virtual void LogLevelEnd() = 0;
    virtual void LogTutorialBegin() = 0;
    virtual void LogTutorialComplete() = 0;
    virtual void LogAppOpen() = 0;
    virtual void SetCurrentScreen(std::string_view screenName, std::string_view screenClass) = 0;
};

}  // namespace orvia
