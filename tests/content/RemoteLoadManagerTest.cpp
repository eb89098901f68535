#include "content/RemoteLoadManager.h"

#include "engine/io/Resources.h"
#include "save/DataStorage.h"
#include "save/PlayerDataProgress.h"
#include "serve/ContentServer.h"
#include "support/CannedHttpServer.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TestApplication.h"
#include "support/TempFolder.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"
#include "tasks/TimerQueue.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using test::TestApplication;
using testing::PumpUntil;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// Width and height differ so that swapped axes would show in the PixelSize check.
constexpr int PictureWidth = 12;
constexpr int PictureHeight = 8;

void WritePng(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, PictureWidth, PictureHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 90, 255));
    // The data is PNG whatever the path says, and the tests store it under .jpg names, so loading
    // has to go by content rather than by extension.
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// A JPEG whose coded data is most of the file, so that a cut through it leaves the headers whole.
void WriteNoisyJpeg(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 160, 160, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    std::uint32_t state = 7;
    for (int i = 0; i < 160 * 160; ++i) {
        state = state * 1664525u + 1013904223u;
        pixels[i] = state | 0xFF000000u;
    }
    ASSERT_EQ(IMG_SaveJPG(surface, path.c_str(), 90), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// The content server with a bundle, a configuration, a record and two pictures, the data folder
// in a temporary folder, and a service installed for the facade (with an idle timeout that a
// content server thread kept from running on a loaded machine never outlasts).
class RemoteLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataStorage::SetDataDirectory(_folder / "data");
        WriteText(_folder / "root/config.json", "{\"Packs\": []}");
        WriteText(_folder / "root/Android/lvl/house", std::string(50'000, 'b'));
        WriteText(_folder / "root/PlayerData.bytes", BinaryRecord::Encode(PlayerDataProgress{.HintCount = 4}));
        WritePng(_folder / "root/previews/house.jpg");
        WriteText(_folder / "root/previews/broken.jpg", "these bytes are no picture");
        ASSERT_TRUE(_server.Start(0));
        WebSpacesService::SetHostEndpoint(_server.BaseUrl());
        RemoteLoadManager::SetRemoteService(std::make_shared<WebSpacesService>(
            std::make_shared<HttpClient>(&_clock), WebSpacesService::Options{.IdleTimeout = 60s}));
    }

    void TearDown() override {
        // The installed service holds a client with a pointer to this fixture's clock. The static
        // facade would keep it beyond the fixture, so it is taken out while the clock still
        // exists.
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
    }

    // Frames that leave the fake clock alone: in-memory downloads have a time limit on it, which
    // frames stepped faster than real time would reach long before the network has answered.
    template <typename T>
    bool Finish(const Task<T>& task) {
        return PumpUntil(_loop, [&] { return task.IsCompleted(); });
    }

    // The order matters: the server takes its root from the folder, so the folder is built before
    // it and removed after it.
    TempFolder _folder;
    ContentServer _server{_folder / "root"};
    RealClock _clock;
    test::TaskTestLoop _loop;
};

TEST_F(RemoteLoadManagerTest, TransfersLoadsBytesAndRecordsThroughTheInstalledService) {
    // Starting at -1 tells a callback that never came from one that reported 0. It is atomic
    // because the callback may run off the test's thread.
    std::atomic<float> progress{-1.0f};
    const auto target = DataStorage::LevelContentPath("house");
    const Task<LoadResult> transfer =
        RemoteLoadManager::Transfer(WebSpacesService::GetContentPath("lvl/house"), target,
                                    [&](float value) { progress = value; }, {});
    const Task<std::pair<LoadResult, std::string>> bytes = RemoteLoadManager::LoadBytes("config.json");
    const Task<std::pair<LoadResult, std::optional<PlayerDataProgress>>> record =
        RemoteLoadManager::LoadFile<PlayerDataProgress>("PlayerData.bytes");
    // The three loads were started together and share the loop, so waiting for the first also
    // moves the other two along.
    ASSERT_TRUE(Finish(transfer) && Finish(bytes) && Finish(record));

    EXPECT_EQ(transfer.Result(), LoadResult::Success);
    EXPECT_EQ(ReadText(target), std::string(50'000, 'b'));
    EXPECT_EQ(progress.load(), 1.0f);
    EXPECT_EQ(bytes.Result().first, LoadResult::Success);
    EXPECT_EQ(bytes.Result().second, "{\"Packs\": []}");
    EXPECT_EQ(record.Result().first, LoadResult::Success);
    ASSERT_TRUE(record.Result().second);
    // The 4 was encoded into PlayerData.bytes in SetUp, so it has passed through encoding,
    // download and decoding.
    EXPECT_EQ(record.Result().second->HintCount, 4);
}

TEST_F(RemoteLoadManagerTest, WithoutAnInstalledServiceADefaultOneIsMadeAtFirstUse) {
    RemoteLoadManager::SetRemoteService(nullptr);
    const std::shared_ptr<WebSpacesService> first = RemoteLoadManager::RemoteService();
    ASSERT_TRUE(first);
    // The default service is made once and kept: a second call returns the same object rather than
    // a fresh one.
    EXPECT_EQ(first, RemoteLoadManager::RemoteService());
    // The fixture's own service has 200 ms here, so this value also shows that the removed service
    // is not in use any more.
    EXPECT_EQ(first->Settings().IdleTimeout, 7000ms);
}

// ---- LoadSprite -------------------------------------------------------------------------------

enum class LocalFile { None, Picture, Garbage, CutOff };

struct SpriteCase {
    const char* name;
    LocalFile local;
    const char* remote;
    std::function<void(ContentServer&)> arrange;
    bool isCanceled;
    bool expectsSprite;
    std::size_t requests;
    // Only the row about a silent server needs a short idle timeout; the others get one that a
    // content server thread kept from running on a loaded machine never outlasts.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
};

// GoogleTest finds this by argument type and uses it to print a parameter; without it a failing
// row would show up as raw bytes.
void PrintTo(const SpriteCase& row, std::ostream* out) { *out << row.name; }

// LoadSprite makes textures: a headless application with a renderer, the main-thread queue
// running in its frames (which move its fake clock; picture transfers have no limit on it).
class RemoteLoadManagerSpriteTest : public ::testing::TestWithParam<SpriteCase> {
protected:
    void SetUp() override {
        MainThreadHelper::Init(_folder.Path().string());
        DataStorage::SetDataDirectory(_folder / "data");
        WritePng(_folder / "root/previews/house.jpg");
        WriteText(_folder / "root/previews/broken.jpg", "these bytes are no picture");
        // A header claiming 30000 x 30000 pixels and nothing else.
        const std::string huge("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\x75\x30\0\0\x75\x30\x08\x06\0\0\0", 29);
        WriteText(_folder / "root/previews/huge.jpg", huge);
        ASSERT_TRUE(_server.Start(0));
        WebSpacesService::SetHostEndpoint(_server.BaseUrl());
        RemoteLoadManager::SetRemoteService(std::make_shared<WebSpacesService>(
            std::make_shared<HttpClient>(&_clock), WebSpacesService::Options{.IdleTimeout = 60s}));
    }

    void TearDown() override {
        RemoteLoadManager::SetRemoteService(nullptr);
        WebSpacesService::SetHostEndpoint("");
        // Timers and workers wait on the application's clock; they go before it does.
        TimerQueue::Shutdown();
        ThreadPool::Shutdown();
    }

    template <typename T>
    bool Finish(const Task<T>& task) {
        // The limit is on the real clock, because StepFrames moves the application's clock much
        // faster than the network answers. A task that hangs gives false after 15 seconds instead
        // of blocking the run.
        const auto deadline = _clock.SteadyNow() + 15s;
        while (!task.IsCompleted() && _clock.SteadyNow() < deadline) {
            _app.StepFrames(1);
        }
        return task.IsCompleted();
    }

    TempFolder _folder;
    ContentServer _server{_folder / "root"};
    TestApplication _app{64, 64};
    RealClock _clock;
};

TEST_P(RemoteLoadManagerSpriteTest, GivesTheCachedOrDownloadedPictureOrNothing) {
    const SpriteCase& row = GetParam();
    const std::filesystem::path local = DataStorage::LevelPreviewPath("house");
    if (row.local == LocalFile::Picture) {
        WritePng(local);
    } else if (row.local == LocalFile::Garbage) {
        WriteText(local, "damaged");
    } else if (row.local == LocalFile::CutOff) {
        // What a transfer that ended early, without a length to check it by, left behind: a JPEG,
        // which its decoder would still turn into a picture, grey below the cut.
        WriteNoisyJpeg(local);
        const std::string bytes = ReadText(local);
        WriteText(local, bytes.substr(0, bytes.size() * 3 / 4));
        ASSERT_TRUE(SurfacePtr(IMG_Load(local.c_str()))) << "the decoder alone takes the cut-off file";
    }
    if (row.arrange) {
        row.arrange(_server);
    }
    RemoteLoadManager::SetRemoteService(std::make_shared<WebSpacesService>(
        std::make_shared<HttpClient>(&_clock), WebSpacesService::Options{.IdleTimeout = row.idleTimeout}));
    std::stop_source cancel;
    if (row.isCanceled) {
        cancel.request_stop();
    }

    Task<std::unique_ptr<SpriteSource>> task = RemoteLoadManager::LoadSprite(local, row.remote, cancel.get_token());
    ASSERT_TRUE(Finish(task));
    ASSERT_FALSE(task.IsFaulted()) << "LoadSprite never fails";
    const std::unique_ptr<SpriteSource>& source = task.Result();

    EXPECT_EQ(_server.RequestCount(), row.requests);
    ASSERT_EQ(source != nullptr, row.expectsSprite);
    if (source) {
        ASSERT_TRUE(source->Data());
        EXPECT_EQ(source->Data()->PixelSize(), Vec2(PictureWidth, PictureHeight));
        EXPECT_EQ(source->Data()->Pivot(), Vec2(0.5f, 0.5f));
        EXPECT_EQ(source->Data()->PixelsPerUnit(), 100.0f);
        EXPECT_TRUE(std::filesystem::exists(local)) << "the picture stays cached";
        source->Dispose();
        EXPECT_TRUE(source->IsDisposed());
    } else {
        EXPECT_FALSE(std::filesystem::exists(local)) << "nothing unusable stays cached";
    }
}

const SpriteCase SpriteCases[] = {
    {"CachedPictureMakesNoRequest", LocalFile::Picture, "previews/house.jpg", nullptr, false, true, 0},
    {"MissingPictureIsDownloaded", LocalFile::None, "previews/house.jpg", nullptr, false, true, 1},
    {"DamagedCacheIsDownloadedAgain", LocalFile::Garbage, "previews/house.jpg", nullptr, false, true, 1},
    {"NotOnTheServerGivesNothing", LocalFile::None, "previews/missing.jpg", nullptr, false, false, 3},
    {"AnUndecodableDownloadIsTriedABoundedNumberOfRounds", LocalFile::None, "previews/broken.jpg", nullptr, false,
     false, RemoteLoadManager::SpriteRounds},
    {"ASilentServerGivesNothing", LocalFile::None, "previews/house.jpg",
     [](ContentServer& server) {
         ContentFaultRule rule;
         // With no answer coming, the 200 ms idle timeout ends the transfer. The count of 1 shows
         // that a silent server is not asked again.
         rule.Kind = ContentFault::Silence;
         server.AddFault(rule);
     },
     false, false, 1, 200ms},
    {"ACancelledTokenMakesNoRequest", LocalFile::None, "previews/house.jpg", nullptr, true, false, 0},
    {"ACutOffCachedPictureIsFetchedAgain", LocalFile::CutOff, "previews/house.jpg", nullptr, false, true, 1},
    {"APictureClaimingAHugeSizeIsRefusedAndNotKept", LocalFile::None, "previews/huge.jpg", nullptr, false, false,
     RemoteLoadManager::SpriteRounds},
};

// The row names become part of the test names, so they must be unique and hold no spaces or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, RemoteLoadManagerSpriteTest, ::testing::ValuesIn(SpriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

using RemoteLoadManagerUncachedSpriteTest = RemoteLoadManagerSpriteTest;

// A preview folder that can't be written (a file stands in its place) still shows the picture,
// from memory, and keeps nothing.
TEST_F(RemoteLoadManagerUncachedSpriteTest, APictureThatCannotBeCachedIsShownFromMemory) {
    const std::filesystem::path local = DataStorage::LevelPreviewPath("house");
    std::filesystem::remove_all(local.parent_path());
    WriteText(local.parent_path(), "not a folder");
    // Not about idle time: an idle timeout that a content server thread kept from running on a
    // loaded machine never outlasts.
    RemoteLoadManager::SetRemoteService(std::make_shared<WebSpacesService>(
        std::make_shared<HttpClient>(&_clock), WebSpacesService::Options{.IdleTimeout = 60s}));
    Task<std::unique_ptr<SpriteSource>> task = RemoteLoadManager::LoadSprite(local, "previews/house.jpg", {});
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.Result());
    EXPECT_EQ(task.Result()->Data()->PixelSize(), Vec2(PictureWidth, PictureHeight));
    EXPECT_FALSE(std::filesystem::is_directory(local.parent_path()));
    EXPECT_EQ(_server.RequestCount(), 1u) << "one download into memory after the cache refused it";
}

using RemoteLoadManagerUnannouncedSpriteTest = RemoteLoadManagerSpriteTest;

// A server that announces no length and ends each picture by closing the connection: the whole
// picture is taken (its end marker says it is whole), a cut-off one is fetched again and never kept.
TEST_F(RemoteLoadManagerUnannouncedSpriteTest, APictureWithoutALengthIsKeptOnlyWhole) {
    const std::string picture = ReadText(_folder / "root/previews/house.jpg");
    testing::CannedHttpServer server([&](const std::string& requestLine) {
        const bool isWhole = requestLine.find("whole.jpg") != std::string::npos;
        return testing::CannedHttpServer::Compose("HTTP/1.1 200 OK", "Connection: close\r\n",
                                                 isWhole ? picture : picture.substr(0, picture.size() / 2));
    });
    ASSERT_TRUE(server.IsRunning());
    WebSpacesService::SetHostEndpoint(server.BaseUrl());

    const std::filesystem::path whole = DataStorage::LevelPreviewPath("whole");
    Task<std::unique_ptr<SpriteSource>> task = RemoteLoadManager::LoadSprite(whole, "previews/whole.jpg", {});
    ASSERT_TRUE(Finish(task));
    ASSERT_TRUE(task.Result());
    EXPECT_EQ(task.Result()->Data()->PixelSize(), Vec2(PictureWidth, PictureHeight));
    EXPECT_TRUE(ReadText(whole) == picture);
    EXPECT_EQ(server.Requests(), 1);

    const std::filesystem::path cut = DataStorage::LevelPreviewPath("cut");
    Task<std::unique_ptr<SpriteSource>> cutTask = RemoteLoadManager::LoadSprite(cut, "previews/cut.jpg", {});
    ASSERT_TRUE(Finish(cutTask));
    EXPECT_FALSE(cutTask.Result());
    EXPECT_FALSE(std::filesystem::exists(cut)) << "a cut-off picture is never kept";
    EXPECT_EQ(server.Requests(), 1 + RemoteLoadManager::SpriteRounds);
}

}  // namespace
}  // namespace orvia
