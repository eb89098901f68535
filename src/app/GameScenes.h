#pragma once

namespace orvia {

class Node;

// The game's engine scenes by name: the first scene (the splash, which also holds the popup
// manager with every popup of the game), "Loading", "Main" and "Level". Register binds their builders;
// the composition root then loads FirstScene. Register also hands the element pool the templates
// of the screens' pooled elements, which must happen before the splash fills the pool. Static; main thread only.
class GameScenes {
public:
    static constexpr const char* FirstScene = "Splash";

    static void Register();
    // The templates of the screens' pooled elements (which resources/UI/Pool.json names).
    static void RegisterPoolTemplates();

    static void BuildSplash(Node& root);
    static void BuildLoading(Node& root);
};

}  // namespace orvia
