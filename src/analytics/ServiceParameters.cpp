#include "analytics/ServiceParameters.h"

#include <type_traits>
#include <variant>
#include <utility>

namespace orvia::AnalyticsCore {

AnalyticsServiceParameters ToServiceParameters(const AnalyticsParams& params, BoolForm bools) {
    AnalyticsServiceParameters converted;
    converted.reserve(params.Size());
    // Named copies of the pair's parts, not a structured binding: clang 14 (the fuzz build)
    // cannot capture those in a lambda.
    for (const auto& item : params) {
        const auto& key = std::get<0>(item);
        const auto& value = std::get<1>(item);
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
