#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Geometry.h"
#include "engine/render/Graphic.h"
#include "support/TouchSimulator.h"

#include <string>

namespace orvia {

class Node;

// The simplest raycast target there is: the node's rect, drawing nothing.
class TestGraphic final : public Graphic {};

// A bare frame loop for input and widget tests, without the application: a fake clock stepped
// by 1/60 s, a 540 x 960 screen, a camera that maps one world unit to one pixel with the world
// origin at the middle of the screen, Input and the event system installed, and a touch
// simulator that steps this loop. Build one per test; its destructor clears the scene and
// every piece of global input state it touched.
class EventTestScene {
public:
    static constexpr int ScreenWidth = 540;
    static constexpr int ScreenHeight = 960;

    EventTestScene();
    ~EventTestScene();
    EventTestScene(const EventTestScene&) = delete;
    EventTestScene& operator=(const EventTestScene&) = delete;

    // One frame: clock, Time, FrameEvents::Input (input and event routing), updates, late
    // updates, the rect pass, deferred destruction.
    void Step();
    void Step(int frames);

    Node* Root();
    // A child of `parent` (the scene root when null) centred on `center` in world units (pixels
    // from the screen's middle, y up), with a raycast-target TestGraphic.
    Node* AddBox(Node* parent, std::string name, Vec2 center, Vec2 size);
    // The screen point (pixels, top-left origin) of a world point, and of a node's centre.
    static Vec2 ToScreen(Vec2 world);
    static Vec2 ScreenCenterOf(const Node* node);

    TouchSimulator& Touches() { return _touches; }
    FakeClock& Clock() { return _clock; }

private:
    FakeClock _clock;
    TouchSimulator _touches;
};

}  // namespace orvia
