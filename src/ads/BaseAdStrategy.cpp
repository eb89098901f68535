/*
 * Runs the repeating load loop behind an ad strategy. RunLoop replaces the cancellation source and
 * launches Loop, a static coroutine that holds the strategy only weakly, so a running loop does
 * not keep it alive. Each pass checks the stop rule on the main thread, awaits one load and then
 * waits.
 */
#include "ads/BaseAdStrategy.h"

#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"

#include <utility>

namespace orvia {

BaseAdStrategy::BaseAdStrategy(std::shared_ptr<IAdDispatcher> dispatcher) : _adDispatcher(std::move(dispatcher)) {}

BaseAdStrategy::~BaseAdStrategy() { _cancellation.Cancel(); }

void BaseAdStrategy::SetAdDispatcher(std::shared_ptr<IAdDispatcher> dispatcher) { _adDispatcher = std::move(dispatcher); }

// The first RunLoop sets _isRunning and nothing clears it, so from then on the cancellation state
// alone decides the answer.
bool BaseAdStrategy::IsRunning() const { return _isRunning && !_cancellation.IsCancellationRequested(); }

void BaseAdStrategy::RunLoop() {
    // The old loop holds its own copy of the old token, so it has to be cancelled before the
    // source is replaced; afterwards it could no longer be reached from here.
    _cancellation.Cancel();
    // Handed to the loop separately, so that it can tell a shutdown from a stop of its own.
    const std::stop_token disposeToken = MainThreadHelper::DisposeToken();
    _cancellation = CancellationSource::CreateLinked({disposeToken});
    _isRunning = true;
    TasksUtils::AvoidUnobserved(
        Loop(weak_from_this(), _adDispatcher, _cancellation.Source(), _cancellation.Token(), disposeToken));
}

void BaseAdStrategy::StopObservation() { _cancellation.Cancel(); }

Task<> BaseAdStrategy::Loop(std::weak_ptr<BaseAdStrategy> strategy, std::shared_ptr<IAdDispatcher> dispatcher,
                            std::stop_source own, std::stop_token token, std::stop_token disposeToken) {
    try {
        co_await SwitchToThreadPool();
        while (!token.stop_requested()) {
            co_await SwitchToMainThread();
            {
                // The strong reference ends with this block, so the strategy can be destroyed
                // while a load or wait is pending.
                const std::shared_ptr<BaseAdStrategy> self = strategy.lock();
                if (!self) {
                    co_return;
                }
                // The pass that sees the rule still loads; the loop ends at its wait.
                if (self->ShouldStopObservation()) {
                    own.request_stop();
                }
            }
            Task<bool> load = dispatcher->LoadAsync();
            co_await load;
            co_await Delay(LoopInterval, token, TimeKind::Wall);
        }
    } catch (const OperationCanceledException&) {
    }
    // A reload of the game cancelled the shutdown token: start again on the new one. At the
    // application's end there is nothing to come back to.
    if (disposeToken.stop_requested() && !MainThreadHelper::IsApplicationClosing()) {
        MainThreadHelper::Run([strategy] {
            if (const std::shared_ptr<BaseAdStrategy> self = strategy.lock()) {
                // Checked again because the application may have begun to close between the
                // queuing and this call.
                if (!MainThreadHelper::IsApplicationClosing() && !MainThreadHelper::DisposeToken().stop_requested()) {
                    self->Start();
                }
            }
        });
    }
}

}  // namespace orvia
