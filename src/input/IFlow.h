#pragma once

#include "engine/core/Event.h"

namespace orvia {

// One tutorial flow: it runs while its screen is open and says when the player has done what it
// teaches. TutorialManager owns the running flow. Main thread only.
class IFlow {
public:
    virtual ~IFlow() = default;

    // Raised when the player has done what the flow teaches.
    virtual Event<>& Completed() = 0;
    virtual void Run() = 0;
    virtual void Complete() = 0;
    // Ends the flow without completing it (the player left its screen).
    virtual void Stop() = 0;
};

}  // namespace orvia
