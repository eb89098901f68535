#pragma once

#include "engine/core/Event.h"
#include "input/IFlow.h"

namespace orvia {

// The common part of tutorial flows shown on a view of type TView: the view it was made for and
// the Completed event, which Complete raises and then empties, so that every subscriber hears it
// at most once. Run and Stop are the flow's own. Main thread only.
template <typename TView>
class TutorialAbstract : public IFlow {
public:
    explicit TutorialAbstract(TView& view) : _view(view) {}

    Event<>& Completed() override { return _completed; }

    void Complete() override {
        _completed.Invoke();
        _completed.Clear();
    }

protected:
    TView& View() const { return _view; }

private:
    TView& _view;
    Event<> _completed;
};

}  // namespace orvia
