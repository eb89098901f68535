#pragma once

#include "engine/core/Event.h"

#include <memory>

namespace orvia {

class IFlow;

// Starts the tutorial a freshly opened screen can host and ends it when the player leaves: after
// every scene switch, while the zoom tutorial is incomplete, the level screen (an ITutorialZoom)
// gets a ZoomFlow; the start of the next switch, or the flow's own completion, ends it. Started
// and Completed tell observers (analytics) which flow began and ended; Completed is raised at
// every switch start, with null when no flow ran, and also when leaving stopped a flow.
//
// The splash calls Init once. Static; the manager owns the running flow. Main thread only.
class TutorialManager {
public:
    static Event<IFlow*>& Started();
    static Event<IFlow*>& Completed();

    // Follows the view system's scene switches from now on; a second call is ignored.
    static void Init();
    // The running flow, or null.
    static IFlow* Flow();

    // Forgets the running flow and stops following the switches (tests, shutdown).
    static void Reset();

private:
    static void OnSetupTutorial();
    static void Clear();
};

}  // namespace orvia
