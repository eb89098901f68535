#include "app/LoadingScene.h"

#include "analytics/AnalyticsEvents.h"
#include "app/AnalyticsSdk.h"
#include "app/AppObserver.h"
#include "app/ConfigManager.h"
#include "app/ConnectionListener.h"
#include "app/NoInternetPopup.h"
#include "app/ServerErrorPopup.h"
#include "app/SplashScene.h"
#include "content/ConfigLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "platform/IRemoteConfigService.h"
#include "save/PlayerData.h"
#include "save/PlayerGlobalSettings.h"
#include "services/GDPRPopup.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/OperationCanceledException.h"
#include "tasks/TasksUtils.h"
#include "tasks/TypeName.h"
#include "ui/DefaultTransition.h"
#include "ui/LoadingBlocker.h"
#include "ui/MainScreenTransition.h"
#include "ui/Pool.h"
#include "ui/PopupManager.h"
#include "ui/UIManager.h"

#include <exception>
#include <memory>

namespace orvia {

namespace {

// Opens the popup above the loading screen and completes when it has closed again: true then,
// false when there was no such popup to show.
template <typename TPopup>
Task<bool> ShowAndWait() {
    IViewFlow* popup = PopupManager::Open<TPopup>(true);
    if (!popup) {
        Log::Error("[LoadingScene] There is no {} to show", TypeName::Of<TPopup>());
        co_return false;
    }
    Task<> closed = popup->WaitForClose();
    co_await closed;
    co_return true;
}

}  // namespace

void LoadingScene::OnLoaded() {
    MainThreadHelper::ResetApp();
    AppObserver::Init();
    ShowIndicator();
    TasksUtils::AvoidUnobserved(RunLoadProcess(Handle<LoadingScene>(this)));
}

void LoadingScene::OnCloseStart() {
    if (LoadingBlocker* indicator = _indicator.Get()) {
        Pool::Release(indicator);
    }
    _indicator.Reset();
}

void LoadingScene::ShowIndicator() {
    Node* node = GetNode();
    Node* canvas = node ? node->Root()->Find("Canvas") : nullptr;
    LoadingBlocker* indicator = canvas ? Pool::Get<LoadingBlocker>(canvas) : nullptr;
    if (!indicator) {
        return;
    }
    // Beneath the title, which stays readable on top of the indicator's cover.
    indicator->GetNode()->SetSiblingIndex(1);
    _indicator = indicator;
    TasksUtils::AvoidUnobserved(indicator->Show(true));
}

void LoadingScene::SetProgress(const Handle<LoadingScene>& self, float progress) {
    if (LoadingScene* scene = self.Get()) {
        if (LoadingBlocker* indicator = scene->_indicator.Get()) {
            indicator->SetProgress(progress);
        }
    }
}

Task<> LoadingScene::InitGameData() {
    if (SplashScene::IsFirebaseInited()) {
        Task<bool> checking = ConnectionListener::CheckConnectionAsync();
        const bool isConnected = co_await checking;
        if (isConnected) {
            // The connection check can say yes a moment before the server goes away. Without
            // fresh remote settings the game still plays, on the stored (or default) ones: the
            // catalogue step decides whether the server is really gone.
            try {
                Task<> remoteSettings = ConfigManager::Init();
                co_await remoteSettings;
            } catch (const RemoteConfigException& error) {
                Log::Warning("[LoadingScene] Remote settings not fetched, the stored ones stay: {}", error.what());
            }
        }
    }
    TasksUtils::AvoidUnobserved(PlayerData::Init());
}

Task<> LoadingScene::RunLoadProcess(Handle<LoadingScene> self) {
    const std::stop_token token = MainThreadHelper::DisposeToken();
    LoadResult result = LoadResult::ServerUnavailable;
    try {
        bool isConsentGiven = true;
        if (!PlayerGlobalSettings::IsGDPRAccepted().Value() && !IsAttVersion()) {
            Task<bool> consent = ShowAndWait<GDPRPopup>();
            isConsentGiven = co_await consent;
        }
        AnalyticsEvents::LoadingStart();
        // Whatever the player chose inside the popup (it stores the choices itself): the popup
        // is not shown again, not even on a retry. A popup that could not be shown asked
        // nothing, so it is asked for again at the next start.
        if (isConsentGiven) {
            PlayerGlobalSettings::IsGDPRAccepted().SetValue(true);
        }
        // The catalogue does not depend on the connection check or the remote settings: it
        // travels while they do.
        ConfigLoader::Download catalogue = ConfigLoader::StartDownload();
        Task<> gameData = InitGameData();
        co_await gameData;
        SetProgress(self, GameDataProgress);
        Task<LoadResult> content = ConfigLoader::LoadContent(std::move(catalogue));
        result = co_await content;
    } catch (const OperationCanceledException&) {
        result = LoadResult::Canceled;
    } catch (const std::exception& error) {
        // Shown as a server failure, with a retry, rather than leaving the player here.
        Log::Error("[LoadingScene] The load process failed: {}", error.what());
        result = LoadResult::ServerUnavailable;
    }
    if (token.stop_requested()) {
        // A newer load process (a restart) has taken over.
        co_return;
    }
    Task<> checked = CheckLoadingResult(self, token, result);
    co_await checked;
}

Task<> LoadingScene::CheckLoadingResult(Handle<LoadingScene> self, std::stop_token token, LoadResult result) {
    switch (result) {
        case LoadResult::Success: {
            SetProgress(self, 1.0f);
            // A restart's switch into this scene may still be fading its indicator out; the
            // switch to "Main" starts after it, so the two never run at once.
            Task<> settled = WaitUntil([] { return !UIManager::IsTransition(); });
            co_await settled;
            if (token.stop_requested()) {
                co_return;
            }
            LoadingComplete();
            co_return;
        }
        case LoadResult::Canceled:
            Log::Info("[LoadingScene] The load process was cancelled");
            co_return;
        case LoadResult::ConnectionLost: {
            Task<bool> shown = ShowAndWait<NoInternetPopup>();
            co_await shown;
            break;
        }
        case LoadResult::ServerUnavailable:
        case LoadResult::ContentIssue: {
            Task<bool> shown = ShowAndWait<ServerErrorPopup>();
            co_await shown;
            break;
        }
    }
    if (token.stop_requested() || !self) {
        co_return;
    }
    SetProgress(self, 0.0f);
    TasksUtils::AvoidUnobserved(RunLoadProcess(self));
}

void LoadingScene::LoadingComplete() {
    AnalyticsEvents::LoadingComplete();
    UIManager::SetDefaultLoadProcess(std::make_shared<DefaultTransition>());
    UIManager::OpenScene(MainSceneName, std::make_shared<MainScreenTransition>());
    AnalyticsSdk::LogAppOpen();
    if (AnalyticsSdk::IsSocialSdkInitialized()) {
        AnalyticsSdk::ActivateSocialApp();
    }
}

}  // namespace orvia
