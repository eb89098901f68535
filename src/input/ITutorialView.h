#pragma once

namespace orvia {

// A view that can host a tutorial flow; TutorialManager looks for the kinds it knows below it.
class ITutorialView {
public:
    virtual ~ITutorialView() = default;
};

}  // namespace orvia
