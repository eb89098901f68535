#pragma once

#include "content/BundleArchive.h"
#include "content/BundleDocument.h"
#include "content/RemoteLoadManager.h"
#include "content/WebSpacesService.h"
#include "demo/DemoGenerator.h"
#include "engine/core/Clock.h"
#include "image/Surface.h"
#include "platform/HttpClient.h"
#include "save/DataStorage.h"
#include "serve/ContentServer.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/Task.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include "support/TempFolder.h"
#include "support/TestApplication.h"
#include "tools/ToolsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace orvia::testing {

// A small demo content tree (eight levels of 320 x 200, both kinds), generated once for the
// whole test program and served by tests that need a content server.
class DemoContent {
public:
    static const DemoContent& Get() {
        static const DemoContent content;
        return content;
    }

    const std::filesystem::path& Server() const { return _server; }
    const DemoSummary& Summary() const { return _summary; }

    const DemoLevelInfo& FirstOf(BundleLevelKind kind) const {
        for (const DemoLevelInfo& level : _summary.Levels) {
            if (level.Kind == kind && level.IsReleased) {
                return level;
            }
        }
        throw std::logic_error("the demo has no level of that kind");
    }
    // The server path of a level's bundle, "Android/" + its DataPath.
    static std::string BundleRemotePath(const DemoLevelInfo& level) {
        return WebSpacesService::GetContentPath(level.DataPath);
    }
    std::filesystem::path BundleFile(const DemoLevelInfo& level) const { return _server / BundleRemotePath(level); }

private:
    DemoContent() : _server(_folder.Path() / "server") {
        std::string error;
        if (!DemoGenerator::Generate(SmallDemoOptions(), _server, _summary, error)) {
            throw std::runtime_error("demo content: " + error);
        }
    }

    TempFolder _folder;
    std::filesystem::path _server;
    DemoSummary _summary;
};

// Writes a bundle of `entries`, with "Bundle.asset" holding `asset` first when one is given.
inline void WriteBundle(const std::filesystem::path& path, const std::optional<std::string>& asset,
                        std::vector<BundleEntry> entries) {
    if (asset) {
        entries.insert(entries.begin(), BundleEntry{std::string(BundleArchive::AssetEntryName),
                                                    std::vector<std::uint8_t>(asset->begin(), asset->end())});
    }
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    if (!BundleArchive::Write(path, entries, error)) {
        throw std::runtime_error("can't write bundle " + path.string() + ": " + error);
    }
}

inline BundleEntry PngEntry(std::string name, int width, int height, Rgba fill = {200, 40, 40, 255}) {
    return {std::move(name), Surface::Create(width, height, fill).EncodePng()};
}

inline BundleEntry JpgEntry(std::string name, int width, int height, Rgba fill = {30, 120, 200, 255}) {
    return {std::move(name), Surface::Create(width, height, fill).EncodeJpg(85)};
}

inline BundleSprite SpriteOf(std::string image, int x, int y, int width, int height) {
    return {std::move(image), {x, y, width, height}};
}

// A plain level with one item cut from "atlas0.png" and a background of the whole picture.
inline BundleDocument OneItemDocument(int pictureWidth, int pictureHeight) {
    BundleDocument document;
    document.Kind = BundleLevelKind::Plain;
    document.Name = "handmade";
    document.Background = SpriteOf("background.jpg", 0, 0, pictureWidth, pictureHeight);
    BundleItem item;
    item.Id = "key";
    item.SpriteLevel = SpriteOf("atlas0.png", 0, 0, 32, 32);
    item.SpriteUi = SpriteOf("atlas0.png", 32, 0, 32, 32);
    // Placed in the middle of the picture (an item outside it is refused), the offset taken off.
    item.Offset = {2.0f, 3.0f};
    item.Coords = BundleDocument::CoordsForCentre(BundleLevelKind::Plain,
                                                  {pictureWidth / 2.0f, pictureHeight / 2.0f}) - item.Offset;
    document.Items.push_back(item);
    return document;
}

// A headless application with a renderer (textures can be made), the main-thread helper, a data
// folder of its own, and the remote load manager talking to `server` when one is given, on a
// real-time idle timeout (frames move the fake clock much faster than real time). Everything is
// undone in reverse order.
class ContentTestApp {
public:
    // The application draws into a `width` x `height` window (tests that take pictures of it
    // give one; the rest do with a small one).
    explicit ContentTestApp(const ContentServer* server = nullptr, int width = 64, int height = 64)
        : _app(std::in_place, width, height) {
        DataStorage::SetDataDirectory(_data.Path() / "data");
        MainThreadHelper::Init((_data.Path() / "data").string());
        if (server) {
            WebSpacesService::SetHostEndpoint(server->BaseUrl());
            RemoteLoadManager::SetRemoteService(
                std::make_shared<WebSpacesService>(std::make_shared<HttpClient>(&_realClock)));
        }
    }

    ~ContentTestApp() {
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
        _app.reset();
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
    }

    ContentTestApp(const ContentTestApp&) = delete;
    ContentTestApp& operator=(const ContentTestApp&) = delete;

    test::TestApplication& App() { return *_app; }

    // Steps frames until `done` holds, yielding to the workers and the network between them. The
    // real-time guard only keeps a broken test from hanging.
    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20)) {
        const auto deadline = _realClock.SteadyNow() + guard;
        // Frames never run ahead of real time: the fake clock drives the downloads' time limit,
        // and a loaded machine must not see a transfer cut short by frames stepped too fast.
        const auto realStart = _realClock.SteadyNow();
        const auto fakeStart = _app->Clock().SteadyNow();
        while (!done()) {
            const auto realNow = _realClock.SteadyNow();
            if (realNow > deadline) {
                return false;
            }
            if (_app->Clock().SteadyNow() - fakeStart <= realNow - realStart) {
                _app->StepFrames(1);
            }
            std::this_thread::yield();
        }
        return true;
    }

    // Pumps until the task has finished; false if it did not within the guard.
    template <typename T>
    bool Finish(const Task<T>& task) {
        const bool finished = Pump([&task] { return task.IsCompleted(); });
        EXPECT_TRUE(finished) << "the task did not finish";
        return finished;
    }

    // Pumps until the task has finished and gives a copy of its result.
    template <typename T>
    T Await(const Task<T>& task) {
        Finish(task);
        return task.Result();
    }

private:
    RealClock _realClock;
    TempFolder _data;
    std::optional<test::TestApplication> _app;
};

}  // namespace orvia::testing
