#include "input/TutorialManager.h"

#include "engine/core/Log.h"
#include "input/IFlow.h"
#include "input/ITutorialZoom.h"
#include "input/TutorialData.h"
#include "input/ZoomFlow.h"
#include "ui/UIManager.h"
#include "ui/ViewScene.h"

#include <utility>

namespace orvia {

namespace {

struct State {
    std::unique_ptr<IFlow> flow;
    // The flow that ended last. It may end from inside its own Completed event, so it is kept
    // until the next one ends instead of being destroyed under its caller.
    std::unique_ptr<IFlow> ended;
    SubscriptionId switched = 0;
    SubscriptionId switchStarted = 0;
    bool isInitialized = false;
};

State& Current() {
    static State state;
    return state;
}

}  // namespace

Event<IFlow*>& TutorialManager::Started() {
    static Event<IFlow*> event;
    return event;
}

Event<IFlow*>& TutorialManager::Completed() {
    static Event<IFlow*> event;
    return event;
}

void TutorialManager::Init() {
    State& state = Current();
    if (state.isInitialized) {
        return;
    }
    state.isInitialized = true;
    state.switched = UIManager::SceneSwitched().Subscribe(&TutorialManager::OnSetupTutorial);
    state.switchStarted = UIManager::SceneSwitchStarted().Subscribe(&TutorialManager::Clear);
}

IFlow* TutorialManager::Flow() { return Current().flow.get(); }

void TutorialManager::OnSetupTutorial() {
    if (TutorialData::IsZoomTutorialComplete()) {
        return;
    }
    State& state = Current();
    if (auto* view = dynamic_cast<ITutorialZoom*>(UIManager::OpenedScene())) {
        // A switch without a start (a test opening a scene directly) may leave a flow behind.
        if (state.flow) {
            Clear();
        }
        state.flow = std::make_unique<ZoomFlow>(*view);
        state.flow->Run();
    }
    if (IFlow* flow = state.flow.get()) {
        flow->Completed().Subscribe(&TutorialManager::Clear);
        Log::Info("[Tutorial] The zoom tutorial starts");
        Started().Invoke(flow);
    }
}

void TutorialManager::Clear() {
    State& state = Current();
    IFlow* flow = state.flow.get();
    if (flow) {
        state.ended = std::move(state.flow);
        flow->Stop();
    }
    Completed().Invoke(flow);
}

void TutorialManager::Reset() {
    State& state = Current();
    UIManager::SceneSwitched().Unsubscribe(std::exchange(state.switched, 0));
    UIManager::SceneSwitchStarted().Unsubscribe(std::exchange(state.switchStarted, 0));
    state.flow.reset();
    state.ended.reset();
    state.isInitialized = false;
}

}  // namespace orvia
