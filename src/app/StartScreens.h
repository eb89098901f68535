#pragma once

namespace orvia {

class Node;

// The look of the two start-up scenes, the splash and the loading scene: the game's name on the
// paper background with a magnifier, the same in both so the step from one to the other does
// not jump (the loading scene adds its indicator below the name). Both have their camera, a
// canvas with the reference scaler and a "Title" text. Static; main thread only.
class StartScreens {
public:
    // Fills a splash or loading scene root; returns the canvas (the loading indicator goes under
    // it, beneath the title, which is its last child).
    static Node* Build(Node& root);

private:
    static Node* BuildBase(Node& root);
    static void AddTitle(Node& canvas);
};

}  // namespace orvia
