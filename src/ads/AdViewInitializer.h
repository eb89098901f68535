#pragma once

#include "engine/core/Component.h"

namespace orvia {

// Keeps its node alive across scene loads: the "AdView" node that Advertisement::Init creates,
// where ad views that live in the node tree are kept for the whole run. Main thread.
class AdViewInitializer final : public Component {
public:
    static constexpr const char* NodeName = "AdView";

    void Awake() override;
};

}  // namespace orvia
