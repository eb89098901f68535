#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace orvia {

// One value of the remote settings as the service delivers it. Remote-config services keep every
// value as text and let the reader choose the type, so the readers here accept a JSON number or
// boolean as well as its text form ("120", "true"); a value that does not read as the type asked
// for gives nothing, and the caller keeps its default. A plain value; any thread.
class RemoteConfigValue {
public:
    RemoteConfigValue() = default;
    explicit RemoteConfigValue(nlohmann::json raw) : _raw(std::move(raw)) {}

    const nlohmann::json& Raw() const { return _raw; }

    // A text value as it is; null as empty; anything else as its JSON text.
    std::string StringValue() const;
    // An integer, or the text of one (surrounding blanks allowed). Fractions, out-of-range numbers
    // and any other text give nothing.
    std::optional<std::int64_t> LongValue() const;
    // true/false, the integers 1/0, or (ignoring case) "1", "true", "t", "yes", "y", "on" and
    // "0", "false", "f", "no", "n", "off", "".
    std::optional<bool> BooleanValue() const;
    std::optional<double> DoubleValue() const;

private:
    nlohmann::json _raw;
};

}  // namespace orvia
