#pragma once

#include <memory>
#include <string>

namespace orvia {

class Level;

// Opens one level as soon as the main screen is up after the loading flow (the --open-level
// option: an author checking a level goes straight to it; the back button still leads to the
// main screen). It happens once per request; a name the catalogue does not know is logged and
// the game stays on the main screen. Static; main thread only.
class LevelOnStart {
public:
    static void Request(std::string levelName);
    static const std::string& RequestedName();
    // The level of the catalogue with this name, searched through every category.
    static std::shared_ptr<Level> Find(const std::string& levelName);
    static void Reset();
};

}  // namespace orvia
