#pragma once

#include <functional>
#include <utility>

namespace orvia {

// Something whose disposal runs a given action: an unsubscription, a release, handed out as an
// object instead of a pair of calls. Every Dispose runs the action again; destruction does not
// run it. Same thread rules as the action it holds.
class DisposableSource {
public:
    explicit DisposableSource(std::function<void()> disposeAction) : _disposeAction(std::move(disposeAction)) {}

    void Dispose() const {
        if (_disposeAction) {
            _disposeAction();
        }
    }

private:
    std::function<void()> _disposeAction;
};

}  // namespace orvia
