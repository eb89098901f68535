/*
 * Converts the engine's current touches to TouchData on every call and stores nothing itself, so
 * two calls agree only while Input's list stays the same between them.
 */
#include "input/TouchWrapper.h"

#include "engine/input/Input.h"

namespace orvia {

int TouchWrapper::TouchCount() { return Input::TouchCount(); }

std::optional<TouchData> TouchWrapper::Touch0() {
    if (Input::TouchCount() == 0) {
        return std::nullopt;
    }
    return TouchData::FromTouch(Input::GetTouch(0));
}

TouchData TouchWrapper::Touch(int index) { return TouchData::FromTouch(Input::GetTouch(index)); }

void TouchWrapper::Touches(std::vector<TouchData>& out) {
    out.clear();
    for (const orvia::Touch& touch : Input::Touches()) {
        out.push_back(TouchData::FromTouch(touch));
    }
}

Vec2 TouchWrapper::AverageTouchPos() {
    const auto touches = Input::Touches();
    // With no touches the mean below would be zero divided by zero, which gives NaN coordinates.
    if (touches.empty()) {
        return Vec2(0.0f);
    }
    Vec2 sum(0.0f);
    for (const orvia::Touch& touch : touches) {
        sum += touch.position;
    }
    return sum / static_cast<float>(touches.size());
}

}  // namespace orvia
