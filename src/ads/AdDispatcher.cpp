/*
 * Runs the load and the show of one ad unit as coroutines on the main thread. Each public call
 * passes a shared pointer to a static coroutine, which checks the showing mark and the loaded
 * state before awaiting a helper supplied by the subclass. Both paths read the mark, but only the
 * show writes it. Standard exceptions from a helper end as Failed or false.
 */
#include "ads/AdDispatcher.h"

#include "engine/core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"

#include <exception>
#include <utility>

namespace orvia {

AdDispatcher::AdDispatcher(std::string id, std::shared_ptr<IAdsSdk> sdk) : _id(std::move(id)), _sdk(std::move(sdk)) {}

bool AdDispatcher::IsReady() const { return IsLoaded(); }

Task<AdDisplayResult> AdDispatcher::ShowAsync() { return Show(shared_from_this()); }

Task<bool> AdDispatcher::LoadAsync() { return Load(shared_from_this()); }

Task<AdDisplayResult> AdDispatcher::Show(std::shared_ptr<AdDispatcher> self) {
    co_await SwitchToMainThread();
    if (self->_isShowing) {
        co_return AdDisplayResult::Failed;
    }
    if (!self->IsReady()) {
        co_return AdDisplayResult::NotLoaded;
    }
    AdDisplayResult result = AdDisplayResult::Failed;
    try {
        std::unique_ptr<IPresenter> presenter = self->GetPresenter();
        // Set only once the presenter exists: if GetPresenter throws, the mark stays false and
        // Hidden is not raised without a Shown.
        self->_isShowing = true;
        self->Shown.Invoke();
        Task<AdDisplayResult> execution = presenter->Execute();
        result = co_await execution;
    } catch (const OperationCanceledException&) {
        result = AdDisplayResult::Failed;
    } catch (const std::exception& error) {
        Log::Error("[Advertisement] [{}] The show broke off: {}", self->_id, error.what());
        result = AdDisplayResult::Failed;
    }
    // Also after an error: the unit must not stay marked as showing for the rest of the run, and
    // whoever paused for the ad must hear that it is gone.
    if (self->_isShowing) {
        self->Hidden.Invoke();
        // Cleared after the event, so a Hidden handler still reads IsShowing as true.
        self->_isShowing = false;
    }
    co_return result;
}

Task<bool> AdDispatcher::Load(std::shared_ptr<AdDispatcher> self) {
    co_await SwitchToMainThread();
    if (self->_isShowing) {
        co_return false;
    }
    if (self->IsLoaded()) {
        co_return true;
    }
    try {
        std::unique_ptr<ILoader> loader = self->GetLoader();
        Task<bool> execution = loader->Execute();
        // The loader's own answer is dropped; IsLoaded and IsReady, asked afterwards, decide the
        // result.
        co_await execution;
    } catch (const OperationCanceledException&) {
        co_return false;
    } catch (const std::exception& error) {
        Log::Error("[Advertisement] [{}] The load broke off: {}", self->_id, error.what());
        co_return false;
    }
    if (self->IsLoaded()) {
        self->Loaded.Invoke();
    }
    co_return self->IsReady();
}

}  // namespace orvia
