#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "input/ITutorialZoom.h"
#include "input/TutorialAbstract.h"
#include "tasks/Task.h"
#include "tasks/Timer.h"

#include <chrono>
#include <memory>

namespace orvia {

class Node;
class ZoomHandView;

// The zoom tutorial on one visit of the level screen. Run starts a 10 s countdown; when it runs
// out without a zoom, a pulsing hand (ZoomHandView, from the pool) shows over the playing field.
// The first change of the picture's zoom hides the hand and completes the flow, which counts the
// completion ("TotalCompletedZoomTutorial"); from the second counted completion on, the tutorial
// is complete for good. Stop (the player leaves the level) puts the hand back without counting.
//
// TutorialManager makes one for every level screen it opens while the tutorial is incomplete and
// owns it until it ends; the screen outlives the flow. Main thread only.
class ZoomFlow final : public TutorialAbstract<ITutorialZoom> {
public:
    static constexpr std::chrono::seconds ShowZoomDelay{10};
    // Completed flows after which the tutorial is complete.
    static constexpr int CompletionsNeeded = 2;
    // The hand takes at most this share of the field's shorter side.
    static constexpr float MaxHandShare = 0.45f;

    explicit ZoomFlow(ITutorialZoom& view);
    ~ZoomFlow() override;

    void Run() override;
    void Stop() override;

    // The hand shown now, or null.
    ZoomHandView* Hand() const { return _hand.Get(); }
    const Timer& GetTimer() const { return _timer; }

private:
    void ShowZoom();
    Task<> CompleteFlow();
    static void CountCompletion();

    Handle<Node> _parent;
    Handle<ZoomHandView> _hand;
    Timer _timer;
    Handle<Object> _gameplayOwner;
    SubscriptionId _scaleSubscription = 0;
    SubscriptionId _timerSubscription = 0;
    bool _isCompleting = false;
    bool _isStopped = false;
    // CompleteFlow outlives the flow while the hand hides: it checks this before touching it.
    std::shared_ptr<ZoomFlow*> _self;
};

}  // namespace orvia
