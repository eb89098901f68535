#pragma once

#include "ads/IAdDispatcher.h"
#include "tasks/CancellationSource.h"
#include "tasks/Task.h"

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>

namespace orvia {

// A rule that keeps one ad unit loaded. Start and Complete switch it on and off (the subclasses
// decide in OnStart whether it may run now). While it runs, a loop on a worker asks the unit to
// load, waits LoopInterval and asks again: a loaded ad is checked every 0.3 s, a missing one is
// asked for at once. The loop's token is linked to the application's shutdown token; when a
// reload of the game (not its end) cancels that, the strategy starts itself again on the fresh
// token, because the reload does not run the ad network's start-up a second time.
//
// Advertisement owns the strategies (Advertisement::Strategies). Made with std::make_shared.
// Start, Complete and the dispatcher accessors on the main thread.
class BaseAdStrategy : public std::enable_shared_from_this<BaseAdStrategy> {
public:
    static constexpr std::chrono::milliseconds LoopInterval{300};

    explicit BaseAdStrategy(std::shared_ptr<IAdDispatcher> dispatcher);
    virtual ~BaseAdStrategy();
    BaseAdStrategy(const BaseAdStrategy&) = delete;
    BaseAdStrategy& operator=(const BaseAdStrategy&) = delete;

    // The unit this strategy keeps loaded.
    const std::shared_ptr<IAdDispatcher>& AdDispatcher() const { return _adDispatcher; }
    // Serves `dispatcher` from now on (a loop already running keeps the one it started with until
    // the next Start).
    virtual void SetAdDispatcher(std::shared_ptr<IAdDispatcher> dispatcher);

    void Start() { OnStart(); }
    void Complete() { OnComplete(); }

    // Whether the loading loop runs now.
    bool IsRunning() const;

protected:
    virtual void OnStart() {}
    virtual void OnComplete() {}
    // Asked on the main thread at the start of every pass: true ends the loop after that pass.
    virtual bool ShouldStopObservation() const { return false; }

    // Cancels a loop already running and starts a new one.
    void RunLoop();
    // Ends the loop (at its next wait).
    void StopObservation();

private:
    static Task<> Loop(std::weak_ptr<BaseAdStrategy> strategy, std::shared_ptr<IAdDispatcher> dispatcher,
                       std::stop_source own, std::stop_token token, std::stop_token disposeToken);

    std::shared_ptr<IAdDispatcher> _adDispatcher;
    CancellationSource _cancellation;
    bool _isRunning = false;
};

}  // namespace orvia
