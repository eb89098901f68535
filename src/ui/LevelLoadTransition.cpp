#include "ui/LevelLoadTransition.h"

#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "content/Level.h"
#include "engine/core/Log.h"
#include "tasks/Awaitables.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TypeName.h"
#include "ui/ILevelScreen.h"
#include "ui/IResultSender.h"
#include "ui/PopupManager.h"
#include "ui/ViewScene.h"

#include <chrono>
#include <exception>
#include <utility>

namespace orvia {

namespace {

// The load, noting when it finished. The note is shared: the switch may have ended (and the
// transition gone) before the load does.
Task<LoadResult> NoteWhenDone(Task<LoadResult> loading, std::shared_ptr<std::chrono::steady_clock::time_point> done) {
    const LoadResult result = co_await loading;
    *done = std::chrono::steady_clock::now();
    co_return result;
}

}  // namespace

LevelLoadTransition::LevelLoadTransition(std::shared_ptr<Level> data) : _data(std::move(data)) {}

Task<> LevelLoadTransition::StartLoad() {
    _started = std::chrono::steady_clock::now();
    // Takes the indicator and begins its fade-in.
    Task<> shown = ShowBlocker(true);
    // The content loads while the indicator fades in: the picture is decoded and uploaded by the
    // time the old scene goes, instead of after it. LoadProcess takes up this first attempt.
    if (_data) {
        _firstAttempt = NoteWhenDone(_data->LoadResources([this](float progress) { SetProgress(progress); }), _firstDone);
    }
    co_await shown;
    _shown = std::chrono::steady_clock::now();
}

template <typename TPopup>
Task<bool> LevelLoadTransition::AskRetry() {
    auto* popup = dynamic_cast<IResultSender<bool>*>(PopupManager::Open<TPopup>(true));
    if (!popup) {
        Log::Error("{} There is no {} to offer a retry", LogTag, TypeName::Of<TPopup>());
        co_return false;
    }
    Task<bool> answer = popup->WaitForResult();
    co_return co_await answer;
}

Task<bool> LevelLoadTransition::LoadProcess() {
    if (!_data) {
        Log::Error("{} No level to load", LogTag);
        co_return false;
    }
    while (true) {
        LoadResult result = LoadResult::Canceled;
        try {
            const bool isFirst = _firstAttempt.has_value();
            Task<LoadResult> loading = isFirst ? std::move(*_firstAttempt)
                                               : _data->LoadResources([this](float progress) { SetProgress(progress); });
            _firstAttempt.reset();
            result = co_await loading;
            _loaded = isFirst ? *_firstDone : std::chrono::steady_clock::now();
        } catch (const OperationCanceledException&) {
            result = LoadResult::Canceled;
        } catch (const std::exception& error) {
            // A failure here would otherwise end the switch with the indicator left on screen;
            // it fails the switch like broken content instead, and the player is back where
            // they came from.
            Log::Error("{} Loading level {} failed: {}", LogTag, _data->Name(), error.what());
            result = LoadResult::ContentIssue;
        }
        _result = result;
        bool retry = false;
        if (result == LoadResult::ConnectionLost) {
            Task<bool> asked = AskRetry<NoInternetPopup>();
            retry = co_await asked;
        } else if (result == LoadResult::ServerUnavailable) {
            Task<bool> asked = AskRetry<ServerErrorPopup>();
            retry = co_await asked;
        } else {
            co_return result == LoadResult::Success;
        }
        if (!retry) {
            co_return false;
        }
        SetProgress(0.0f);
    }
}

Task<> LevelLoadTransition::LoadComplete(ViewScene* loadedScene) {
    std::exception_ptr failure;
    try {
        if (_result == LoadResult::Success) {
            // The switch calls this in the end-of-frame pass of the frame after the scene came
            // (UIManager waited for it): the level screen has had its frame, and waiting for the
            // end of yet another would only keep the player a frame longer under the indicator.
            if (auto* screen = dynamic_cast<ILevelScreen*>(loadedScene)) {
                Task<> initializing = screen->Init(_data);
                co_await initializing;
                const auto now = std::chrono::steady_clock::now();
                const auto ms = [](auto span) { return std::chrono::duration<double, std::milli>(span).count(); };
                Log::Info("{} {}: items active after {:.1f} ms, {:.1f} ms without the fade-in (content ready after "
                          "{:.1f} ms)",
                          OpenedLine, _data->Name(), ms(now - _started), ms(now - _shown), ms(_loaded - _started));
            }
        }
        if (loadedScene) {
            Task<> prepared = loadedScene->OpenStart();
            co_await prepared;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Uncovered in every case, so that a screen that failed to prepare itself does not leave
    // the player under an indicator that never goes.
    co_await HideBlocker();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace orvia
