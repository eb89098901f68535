/*
 * Keeps the screen's size, safe area and DPI in static fields; the size and safe-area setters
 * store new values before raising Changed, and skip equal ones.
 */
#include "engine/core/Screen.h"

namespace orvia {

int Screen::_width = 540;
int Screen::_height = 960;
Rect Screen::_safeArea{0, 0, 540, 960};
float Screen::_dpi = Screen::DefaultDpi;

void Screen::SetSize(int width, int height) {
    // Taken before the size changes: only a safe area that covered the whole old screen follows
    // the resize.
    const bool safeWasWhole = _safeArea == Rect{0, 0, static_cast<float>(_width), static_cast<float>(_height)};
    if (width == _width && height == _height) {
        return;
    }
    _width = width;
    _height = height;
    if (safeWasWhole) {
        _safeArea = Rect{0, 0, static_cast<float>(width), static_cast<float>(height)};
    }
    Changed().Invoke();
}

void Screen::SetSafeArea(Rect area) {
    if (area == _safeArea) {
        return;
    }
    _safeArea = area;
    Changed().Invoke();
}

bool Screen::SetDpi(float dpi) {
    // Negated so that NaN is refused too.
    if (!(dpi >= MinDpi && dpi <= MaxDpi)) {
        return false;
    }
    _dpi = dpi;
    return true;
}

Event<>& Screen::Changed() {
    static Event<> event;
    return event;
}

}  // namespace orvia
