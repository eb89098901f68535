#pragma once

#include "input/ITutorialView.h"

namespace orvia {

class Gameplay;
class Node;

// A view the zoom tutorial can run on: the rules of its open level, whose zoom changes end the
// tutorial, and the playing field the tutorial's hand is drawn over. The level screen is one.
// Main thread only.
class ITutorialZoom : public ITutorialView {
public:
    // Null while no level is open.
    virtual Gameplay* GamePlay() const = 0;
    virtual Node* GameContainer() const = 0;
};

}  // namespace orvia
