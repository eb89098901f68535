#pragma once

#include "save/Setting.h"

#include <string>

namespace orvia {

// A yes/no player choice, stored as the integer preference 1 (true) or 0 (false). Setting it to
// the value it already has stores nothing and notifies nobody. Main thread only.
class BoolSetting final : public Setting<bool> {
public:
    // Writes the default under the key when the store has no entry, then reads the stored value:
    // true exactly when the integer is 1.
    BoolSetting(std::string key, bool defaultValue);

protected:
    bool HandleValue(bool value) override;
};

}  // namespace orvia
