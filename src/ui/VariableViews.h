#pragma once

#include "engine/core/Screen.h"
#include "ui/LayoutTemplate.h"

#include <utility>

namespace orvia {

// Up to three templates of one view class, picked by the screen's shape when the manager builds
// the view: `wide` for screens wider than 0.6 (width over height: a 3:4 tablet), `tall` for the
// others (a 9:16 phone), and `defaultTemplate` where the chosen one is not set. T is the view
// base type of the manager the entry belongs to. A plain value; any thread, but the choice reads
// the screen, which is the main thread's.
template <typename T>
class VariableViews {
public:
    // Width over height above which the wide template is chosen.
    static constexpr float WideRatio = 0.6f;

    VariableViews() = default;
    explicit VariableViews(LayoutTemplate defaultTemplate, LayoutTemplate tall = {}, LayoutTemplate wide = {})
        : _default(std::move(defaultTemplate)), _tall(std::move(tall)), _wide(std::move(wide)) {}

    const LayoutTemplate& GetView() const {
        const float ratio = static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
        const LayoutTemplate& candidate = ratio > WideRatio ? _wide : _tall;
        return candidate.IsEmpty() ? _default : candidate;
    }

    const LayoutTemplate& Default() const { return _default; }
    const LayoutTemplate& Tall() const { return _tall; }
    const LayoutTemplate& Wide() const { return _wide; }

private:
    LayoutTemplate _default;
    LayoutTemplate _tall;
    LayoutTemplate _wide;
};

}  // namespace orvia
