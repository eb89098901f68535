#pragma once

#include <string_view>

namespace orvia {

// The ids of the links inside the consent pages' texts (<link="terms">...</link>).
struct Hyperlinks {
    static constexpr std::string_view Terms = "terms";
    static constexpr std::string_view Privacy = "privacy";
    static constexpr std::string_view Networks = "networks";
    static constexpr std::string_view Options = "options";
};

}  // namespace orvia
