// The catalogue ("config.json"): parsed, checked the way the loading flow checks it, and a
// parsed catalogue writes its local copy, which parses back to the same.
#include "content/DataMap.h"
#include "content/GameConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvia::ConfigError error;
    const auto config = orvia::GameConfig::Parse(text, error);
    if (!config) {
        return 0;
    }
    (void)orvia::DataMap::Check(*config);
    orvia::ConfigError again;
    const auto back = orvia::GameConfig::Parse(config->ToJson(), again);
    if (!back || !(*back == *config)) {
        std::abort();  // the local copy would not read back as the catalogue it came from
    }
    return 0;
}
