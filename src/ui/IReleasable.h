#pragma once

#include "ui/IPoolable.h"

namespace orvia {

// A pooled element that resets itself each time it goes back to the pool (Pool::Release calls
// OnRelease before parking it), so that the next taker finds it clean. Main thread only.
class IReleasable : public virtual IPoolable {
public:
    virtual void OnRelease() = 0;
};

}  // namespace orvia
