/*
 * Keeps a float in the preference store, seeding the default and filtering out values not worth
 * storing.
 */
#include "save/FloatSetting.h"

#include "engine/core/Log.h"
#include "engine/io/PreferenceStore.h"

#include <cmath>

namespace orvia {

FloatSetting::FloatSetting(std::string key, float defaultValue) : Setting(std::move(key), defaultValue) {
    if (!PreferenceStore::HasKey(Key())) {
        PreferenceStore::SetFloat(Key(), defaultValue);
    }
    _value = PreferenceStore::GetFloat(Key(), defaultValue);
}

bool FloatSetting::HandleValue(float value) {
    // Must come before the tolerance test: comparisons with NaN are false, so NaN would pass it
    // and be stored.
    if (!std::isfinite(value)) {
        Log::Warning("[Settings] {} refused the value {}", Key(), value);
        return false;
    }
    if (std::abs(value - _value) < Tolerance) {
        return false;
    }
    PreferenceStore::SetFloat(Key(), value);
    return true;
}

}  // namespace orvia
