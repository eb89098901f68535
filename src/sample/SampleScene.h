#pragma once

#include "engine/core/Node.h"

namespace orvia {

// A small scene of the engine's own, shown until the game's scenes exist and kept as a check
// of the widgets: a title text, a generated picture, a button that plays a tween on the picture
// and a scroll view with 200 rows. Built under a scene root by Build; main thread only.
class SampleScene {
public:
    static constexpr const char* SceneName = "Sample";
    static constexpr int RowCount = 200;

    static void Build(Node& root);
    // Registers the builder under SceneName.
    static void Register();
};

}  // namespace orvia
