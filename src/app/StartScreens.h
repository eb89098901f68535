#pragma once

namespace orvia {

class Node;
class Text;

// The looks of the two start-up scenes: the splash (the game's name on the paper background with
// a magnifier) and the loading scene (the same, with room for the loading indicator below the
// name), so the step from one to the other does not jump. Both have their camera, a canvas with
// the reference scaler and a "Title" text. Static; main thread only.
class StartScreens {
public:
    // Fills a splash scene root; returns the canvas.
    static Node* BuildSplash(Node& root);
    // Fills a loading scene root; returns the canvas (the indicator goes under it, beneath the
    // title, which is its last child).
    static Node* BuildLoading(Node& root);

private:
    static Node* BuildBase(Node& root);
    static void AddTitle(Node& canvas);
};

}  // namespace orvia
