#include "ui/AutoSizeCamera.h"

#include "engine/render/Camera.h"
#include "engine/core/Screen.h"

namespace orvia {

namespace {

struct Resolution {
    int width;
    int height;
};

struct ExactRow {
    Resolution resolution;
    float size;
};

// The devices the scenes were tuned on, in the order they are tried.
constexpr ExactRow ExactRows[] = {
    {{750, 1334}, 4.13f},   // iPhone 6-8
    {{640, 1136}, 4.06f},   // iPhone 5
    {{640, 960}, 4.0f},     // iPhone 4
    {{1242, 2208}, 4.06f},  // iPhone 6-8 Plus
    {{1080, 1920}, 4.06f},
    {{1125, 2436}, 5.0f},  // iPhone X
    {{828, 1792}, 5.0f},   // iPhone XR
    {{1242, 2688}, 5.0f},  // iPhone XS Max
    {{1536, 2048}, 4.06f},  // iPads
    {{1668, 2224}, 4.06f},
    {{2048, 2732}, 4.06f},
    {{1668, 2388}, 4.06f},
};

void MoveTo(const Handle<Node>& element, const Handle<Node>& marker) {
    if (element && marker) {
        element->SetWorldPosition(marker->WorldPosition());
    }
}

}  // namespace

std::optional<float> AutoSizeCamera::SizeFor(int width, int height) {
    for (const ExactRow& row : ExactRows) {
        if (row.resolution.width == width && row.resolution.height == height) {
            return row.size;
        }
    }
    if (height == 0) {
        return std::nullopt;
    }
    // The aspect rows compare single-precision ratios exactly, as the table was written for them.
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    if (ratio == 0.6f || ratio == 0.5625f || ratio == 0.625f) {
        return 4.13f;
    }
    if (ratio >= 0.48f && ratio <= 0.49f) {
        return 5.0f;
    }
    if (ratio == 0.5f) {
        return 4.64f;
    }
    return std::nullopt;
}

void AutoSizeCamera::Awake() {
    _sWidth = Screen::Width();
    _sHeight = Screen::Height();
    auto* camera = GetNode()->GetComponent<Camera>();
    if (!camera) {
        return;
    }
    if (const auto size = SizeFor(_sWidth, _sHeight)) {
        camera->SetOrthographicSize(*size);
    }
}

void AutoSizeCamera::Start() {
    MoveTo(_textLevelObject, _textLevelPosition);
    MoveTo(_buttonPauseObject, _buttonPausePosition);
    MoveTo(_timerObject, _timerPosition);
    MoveTo(_starObject, _starPosition);
}

}  // namespace orvia
