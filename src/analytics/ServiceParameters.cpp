#include "analytics/ServiceParameters.h"

#include <type_traits>
#include <variant>

namespace orvia::AnalyticsCore {

AnalyticsServiceParameters ToServiceParameters(const AnalyticsParams& params, BoolForm bools) {
    AnalyticsServiceParameters converted;
    converted.reserve(params.Size());
    for (const auto& [key, value] : params) {
        std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    return;
                } else if constexpr (std::is_same_v<T, bool>) {
                    if (bools == BoolForm::Text) {
                        converted.emplace_back(key, std::string(v ? "True" : "False"));
                    } else {
                        converted.emplace_back(key, v);
                    }
                } else if constexpr (std::is_same_v<T, std::int32_t>) {
                    converted.emplace_back(key, static_cast<std::int64_t>(v));
                } else {
                    converted.emplace_back(key, v);
                }
            },
            value);
    }
    return converted;
}

}  // namespace orvia::AnalyticsCore
