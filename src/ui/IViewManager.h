#pragma once

#include "tasks/Task.h"

namespace orvia {

class Camera;

// What UIManager needs of a view manager on a scene switch: empty the stack before the old scene
// goes, and draw with the new scene's camera afterwards. Implemented by ViewManager; main thread
// only.
class IViewManager {
public:
    virtual ~IViewManager() = default;

    // A view is opening or closing.
    virtual bool IsTransition() const = 0;
    virtual Task<> Reset() = 0;
    virtual void OnSceneSwitched(Camera* sceneCamera) = 0;
};

}  // namespace orvia
