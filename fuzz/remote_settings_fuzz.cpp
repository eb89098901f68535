// The remote settings document ("remote_config.json"): read as the service reads it, every value
// taken in each of the forms the settings ask for, and held to the settings' ranges.
#include "app/FirebaseConfig.h"
#include "engine/io/BoundedJson.h"
#include "platform/RemoteConfigValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto document = orvia::BoundedJson::ParseText(text, error);
    if (!document || !document->is_object()) {
        return 0;
    }
    orvia::FirebaseConfig::ConfigData settings;
    for (const auto& [key, raw] : document->items()) {
        const orvia::RemoteConfigValue value(raw);
        (void)value.StringValue();
        (void)value.BooleanValue();
        (void)value.DoubleValue();
        if (const auto number = value.LongValue()) {
            settings.StartHints = static_cast<std::int32_t>(*number);
            settings.InterstitialDelay = static_cast<std::int32_t>(*number);
        }
    }
    (void)orvia::FirebaseConfig::Sane(settings);
    return 0;
}
