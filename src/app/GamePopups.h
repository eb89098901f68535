#pragma once

#include "ui/VariableViews.h"
#include "ui/View.h"

#include <vector>

namespace orvia {

// The list of every popup of the game, for PopupManager::Create at start-up: consent, the
// loading flows' no-internet and server-error dialogs, settings, more games, exit, level
// information, started levels, level end and no video. Adding a popup to the game is adding its
// template here. Static; main thread only (the templates read the screen when they are built).
class GamePopups {
public:
    static std::vector<VariableViews<View>> Templates();
};

}  // namespace orvia
