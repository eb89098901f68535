#pragma once

#include "engine/core/Event.h"
#include "engine/core/Geometry.h"

namespace orvia {

// The drawable size of the window (or of the headless surface) in pixels and its safe area.
// The application updates it when the window changes; everything that fits the screen reads it.
// Main thread only.
class Screen {
public:
    static int Width() { return _width; }
    static int Height() { return _height; }
    static Vec2 Size() { return {static_cast<float>(_width), static_cast<float>(_height)}; }
    // The part of the screen not covered by notches or system bars, in pixels with a
    // bottom-left origin (y up), the whole screen where the platform reports nothing.
    static Rect SafeArea() { return _safeArea; }
    static float Dpi() { return _dpi; }

    static void SetSize(int width, int height);
    static void SetSafeArea(Rect area);
    static void SetDpi(float dpi) { _dpi = dpi; }

    // Raised after the size or the safe area changed.
    static Event<>& Changed();

private:
    static int _width;
    static int _height;
    static Rect _safeArea;
    static float _dpi;
};

}  // namespace orvia
