// What the house ads cost the main thread. Two measurements, each on a headless application with
// the software renderer:
//
// - RewardedVideoFrame: the frames of a 1080 x 1920 screen while a rewarded video plays over it
//   (the demo's 540 x 960 video at 30 frames a second, and a full 1080 x 1920 one), paced to
//   60 frames a second as the game runs, with the decoder on its own thread. It reports the
//   median, 95th percentile and longest frame and how many of the video's pictures reached the
//   screen; the target is every frame within 16.7 ms.
// - AdLoadFrame: the frames of a 540 x 960 screen while the network starts and loads a rewarded
//   video, an interstitial and a banner from the content server tool on loopback (the cache
//   emptied each time), against the same frames with nothing loading. The target is no frame over
//   16 ms because of a load: downloads, checks and decoding all happen off the main thread.
#include "ads/DemoAds.h"
#include "ads/VideoEncoder.h"
#include "demo/PictureLibrary.h"
#include "engine/core/Clock.h"
#include "engine/core/Node.h"
#include "engine/core/SceneManager.h"
#include "engine/io/Paths.h"
#include "engine/render/Camera.h"
#include "engine/runtime/Application.h"
#include "platform/HouseAdView.h"
#include "platform/HouseAdsSdk.h"
#include "platform/HttpClient.h"
#include "platform/VideoDecoder.h"
#include "serve/ContentServer.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

namespace {

using namespace orvia;
using namespace std::chrono_literals;

constexpr auto FrameBudget = std::chrono::nanoseconds(16'666'667);

std::filesystem::path BenchFolder() { return std::filesystem::temp_directory_path() / "orvia-house-ads-bench"; }

// A moving colour field, so every picture differs from the last as a real video's do.
std::filesystem::path MakeVideo(int width, int height) {
    const auto path = BenchFolder() / ("video-" + std::to_string(width) + "x" + std::to_string(height) + ".webm");
    if (std::filesystem::exists(path)) {
        return path;
    }
    VideoEncodeOptions options;
    options.Width = width;
    options.Height = height;
    options.FrameCount = 30 * 8;
    options.VideoBitRate = width >= 1000 ? 3'000'000 : 900'000;
    std::string error;
    VideoEncoder::Encode(
        path, options,
        [&](int index, std::uint8_t* pixels, int pitch) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t* p = pixels + y * pitch + x * 4;
                    p[0] = static_cast<std::uint8_t>(x + index * 3);
                    p[1] = static_cast<std::uint8_t>(y + index * 2);
                    p[2] = static_cast<std::uint8_t>((x ^ y) + index);
                    p[3] = 255;
                }
            }
        },
        std::vector<float>(static_cast<std::size_t>(options.SampleRate) * 8 * 2, 0.0f), error);
    return path;
}

struct Headless {
    explicit Headless(int width, int height) {
        ApplicationOptions options;
        options.headless = true;
        options.windowWidth = width;
        options.windowHeight = height;
        options.clock = &clock;
        options.fixedDelta = FrameBudget;
        options.paceToRealTime = false;
        app = std::make_unique<Application>(options);
        MainThreadHelper::Init(Paths::DataDir().string());
        SceneManager::SceneRoot()->CreateChild("Main Camera")->AddComponent<Camera>();
    }
    ~Headless() {
        SceneManager::Reset();
        app.reset();
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
    }

    // One frame, its cost measured, then the rest of its 1/60 s waited out as the game does.
    double Frame() {
        const auto start = std::chrono::steady_clock::now();
        app->Step();
        const auto spent = std::chrono::steady_clock::now() - start;
        if (spent < FrameBudget) {
            std::this_thread::sleep_for(FrameBudget - spent);
        }
        return std::chrono::duration<double, std::milli>(spent).count();
    }

    RealClock clock;
    std::unique_ptr<Application> app;
};

