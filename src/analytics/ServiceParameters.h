#pragma once

#include "analytics/AnalyticsParams.h"
#include "platform/AnalyticsServiceParameters.h"

namespace orvia::AnalyticsCore {

// How a bool reaches a service that takes it.
enum class BoolForm {
    Flag,  // as a flag
    Text,  // as "True" / "False", for services that know no flags
};

// The event's parameters in the form the outside services take, in their order; a missing value
// is skipped, 32-bit integers widen.
AnalyticsServiceParameters ToServiceParameters(const AnalyticsParams& params, BoolForm bools = BoolForm::Flag);

}  // namespace orvia::AnalyticsCore
