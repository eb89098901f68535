/*
 * Keeps a boolean in the preference store as 1 or 0, seeding a missing entry first so that the
 * read after it finds one.
 */
#include "save/BoolSetting.h"

#include "engine/io/PreferenceStore.h"

namespace orvia {

BoolSetting::BoolSetting(std::string key, bool defaultValue) : Setting(std::move(key), defaultValue) {
    if (!PreferenceStore::HasKey(Key())) {
        PreferenceStore::SetInt(Key(), defaultValue ? 1 : 0);
    }
    _value = PreferenceStore::GetInt(Key(), 0) == 1;
}

bool BoolSetting::HandleValue(bool value) {
    if (value == _value) {
        return false;
    }
    PreferenceStore::SetInt(Key(), value ? 1 : 0);
    return true;
}

}  // namespace orvia
