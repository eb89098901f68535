#pragma once

#include "ui/IPoolable.h"

namespace orvia {

// A pooled element that prepares itself each time it is taken from the pool (Pool::Get calls
// OnReceive after placing it under its new parent). Main thread only.
class IReceiveble : public virtual IPoolable {
public:
    virtual void OnReceive() = 0;
};

}  // namespace orvia
