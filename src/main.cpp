// The composition root: reads the command line, opens the window (or the headless surface),
// builds the first scene and runs the frame loop.
#include "engine/runtime/Application.h"
#include "engine/core/FrameEvents.h"
#include "engine/core/Log.h"
#include "engine/io/Paths.h"
#include "platform/DebugConsole.h"
#include "ads/Advertisement.h"
#include "app/AutomationScript.h"
#include "app/DebugCommands.h"
#include "app/FrameTimeRecorder.h"
#include "app/GameScenes.h"
#include "app/LevelOnStart.h"
#include "app/StartHooks.h"
#include "app/StartupTimer.h"
#include "app/GameSettings.h"
#include "localization/SystemLanguage.h"
#include "content/WebSpacesService.h"
#include "platform/HouseAdsSdk.h"
#include "platform/HttpClient.h"
#include "engine/core/SceneManager.h"
#include "save/DataStorage.h"
#include "sample/CameraSample.h"
#include "sample/SampleScene.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <CLI/CLI.hpp>
#include <mimalloc.h>

#ifdef ORVIA_EMBEDDED_CONTENT_SERVER
#include "serve/ContentServer.h"
#endif

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// mimalloc's own default.
constexpr long DecommitDelayWhileDrawing = 25;

// The pattern must match the whole text, so "540x960" and "540X960" pass, while "540x960px", a
// sign or a space does not. A zero side is refused only after both outputs were written, so the
// caller must not use them when this returns false.
bool ParseSize(const std::string& text, int& width, int& height) {
    std::smatch match;
    static const std::regex pattern(R"((\d+)[xX](\d+))");
    if (!std::regex_match(text, match, pattern)) {
        return false;
    }
    width = std::stoi(match[1]);
    height = std::stoi(match[2]);
    return width > 0 && height > 0;
}

// sscanf returns how many fields it converted: "0,80,0" gives 3 and is refused. The insets may be
// partly filled by then, so the caller parses into a local and copies it only on success.
bool ParseInsets(const std::string& text, orvia::SafeAreaInsets& insets) {
    return std::sscanf(text.c_str(), "%d,%d,%d,%d", &insets.left, &insets.top, &insets.right, &insets.bottom) == 4;
}

// While a frame is drawn, memory freed stays with the process for mimalloc's usual 25 ms; at any
// other time it goes back at once, as during the start. SDL's software renderer scales a copy
// through a temporary surface that it allocates, clears and frees each time: returned at once,
// those pages came back from the system fault by fault for every scaled copy of every frame (a
// quarter of a frame's time at 1080 x 1920). Kept, the next copy takes the same pages.
void KeepDrawingScratchMemory() {
    orvia::FrameEvents::LateFrame().Subscribe([] { mi_option_set(mi_option_decommit_delay, DecommitDelayWhileDrawing); });
    orvia::FrameEvents::OnGui().Subscribe([] { mi_option_set(mi_option_decommit_delay, 0); });
}

}  // namespace