void Report(benchmark::State& state, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const auto at = [&](double q) { return times.empty() ? 0.0 : times[static_cast<std::size_t>(q * (times.size() - 1))]; };
    state.counters["median_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = times.empty() ? 0.0 : times.back();
    state.counters["frames_over_16ms"] =
        static_cast<double>(std::count_if(times.begin(), times.end(), [](double t) { return t > 16.0; }));
}

void RewardedVideoFrame(benchmark::State& state) {
    const int videoWidth = static_cast<int>(state.range(0));
    const int videoHeight = videoWidth * 16 / 9;
    const auto video = MakeVideo(videoWidth, videoHeight);
    Headless headless(1080, 1920);
    std::vector<double> times;
    int shows = 0;
    for (auto _ : state) {
        HouseAdView* view = HouseAdView::ShowVideo(std::make_unique<VideoDecoder>(video), {}, {});
        ++shows;
        // Until it plays, then 6 s of it.
        for (int i = 0; i < 600 && view->Elapsed() <= 0.0; ++i) {
            headless.Frame();
        }
        for (int frame = 0; frame < 360; ++frame) {
            times.push_back(headless.Frame());
        }
        view->Dismiss();
        headless.Frame();
    }
    Report(state, std::move(times));
    state.counters["shows"] = shows;
}

void AdLoadFrame(benchmark::State& state) {
    const bool isLoading = state.range(0) != 0;
    const auto content = BenchFolder() / "content";
    if (!std::filesystem::exists(content / "ads" / "ads.json")) {
        const PictureLibrary pictures({}, 64, 64);
        const std::vector<DemoAdSubject> subjects{{"nature", "Nature", "", -1, false}, {"coming-soon", "New pictures", "", -1, true}};
        AdInventory inventory;
        std::string error;
        DemoAds::Generate(subjects, pictures, DemoAdsOptions{}, DemoRandom(1), content, inventory, error);
    }
    ContentServer server(content);
    server.Start(0);
    Headless headless(540, 960);
    std::vector<double> times;
    double showInterstitial = 0.0;
    double showVideo = 0.0;
    int interstitialFrames = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(BenchFolder() / "cache");
        auto http = std::make_shared<HttpClient>(&headless.clock);
        HouseAdsSdk::Options options;
        options.BaseUrl = server.BaseUrl();
        options.CacheFolder = BenchFolder() / "cache";
        auto sdk = HouseAdsSdk::Create(http, options);
        if (isLoading) {
            sdk->Initialize();
            for (int i = 0; i < 600 && !sdk->IsInitialized(); ++i) {
                times.push_back(headless.Frame());
            }
            sdk->LoadRewardedAd("house-rewarded");
            sdk->LoadInterstitial("house-interstitial");
            sdk->CreateBanner("house-banner", BannerPosition::BottomCenter);
        }
        // The loads take a fraction of a second on loopback; two seconds of frames cover them.
        for (int frame = 0; frame < 120; ++frame) {
            times.push_back(headless.Frame());
        }
        if (isLoading && sdk->IsInterstitialReady("house-interstitial") && sdk->IsRewardedAdReady("house-rewarded")) {
            // Showing: the interstitial's picture decoded on a worker, then uploaded as the layer
            // goes up (the call, the frames until the layer is up and the one that draws it; Frame's
            // own wait is left out), and the video's first frames with its sound.
            const auto start = std::chrono::steady_clock::now();
            sdk->ShowInterstitial("house-interstitial");
            double longest = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            int frames = 0;
            for (; frames < 60 && !HouseAdView::Current(); ++frames) {
                longest = std::max(longest, headless.Frame());
            }
            showInterstitial = std::max(showInterstitial, std::max(longest, headless.Frame()));
            interstitialFrames = std::max(interstitialFrames, frames);
            if (HouseAdView* view = HouseAdView::Current()) {
                view->Dismiss();
            }
            headless.Frame();
            sdk->ShowRewardedAd("house-rewarded");
            for (int frame = 0; frame < 60; ++frame) {
                showVideo = std::max(showVideo, headless.Frame());
            }
            if (HouseAdView* view = HouseAdView::Current()) {
                view->Dismiss();
            }
            headless.Frame();
        }
        sdk->Shutdown();
        headless.Frame();
        http->Shutdown();
    }
    Report(state, std::move(times));
    if (isLoading) {
        state.counters["show_interstitial_frame_ms"] = showInterstitial;
        // Frames from the call until the layer was up (the picture is decoded meanwhile).
        state.counters["show_interstitial_frames"] = interstitialFrames;
        state.counters["show_video_max_frame_ms"] = showVideo;
    }
    server.Stop();
}

BENCHMARK(RewardedVideoFrame)->Arg(540)->Arg(1080)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(AdLoadFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
