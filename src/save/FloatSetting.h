#pragma once

#include "save/Setting.h"

#include <string>

namespace orvia {

// A player choice with a float value (the volumes), stored as a float preference. A new value
// within Tolerance of the current one is not a change: sliders and fades produce such values
// and they must not rewrite the store or wake the observers. Main thread only.
class FloatSetting final : public Setting<float> {
public:
    static constexpr float Tolerance = 0.0001f;

    // Writes the default under the key when the store has no entry, then reads the stored value.
    FloatSetting(std::string key, float defaultValue);

protected:
    // Values that are not finite are refused (with a warning): a NaN volume would survive in the
    // store and silence the game for good.
    bool HandleValue(float value) override;
};

}  // namespace orvia
