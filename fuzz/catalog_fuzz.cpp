// The catalogue ("config.json"): parsed, checked the way the loading flow checks it, and a
// parsed catalogue writes its local copy, which parses back to the same. Whatever the text, the
// parse agrees with reading the JSON tree (the quick reader of plain files gives up, never
// differs).
#include "content/DataMap.h"
#include "content/GameConfig.h"
#include "engine/io/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    orvia::ConfigError error;
    const auto config = orvia::GameConfig::Parse(text, error);
    std::string reason;
    const auto tree = orvia::BoundedJson::ParseText(text, reason);
    orvia::ConfigError treeError;
    const auto fromTree = tree ? orvia::GameConfig::FromDocument(*tree, treeError) : std::nullopt;
    if (config != fromTree) {
        std::abort();  // the quick reader read a file otherwise than the tree says
    }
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
