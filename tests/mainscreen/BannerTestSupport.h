#pragma once

// The main screen's banner carousel on a canvas, with its banners served by the content server
// tool on loopback: a data folder of its own, the main-thread helper, the remote load manager
// talking to the server, the element pool with the banner container and the blocker, and a
// finger.

#include "analytics/Analytics.h"
#include "analytics/AnalyticsTestSupport.h"
#include "content/CategoryData.h"
#include "content/GameConfig.h"
#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "engine/core/Clock.h"
#include "image/Surface.h"
#include "mainscreen/CategoryContainer.h"
#include "mainscreen/CategoryRoulette.h"
#include "mainscreen/RouletteTestSupport.h"
#include "platform/HttpClient.h"
#include "save/DataStorage.h"
#include "serve/ContentServer.h"
#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "support/TouchSimulator.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvia::testing {

class BannerCarousel {
public:
    // Screen pixels: the middle banner's centre, and the banner's size (680 x 340 canvas units).
    static constexpr Vec2 Middle{270.0f, 126.0f};
    static constexpr Vec2 BannerPixels{340.0f, 170.0f};

    BannerCarousel()
        : _server(_folder.Path() / "server"),
          pool(R"({ "Element": "CategoryContainer", "PrePoolCount": 3 }, { "Element": "Blocker", "PrePoolCount": 1 })"),
          touches([this] { App().StepFrames(1); }) {
        std::filesystem::create_directories(_folder.Path() / "server" / "banners");
        EXPECT_TRUE(_server.Start());
        DataStorage::SetDataDirectory(_folder.Path() / "data");
        MainThreadHelper::Init((_folder.Path() / "data").string());
        WebSpacesService::SetHostEndpoint(_server.BaseUrl());
        RemoteLoadManager::SetRemoteService(std::make_shared<WebSpacesService>(std::make_shared<HttpClient>(&_realClock)));
        AnalyticsCore::Analytics::RegisterProvider(std::make_shared<FakeAnalyticsProvider>("fake", journal));

        CategoryRoulette::RegisterTemplates();
        Pool::Init();
        canvas = AddCanvas(*App().SceneRoot());
        roulette = CategoryRoulette::Build(*canvas->CreateChild("CategoryRoulette"));
        App().StepFrames(1);
    }

    ~BannerCarousel() {
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
        Pool::Reset();
        _app.reset();
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
        _server.Stop();
    }

    BannerCarousel(const BannerCarousel&) = delete;
    BannerCarousel& operator=(const BannerCarousel&) = delete;

    test::TestApplication& App() { return *_app; }
    ContentServer& Server() { return _server; }
    CategoryScroll& Scroll() { return static_cast<CategoryScroll&>(*roulette->SnapScroll()); }

    // A JPEG of one colour where the server has banner `tag`.
    void PutOnServer(const std::string& tag, Rgba color) {
        std::string error;
        ASSERT_TRUE(Surface::Create(216, 108, color).SaveJpg(ServerPath(tag), 90, error)) << error;
    }
    std::filesystem::path ServerPath(const std::string& tag) const {
        return _folder.Path() / "server" / "banners" / (tag + ".jpg");
    }

    static std::shared_ptr<CategoryData> Banner(const std::string& tag) {
        return std::make_shared<CategoryData>(CategoryConfig{tag, "banners/" + tag + ".jpg", tag, 1}, 1);
    }

    void Fill(const std::vector<std::string>& tags) {
        for (const std::string& tag : tags) {
            roulette->AddItem(Banner(tag));
        }
        roulette->Arrange();
        App().StepFrames(1);
    }

    // What the containers show from left to right: the banners' ids.
    std::vector<std::string> Shown() const {
        return ShownLeftToRight(static_cast<const CategoryScroll&>(*roulette->SnapScroll()),
                                [](CategoryContainer& container) { return container.Data()->Id(); });
    }

    CategoryContainer* Container(const std::string& tag) {
        for (const auto& item : Scroll().Containers().List()) {
            if (item->Item && item->Item->Data() && item->Item->Data()->Id() == tag) {
                return item->Item.Get();
            }
        }
        return nullptr;
    }

    // Steps frames until `done` holds, yielding to the workers and the network in between. Frames
    // never run ahead of real time (the downloads' time limits follow the frame clock); the
    // real-time guard only keeps a broken test from hanging.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
        const auto realStart = _realClock.SteadyNow();
        const auto fakeStart = App().Clock().SteadyNow();
        while (!done()) {
            const auto realNow = _realClock.SteadyNow();
            if (realNow - realStart > guard) {
                return false;
            }
            if (App().Clock().SteadyNow() - fakeStart <= realNow - realStart) {
                App().StepFrames(1);
            }
            std::this_thread::yield();
        }
        return true;
    }

    // Lets every banner in sight finish loading.
    bool PumpUntilLoaded() {
        return Pump([this] {
            for (const auto& item : Scroll().Containers().List()) {
                if (item->Item && item->Item->IsLoading()) {
                    return false;
                }
            }
            return true;
        });
    }

    void Swipe(float fromX, float toX) { touches.Drag({fromX, Middle.y}, {toX, Middle.y}, 20); }
    bool Settle() {
        return App().RunUntil([this] { return Scroll().IsInteractive() && !roulette->IsBlocking(); }, 120);
    }

private:
    TempFolder _folder;
    RealClock _realClock;
    ContentServer _server;
    AnalyticsReset _analytics;
    std::optional<test::TestApplication> _app{std::in_place, 540, 960};

public:
    std::vector<AnalyticsCall> journal;
    PoolSetup pool;
    TouchSimulator touches;
    Node* canvas = nullptr;
    CategoryRoulette* roulette = nullptr;
};

}  // namespace orvia::testing
