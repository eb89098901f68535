#pragma once

#include "tasks/Task.h"
#include "ui/IViewFlow.h"

namespace orvia {

// A view that ends with an answer (retry or not, yes or no): WaitForResult completes with it when
// the view has closed. Main thread only.
template <typename T>
class IResultSender : public virtual IViewFlow {
public:
    virtual Task<T> WaitForResult() = 0;
};

}  // namespace orvia
