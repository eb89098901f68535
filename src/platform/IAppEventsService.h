#pragma once

#include "platform/AnalyticsServiceParameters.h"

#include <optional>
#include <string_view>

namespace orvia {

// The social network's app-event service (FacebookProvider's): app events with parameters and an
// optional value to sum, taken only once its SDK has come up. Main thread.
class IAppEventsService {
public:
    virtual ~IAppEventsService() = default;

    virtual bool IsInitialized() const = 0;
    virtual void LogAppEvent(std::string_view name, std::optional<double> valueToSum,
                             const AnalyticsServiceParameters& parameters) = 0;
};

}  // namespace orvia
