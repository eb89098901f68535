#include "input/ZoomFlow.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "input/TutorialData.h"
#include "input/ZoomHandView.h"
#include "level/Gameplay.h"
#include "tasks/TasksUtils.h"
#include "ui/Pool.h"

#include <algorithm>

namespace orvia {

ZoomFlow::ZoomFlow(ITutorialZoom& view)
    : TutorialAbstract<ITutorialZoom>(view), _parent(view.GameContainer()), _self(std::make_shared<ZoomFlow*>(this)) {
    _timerSubscription = _timer.Stop.Subscribe([this] { ShowZoom(); });
    // The view is the level screen, a component: the flow checks it is still there before it
    // lets go of the rules' event (the scene may go first when the game quits).
    _gameplayOwner = dynamic_cast<Object*>(&view);
    if (Gameplay* gameplay = view.GamePlay()) {
        const std::weak_ptr<ZoomFlow*> self = _self;
        _scaleSubscription = gameplay->ScaleChanged.Subscribe([self](float) {
            if (const auto flow = self.lock()) {
                TasksUtils::AvoidUnobserved((*flow)->CompleteFlow());
            }
        });
    } else {
        Log::Warning("[Tutorial] The zoom tutorial runs on a screen without an open level");
    }
    Completed().Subscribe(&ZoomFlow::CountCompletion);
}

ZoomFlow::~ZoomFlow() {
    _self.reset();
    Stop();
    if (_scaleSubscription != 0 && _gameplayOwner) {
        if (Gameplay* gameplay = View().GamePlay()) {
            gameplay->ScaleChanged.Unsubscribe(_scaleSubscription);
        }
    }
    _timer.Stop.Unsubscribe(_timerSubscription);
}

void ZoomFlow::Run() {
    _isStopped = false;
    _timer.StartOrUpdate(ShowZoomDelay);
}

void ZoomFlow::Stop() {
    _isStopped = true;
    if (ZoomHandView* hand = _hand.Get()) {
        _hand = nullptr;
        Pool::Release(hand);
    }
    _timer.Break();
}

void ZoomFlow::ShowZoom() {
    Node* parent = _parent.Get();
    if (!parent || _hand || _isCompleting || _isStopped) {
        return;
    }
    ZoomHandView* hand = Pool::Get<ZoomHandView>(parent);
    if (!hand) {
        return;
    }
    _hand = hand;
    const Vec2 size = parent->Size();
    // On a small field (a landscape window) the hand shrinks with it instead of covering it.
    const float side = std::min(ZoomHandView::Size, std::min(size.x, size.y) * MaxHandShare);
    hand->Transform()->SetSizeDelta({side, side});
    hand->Transform()->SetAnchoredPosition({size.x * 0.25f, size.y * 0.25f - 1.0f});
    hand->Play();
}

Task<> ZoomFlow::CompleteFlow() {
    // A pinch changes the zoom every frame: the first change completes the flow, the rest find
    // it completing or stopped.
    if (_isCompleting || _isStopped) {
        co_return;
    }
    _isCompleting = true;
    const std::weak_ptr<ZoomFlow*> self = _self;
    if (ZoomHandView* hand = _hand.Get()) {
        const Handle<ZoomHandView> shown(hand);
        co_await hand->Hide();
        const auto flow = self.lock();
        if (!flow || (*flow)->_isStopped) {
            co_return;
        }
        // Stop may have put the hand back while it was hiding; whoever still holds it releases it.
        if ((*flow)->_hand.Get() == shown.Get() && shown) {
            (*flow)->_hand = nullptr;
            Pool::Release(shown.Get());
        }
        (*flow)->Complete();
        co_return;
    }
    Complete();
}

void ZoomFlow::CountCompletion() {
    const int total = TutorialData::TotalCompletedZoomTutorial() + 1;
    TutorialData::SetTotalCompletedZoomTutorial(total);
    if (total >= CompletionsNeeded) {
        TutorialData::SetIsZoomTutorialComplete(true);
    }
}

}  // namespace orvia
