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
    // Dots per inch of the display; DefaultDpi until the platform reports a plausible figure.
    static float Dpi() { return _dpi; }
    // Screen pixels per millimetre on the display, for sizes that must fit a finger.
    static float PixelsPerMillimetre() { return _dpi / 25.4f; }

    static void SetSize(int width, int height);
    static void SetSafeArea(Rect area);
    // Takes a DPI the platform reported; figures no display has (zero, a broken EDID's tiny or
    // huge value) leave the last one in place. Returns whether it was taken.
    static bool SetDpi(float dpi);

    static constexpr float DefaultDpi = 160.0f;
    static constexpr float MinDpi = 50.0f;
    static constexpr float MaxDpi = 1200.0f;

    // Raised after the size or the safe area changed.
    static Event<>& Changed();

private:
    static int _width;
    static int _height;
    static Rect _safeArea;
    static float _dpi;
};

}  // namespace orvia
