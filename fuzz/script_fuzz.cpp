// Automation scripts: any text parses into commands or is refused with a message naming the line.
#include "app/AutomationScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const orvia::AutomationParseResult result = orvia::AutomationScript::Parse(text, "fuzz.script");
    if (!result.IsOk() && result.error.find("fuzz.script") == std::string_view::npos) {
        std::abort();  // a refusal that does not say where
    }
    return 0;
}
