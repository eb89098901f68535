#pragma once

// The real start of the game, headless, against a copy of the demonstration content served on
// loopback: the start hooks, the splash, the loading flow and whatever scene it ends in, with
// every service the flow touches put back when the test ends.

#include "ads/Advertisement.h"
#include "app/AnalyticsSdk.h"
#include "app/AppObserver.h"
#include "app/ApplicationActivity.h"
#include "app/BackManager.h"
#include "app/ConfigManager.h"
#include "app/ConnectionListener.h"
#include "app/GameScenes.h"
#include "app/GameSettings.h"
#include "app/SplashScene.h"
#include "app/StartHooks.h"
#include "content/DataMap.h"
#include "content/BundleTestSupport.h"
#include "engine/io/Paths.h"
#include "engine/io/PreferenceStore.h"
#include "save/DataStorage.h"
#include "engine/core/SceneManager.h"
#include "localization/Texts.h"
#include "platform/HttpClient.h"
#include "platform/NetworkReachability.h"
#include "save/PlayerData.h"
#include "save/PlayerGlobalSettings.h"
#include "services/SoundManager.h"
#include "services/SoundStorage.h"
#include "support/TouchSimulator.h"
#include "tasks/TasksUtils.h"
#include "engine/render/Canvas.h"
#include "tasks/MainThreadHelper.h"
#include "ui/PopupManager.h"
#include "ui/Pool.h"
#include "ui/UIManager.h"
#include "ui/Vibration.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orvia::test {

class GameFlow {
public:
    // A popup's open or close animation with the frame the wait completes in, and some room.
    static constexpr int AnimationFrames = 30;

    // The game in a `width` x `height` window (a small one unless a test looks at it).
    explicit GameFlow(int width = 64, int height = 64) {
        std::filesystem::copy(testing::DemoContent::Get().Server(), _serverRoot.Path(),
                              std::filesystem::copy_options::recursive);
        Reset();
        if (!_server.Start()) {
            throw std::runtime_error("the content server did not start");
        }
        _app.emplace(&_server, width, height);
        // The preference store (the consent flag among its keys) lives in the test's own folder,
        // never in the user's.
        _previousDataDir = Paths::DataDir();
        Paths::SetDataDir(DataStorage::DataDirectory());
        PreferenceStore::Unload();
        GameSettings::Override(GameSettings::ContentUrlKey, _server.BaseUrl());
        // The probes are the server's own files on loopback; the device check would ask the OS.
        NetworkReachability::SetOverride(true);
        ConnectionListener::SetHttpClient(std::make_shared<HttpClient>());
        _touches.emplace([this] { App().StepFrames(1); }, TouchSimulator::Device::Mouse);
    }

    ~GameFlow() {
        StartHooks::Shutdown();
        SoundManager::Shutdown();
        _touches.reset();
        _app.reset();
        _server.Stop();
        Reset();
        Paths::SetDataDir(_previousDataDir);
    }

    GameFlow(const GameFlow&) = delete;
    GameFlow& operator=(const GameFlow&) = delete;

    TestApplication& App() { return _app->App(); }
    testing::ContentTestApp& Content() { return *_app; }
    ContentServer& Server() { return _server; }
    const std::filesystem::path& ServerRoot() const { return _serverRoot.Path(); }
    TouchSimulator& Touches() { return *_touches; }

    // What main does: the start hooks around the first scene.
    void Start() {
        AppObserver::StartHook();
        ApplicationActivity::Init();
        BackManager::Init();
        GameScenes::Register();
        SceneManager::LoadScene(GameScenes::FirstScene);
        StartHooks::RunAfterFirstSceneLoaded();
    }

    // Pumps until `done` holds (real-time paced, for the downloads); false after the guard.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
        return _app->Pump(done, guard);
    }

    // Pumps until the scene `name` is the opened one and its switch is over.
    bool PumpUntilScene(const std::string& name) {
        return Pump([&name] {
            return SceneManager::ActiveSceneName() == name && !UIManager::IsTransition() && UIManager::OpenedScene();
        });
    }

    template <typename T>
    bool PumpUntilPopup() {
        return Pump([] { return dynamic_cast<T*>(PopupManager::TopPopup()) && !PopupManager::IsBlocked(); });
    }

    // Closes the top popup and lets its animation finish.
    void CloseTopPopup() {
        TasksUtils::AvoidUnobserved(PopupManager::CloseLast());
        App().StepFrames(AnimationFrames);
    }

    // Taps the centre of a button's node, as the player would.
    void TapNode(const Node* node) {
        if (node) {
            Touches().Tap(Canvas::LocalToScreen(*node, node->LocalRect().Center()));
        }
    }

    void AcceptConsentBeforeStart() { PlayerGlobalSettings::IsGDPRAccepted().SetValue(true); }

private:
    static void Reset() {
        UIManager::ResetState();
        PreferenceStore::Unload();
        Pool::Reset();
        DataMap::Reset();
        ConfigManager::Unload();
        PlayerData::Unload();
        PlayerGlobalSettings::Unload();
        SoundStorage::Unload();
        Advertisement::Reset();
        ConnectionListener::Reset();
        NetworkReachability::SetOverride(std::nullopt);
        GameSettings::Reset();
        SplashScene::Reset();
        AnalyticsSdk::Reset();
        Vibration::Reset();
        SceneManager::Reset();
    }

    testing::TempFolder _serverRoot;
    ContentServer _server{_serverRoot.Path()};
    std::optional<testing::ContentTestApp> _app;
    std::optional<TouchSimulator> _touches;
    std::filesystem::path _previousDataDir;
};

}  // namespace orvia::test