int main(int argc, char** argv) {
    orvia::StartupTimer::Start();
    // While the game starts, memory freed goes back to the system at once rather than 25 ms
    // later: the start frees the pictures it decoded while it decodes the next ones, and its peak
    // stayed ~10 MiB higher. KeepDrawingScratchMemory makes the exception for drawing.
    mi_option_set(mi_option_decommit_delay, 0);
    CLI::App cli{"Orvia Hidden Objects"};
    std::string window = "540x960";
    bool headless = false;
    std::string dataDir;
    std::uint64_t frames = 0;
    std::string screenshot;
    std::string frameTimes;
    std::string safeArea;
    cli.add_option("--window", window, "window size in pixels, WxH")->capture_default_str();
    cli.add_flag("--headless", headless, "no window: draw with the software renderer into an offscreen surface");
    cli.add_option("--data-dir", dataDir, "keep the game's files in this folder");
    cli.add_option("--frames", frames, "quit after this many frames");
    cli.add_option("--screenshot", screenshot, "save the last frame as PNG");
    cli.add_option("--frame-times", frameTimes,
                   "write how long each frame took to this file (microseconds, one line a frame, with the script line "
                   "that fed it); each frame is finished by the renderer first. Use with --script and --fast");
    cli.add_option("--safe-area", safeArea, "safe-area insets in pixels, LEFT,TOP,RIGHT,BOTTOM (for testing)");
    std::string contentUrl;
    std::string contentDir;
    std::string collectorFile;
    std::vector<std::string> settings;
    bool debugConsole = false;
    std::string openLevel;
    std::string language;
    cli.add_option("--language", language, "show the texts in this language (English, German, Russian) instead of the device's");
    cli.add_option("--open-level", openLevel, "open this level (by name) as soon as the main screen is up");
    cli.add_flag("--debug-console", debugConsole, "the in-game debug console (always on in development builds; ` or F1 shows it)");
    cli.add_option("--setting", settings, "override a build setting of resources/settings.json, key=value");
    auto* urlOption = cli.add_option("--content-url", contentUrl, "base address of the content server");
#ifdef ORVIA_EMBEDDED_CONTENT_SERVER
    cli.add_option("--content-dir", contentDir,
                   "serve this content folder from a loopback port inside the game and use it")
        ->check(CLI::ExistingDirectory)
        ->excludes(urlOption);
    cli.add_option("--collector-file", collectorFile,
                   "with --content-dir: the server also collects the game's analytics batches into this file "
                   "(JSON lines) and the game sends them there");
#else
    (void)urlOption;
#endif
    std::string scriptPath;
    bool fast = false;
    auto* scriptOption = cli.add_option("--script", scriptPath,
                                        "play an automation script (one command a line) with a fixed 1/60 s frame step; "
                                        "exit code 0 when it ran to its end, 1 when a command failed, 2 when the file is malformed");
    cli.add_flag("--fast", fast, "with --script: run the frames as fast as they go instead of never ahead of real time")
        ->needs(scriptOption);
    CLI11_PARSE(cli, argc, argv);

    orvia::ApplicationOptions options;
    if (!ParseSize(window, options.windowWidth, options.windowHeight)) {
        std::fprintf(stderr, "--window takes WxH, for example 540x960\n");
        return 2;
    }
    if (!safeArea.empty()) {
        orvia::SafeAreaInsets insets;
        if (!ParseInsets(safeArea, insets)) {
            std::fprintf(stderr, "--safe-area takes LEFT,TOP,RIGHT,BOTTOM, for example 0,80,0,60\n");
            return 2;
        }
        options.safeAreaInsets = insets;
    }
    options.headless = headless;
    options.dataDir = dataDir;
    options.frameLimit = frames;
    options.exitScreenshot = screenshot;
    options.finishFrames = !frameTimes.empty();
    std::unique_ptr<orvia::AutomationScript> script;
    if (!scriptPath.empty()) {
        auto parsed = orvia::AutomationScript::ParseFile(scriptPath);
        if (!parsed.IsOk()) {
            std::fprintf(stderr, "%s\n", parsed.error.c_str());
            return 2;
        }
        script = std::make_unique<orvia::AutomationScript>(scriptPath, std::move(parsed.commands));
        options.fixedDelta = orvia::AutomationScript::FrameDelta;
        options.paceToRealTime = !fast;
    }

    if (!language.empty() && !orvia::ParseLanguage(language)) {
        std::fprintf(stderr, "--language takes a language name (English, German, Russian), not %s\n", language.c_str());
        return 2;
    }
    for (const auto& setting : settings) {
        if (!orvia::GameSettings::ApplyOverride(setting)) {
            std::fprintf(stderr, "--setting takes key=value with a known key, not %s\n", setting.c_str());
            return 2;
        }
    }
    orvia::Log::Info("[Orvia] Starting");
#ifdef ORVIA_EMBEDDED_CONTENT_SERVER
    std::unique_ptr<orvia::ContentServer> contentServer;
    if (!contentDir.empty()) {
        contentServer = std::make_unique<orvia::ContentServer>(contentDir);
        if (!collectorFile.empty()) {
            contentServer->SetCollector(collectorFile);
        }
        if (!contentServer->Start(0)) {
            std::fprintf(stderr, "--content-dir: could not serve %s (see the log)\n", contentDir.c_str());
            return 1;
        }
        contentUrl = contentServer->BaseUrl();
        if (!collectorFile.empty()) {
            orvia::GameSettings::Override(orvia::GameSettings::AnalyticsCollectorUrlKey, contentServer->CollectorUrl());
        }
    } else if (!collectorFile.empty()) {
        std::fprintf(stderr, "--collector-file needs --content-dir\n");
        return 2;
    }
#endif
    if (!contentUrl.empty()) {
        orvia::GameSettings::Override(orvia::GameSettings::ContentUrlKey, contentUrl);
    }
    orvia::WebSpacesService::SetHostEndpoint(orvia::GameSettings::ContentUrl());
    orvia::Log::Info("[Orvia] Content server {}", orvia::WebSpacesService::HostEndpoint());

    orvia::Application app(options);
    if (!app.IsInitialized()) {
        return 1;
    }
    // The ad network, the studio's house ads beside the content; the splash gives it its key and
    // starts it.
    orvia::HouseAdsSdk::Options adsOptions;
    adsOptions.BaseUrl = orvia::GameSettings::AdsServerUrl();
    adsOptions.CacheFolder = orvia::Paths::DataDir() / "AdCache";
    adsOptions.Seed = std::random_device{}();
    const auto adsHttp = std::make_shared<orvia::HttpClient>();
    const auto ads = orvia::HouseAdsSdk::Create(adsHttp, adsOptions);
    orvia::Advertisement::SetSdk(ads);
    orvia::StartHooks::RunBeforeFirstScene(orvia::Paths::DataDir().string());
    // What a killed run left half-written goes before anything saves or downloads again.
    orvia::DataStorage::SweepTemporaryFiles();
    orvia::DebugConsole::SetEnabled(debugConsole || orvia::DebugConsole::IsDevelopmentBuild());
    orvia::DebugCommands::Register();
    if (!language.empty()) {
        orvia::DebugCommands::SwitchLanguage(language);
    }
    orvia::StartupTimer::Watch();
    KeepDrawingScratchMemory();
    orvia::GameScenes::Register();
    if (!openLevel.empty()) {
        orvia::LevelOnStart::Request(openLevel);
    }
    orvia::SampleScene::Register();
    orvia::CameraSample::Register();
    orvia::SceneManager::LoadScene(orvia::GameScenes::FirstScene);
    orvia::StartHooks::RunAfterFirstSceneLoaded();
    if (script) {
        script->Start();
    }
    std::unique_ptr<orvia::FrameTimeRecorder> frameRecorder;
    const orvia::RealClock frameClock;
    if (!frameTimes.empty()) {
        frameRecorder = std::make_unique<orvia::FrameTimeRecorder>(
            frameTimes, frameClock, [&script] { return script ? script->CurrentLine() : 0; });
    }
    // Coroutines that come back from workers go on while the loop waits for its next frame.
    app.SetIdleWait([](std::chrono::nanoseconds span) { orvia::MainThreadHelper::RunQueuedFor(span); });
    int code = app.Run();
    frameRecorder.reset();
    if (script) {
        code = script->Finish();
        if (code != 0) {
            std::fprintf(stderr, "%s\n", script->Failure().c_str());
        }
    }
    orvia::DebugConsole::SetEnabled(false);
    orvia::StartupTimer::Stop();
    orvia::StartHooks::Shutdown();
    orvia::SceneManager::Reset();
    // Before the application goes: the network's loads stop and what it shows goes, then the ad
    // units let go of it (a network may hold textures and audio of its own). Pending loop steps
    // let go of it when the timer queue shuts down.
    ads->Shutdown();
    adsHttp->Shutdown();
    orvia::Advertisement::Reset();
    // Both wait on the application's clock, which goes with it.
    orvia::TimerQueue::Shutdown();
    orvia::ThreadPool::Shutdown();
    return code;
}
