/*
 * Runs level loading end to end against a local content server: a bundle is downloaded or taken
 * from the cache, opened, released and loaded again, with failures caused at each stage.
 * LevelContent covers the bundle alone, while Level adds the progress that LoadResources starts
 * once the bundle is open. Loads are tasks that need the app to run, so tests pass them to Await,
 * or use Pump to wait for a write made on a worker. Results are checked from several sides: the
 * LoadResult, the server's request count, the file on disk and the loader's log lines. The server
 * has to be running before the app is created and must outlast it.
 */
#include "content/LevelContent.h"

#include "content/Level.h"
#include "content/LoadingPool.h"
#include "content/Verbose.h"
#include "save/LevelProgressData.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

#include "content/BundleTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/WorkerGate.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvia {
namespace {

using testing::ContentTestApp;
using testing::DemoContent;
using testing::WorkerGate;

// Throws on a rule that doesn't parse, so a mistyped fault fails its test at once instead of
// letting it run against a healthy server.
ContentFaultRule Fault(const char* text) {
    std::string error;
    const auto rule = ContentFaultRule::Parse(text, error);
    if (!rule) {
        throw std::invalid_argument(error);
    }
    return *rule;
}

// Members are built from top to bottom and destroyed in reverse. The app is declared after the
// server whose address it receives, so it goes first even when TearDown hasn't run to its end.
class LevelContentTest : public ::testing::Test {
protected:
    // The app is created only after the server has started. The loader's logger is switched on
    // because LoaderLines depends on its output.
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        app.emplace(&server);
        Verbose::ResourceLoader().SetVerbose(true);
    }
    // Undoes SetUp in reverse: the app goes before its server stops, so nothing of the app is left
    // to ask a stopped server. The logger's switch is shared by the whole process and would
    // otherwise stay on for other tests.
    void TearDown() override {
        Verbose::ResourceLoader().SetVerbose(false);
        app.reset();
        server.Stop();
    }

    // Each call makes a new object, but the local path depends on the name alone. Two contents of
    // the same level therefore share one cached file, and a file written by a test is found by the
    // next object.
    static std::shared_ptr<LevelContent> ContentOf(const DemoLevelInfo& info) {
        return std::make_shared<LevelContent>(info.Name, DemoContent::BundleRemotePath(info),
                                              DataStorage::LevelContentPath(info.Name));
    }

    static std::shared_ptr<Level> LevelOf(const DemoLevelInfo& info) {
        return std::make_shared<Level>(LevelConfig{info.Tags, info.PreviewPath, info.DataPath, 1},
                                       *GameConfig::ParseDate("2026-01-01"));
    }

    // Puts the bundle where a finished download would have left it. copy_file throws if the target
    // already exists, so this has to come before anything that caches the same level.
    static void Cache(const DemoLevelInfo& info) {
        std::filesystem::copy_file(DemoContent::Get().BundleFile(info), DataStorage::LevelContentPath(info.Name));
    }

    // Keeps only the loader's own lines, so tests can compare the whole list and also catch a line
    // too many. Messages from other parts of the app don't disturb that.
    std::vector<std::string> LoaderLines() const {
        std::vector<std::string> lines;
        for (const std::string& line : log.Messages()) {
            if (line.starts_with("[ResourceLoader]")) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The count covers bundle requests only and grows over a test, so cases that run in a loop
    // compare it with a value taken beforehand.
    std::size_t BundleRequests() const { return server.RequestCount("Android/*"); }

    const DemoLevelInfo& plain = DemoContent::Get().FirstOf(BundleLevelKind::Plain);
    const DemoLevelInfo& vanishing = DemoContent::Get().FirstOf(BundleLevelKind::Vanishing);
    LogCapture log;
    ContentServer server{DemoContent::Get().Server()};
    // Optional because the app can't be built together with the fixture: it has to wait for the
    // server to start in SetUp.
    std::optional<ContentTestApp> app;
};

// Follows one content object through its whole life. The request count stays at 1 across both
// loads, which proves that the second one came from the file. Cached and loaded are separate
// states: Unload ends the second and keeps the first, Delete does the opposite.
TEST_F(LevelContentTest, DownloadsOpensReleasesAndReopensTheCachedBundle) {
    const auto content = ContentOf(vanishing);
    std::vector<float> progress;
    bool offMainThread = false;
    // The vector is filled without a lock, which is sound only while the callbacks come on the
    // main thread. The flag records any call that doesn't, and is checked after the load.
    content->LoadingProgressChanged().Subscribe([&](float value) {
        progress.push_back(value);
        offMainThread = offMainThread || !MainThreadHelper::IsMainThread();
    });

    EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
    EXPECT_EQ(BundleRequests(), 1u);
    ASSERT_TRUE(content->IsLoaded());
    EXPECT_EQ(static_cast<int>(content->Data()->Items().size()), vanishing.ItemCount);
    EXPECT_EQ(content->Data()->Kind(), BundleLevelKind::Vanishing);
    EXPECT_TRUE(content->IsCached());
    EXPECT_EQ(content->LoadingProcess(), nullptr);
    EXPECT_EQ(LoaderLines(), std::vector<std::string>{"[ResourceLoader] Load level " + vanishing.Name + " complete"});
    ASSERT_FALSE(progress.empty());
    EXPECT_FALSE(offMainThread);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(progress.back(), 1.0f);

    // A weak pointer watches the texture without keeping it alive. A shared one held here would be
    // an owner itself, and the check after Unload could never pass.
    std::weak_ptr<Texture> picture = content->Data()->Background()->GetTexture();
    content->Unload();
    EXPECT_FALSE(content->IsLoaded());
    EXPECT_EQ(content->Data(), nullptr);
    EXPECT_TRUE(picture.expired()) << "the textures go with the level data";
    EXPECT_TRUE(content->IsCached());
    content->Unload();  // nothing loaded: nothing happens

    EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
    EXPECT_EQ(BundleRequests(), 1u) << "the cached bundle is opened again, not downloaded";
    EXPECT_TRUE(content->IsLoaded());
    EXPECT_EQ(app->Await(content->Load()), LoadResult::ContentIssue) << "already loaded";

    content->Delete();
    EXPECT_FALSE(content->IsCached());
    EXPECT_TRUE(content->IsLoaded()) << "deleting the file leaves what is loaded";
}

// Asks for the total number of requests, not just those for bundles, so a version check or any
// other call to the server would show up as well.
TEST_F(LevelContentTest, ACachedBundleIsUsedWithoutARequest) {
    Cache(plain);
    const auto content = ContentOf(plain);
    EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(LoaderLines(), std::vector<std::string>{"[ResourceLoader] Load level " + plain.Name + " complete"});
}

// The results tell a server that answers badly from one that can't be reached. With an HTTP error
// one load makes three requests before it gives up, and a 404 is retried just like a 500. A
// refused connection never becomes a request, so its count is 0.
TEST_F(LevelContentTest, ServerFailuresAreTheResultAndLeaveNoFile) {
    struct Case {
        const char* name;
        std::function<void(ContentServer&)> fault;
        LoadResult expected;
        std::size_t requests;
    };
    const std::vector<Case> cases = {
        {"missing on the server", [](ContentServer& s) { s.AddFault(Fault("404@Android/*")); },
         LoadResult::ServerUnavailable, 3},
        {"server error", [](ContentServer& s) { s.AddFault(Fault("500@Android/*")); },
         LoadResult::ServerUnavailable, 3},
        {"connection refused", [](ContentServer& s) { s.SetRefusing(true); }, LoadResult::ConnectionLost, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and the faults carry over from the previous case and are cleared first. The
        // request counter isn't reset, so its value is noted and subtracted after the load.
        log.Clear();
        server.ClearFaults();
        server.SetRefusing(false);
        const std::size_t before = BundleRequests();
        c.fault(server);
        const auto content = ContentOf(plain);
        EXPECT_EQ(app->Await(content->Load()), c.expected);
        EXPECT_EQ(BundleRequests() - before, c.requests);
        EXPECT_FALSE(content->IsLoaded());
        EXPECT_FALSE(content->IsCached());
        EXPECT_EQ(LoaderLines(), std::vector<std::string>{"[ResourceLoader] Loading level " + plain.Name +
                                                           " fail. Reason: " + std::string(LoadResultName(c.expected)) +
                                                           ", Step: Transfer from remote"});
    }
    server.SetRefusing(false);
}

// A data folder that can't be written (here a file stands where the cache folder should be, as
// tests can't take write permission from root) must not keep the player out of a level: the
// bundle is played from memory, and nothing is cached.
TEST_F(LevelContentTest, ABundleThatCannotBeCachedIsPlayedFromMemory) {
    // With a plain file in the folder's place, no path below it can be created, whatever rights
    // the test runs with.
    std::filesystem::remove_all(DataStorage::ContentDirectory());
    testing::WriteText(DataStorage::ContentDirectory(), "not a folder");
    // The data folder outlives the case: the folder comes back for the cases after it.
    struct Restore {
        // A destructor does this so that the folder also comes back when a failed ASSERT returns
        // early. The file has to be removed first, since a directory can't be created over it.
        ~Restore() {
            std::filesystem::remove(DataStorage::ContentDirectory());
            std::filesystem::create_directories(DataStorage::ContentDirectory());
        }
    } restore;
    const auto content = ContentOf(plain);
    EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
    ASSERT_TRUE(content->IsLoaded());
    EXPECT_EQ(static_cast<int>(content->Data()->Items().size()), plain.ItemCount);
    EXPECT_FALSE(content->IsCached());
    EXPECT_EQ(BundleRequests(), 1u);
    EXPECT_TRUE(log.Contains("played from memory"));

    // A server failure is still one, with a folder that can be written as without.
    content->Unload();
    // The content was unloaded just above, because a load on loaded content ends in ContentIssue
    // and would hide the server's answer.
    server.AddFault([] {
        ContentFaultRule rule;
        rule.Kind = ContentFault::Status;
        rule.Status = 500;
        return rule;
    }());
    EXPECT_EQ(app->Await(content->Load()), LoadResult::ServerUnavailable);
    EXPECT_FALSE(content->IsLoaded());
}

// A nearly full disk takes a byte but not a bundle: the download's own write failure tells the
// disk from the server, and the level is played from memory. A file size limit stands in for the
// full disk (writes past it fail with EFBIG).
TEST_F(LevelContentTest, ABundleThatDoesNotFitOnTheDiskIsPlayedFromMemory) {
    // The limit applies to the whole process, so it is tied to a scope and lifted even if the test
    // leaves early.
    class FileSizeLimit {
    public:
        explicit FileSizeLimit(rlim_t bytes) {
            getrlimit(RLIMIT_FSIZE, &_saved);
            // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it makes
            // the write return an error, which is what the loader has to handle.
            _savedSignal = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = _saved;
            // Only the soft limit is lowered. An unprivileged process may raise that again up to
            // the hard limit, but could not restore a hard limit it had lowered.
            limit.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        ~FileSizeLimit() {
            // The limit is lifted before the signal's old handling returns, so no write can exceed
            // the limit while the signal is deadly again.
            setrlimit(RLIMIT_FSIZE, &_saved);
            std::signal(SIGXFSZ, _savedSignal);
        }

    private:
        rlimit _saved{};
        void (*_savedSignal)(int) = SIG_DFL;
    };
    const auto content = ContentOf(plain);
    {
        // At 1024 bytes the file can be created and begun, and the write fails partway through the
        // bundle. The block ends before the checks, so the limit covers the load alone.
        const FileSizeLimit limit(1024);
        EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
    }
    ASSERT_TRUE(content->IsLoaded());
    EXPECT_EQ(static_cast<int>(content->Data()->Items().size()), plain.ItemCount);
    EXPECT_FALSE(content->IsCached());
    EXPECT_TRUE(log.Contains("played from memory"));
}

TEST_F(LevelContentTest, ACachedBundleThatCannotBeUsedIsAContentIssueAndLeavesNothingLoaded) {
    // The sprite begins at 16 and is 32 high, so it ends at 48, but the atlas0.png written for
    // this case is only 32 high. The archive and its Bundle.asset are otherwise readable, so the
    // failure belongs to parsing.
    BundleDocument outside = testing::OneItemDocument(64, 64);
    outside.Items[0].SpriteLevel = testing::SpriteOf("atlas0.png", 0, 16, 32, 32);
    // The step decides what happens to the file. One that can't be read as an archive is removed,
    // so the next load can fetch a good copy. One that opens but doesn't parse is kept.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> write;
        const char* step;
        bool keepsFile;
    };
    const std::vector<Case> cases = {
        {"not an archive", [](const std::filesystem::path& p) { testing::WriteText(p, "this is not a zip file"); },
         "Read bundle", false},
        {"empty file", [](const std::filesystem::path& p) { testing::WriteText(p, ""); }, "Read bundle", false},
        {"no Bundle.asset",
         [](const std::filesystem::path& p) {
             testing::WriteBundle(p, std::nullopt, {testing::JpgEntry("background.jpg", 64, 64)});
         },
         "Parse bundle", true},
        {"sprite outside its image",
         [&outside](const std::filesystem::path& p) {
             testing::WriteBundle(p, outside.Serialize(),
                                  {testing::JpgEntry("background.jpg", 64, 64), testing::PngEntry("atlas0.png", 64, 32)});
         },
         "Parse bundle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const auto content = ContentOf(plain);
        c.write(content->LocalPath());
        EXPECT_EQ(app->Await(content->Load()), LoadResult::ContentIssue);
        EXPECT_FALSE(content->IsLoaded());
        EXPECT_EQ(content->Data(), nullptr);
        EXPECT_EQ(content->IsCached(), c.keepsFile);
        EXPECT_EQ(LoaderLines(), std::vector<std::string>{"[ResourceLoader] Loading level " + plain.Name +
                                                           " fail. Reason: ContentIssue, Step: " + c.step});
        const std::size_t before = BundleRequests();
        // Shows that a removed file repairs itself: the same content object loads again with
        // exactly one more request. A kept file would be opened again and fail the same way, so
        // those cases skip this.
        if (!c.keepsFile) {
            // The next attempt downloads the bundle again.
            EXPECT_EQ(app->Await(content->Load()), LoadResult::Success);
            EXPECT_EQ(BundleRequests(), before + 1);
            content->Unload();
        }
        // Both outcomes can leave a bundle in the cache, the damaged one or the fresh download.
        // Deleting it gives the next case an empty place to write to.
        content->Delete();
    }
}

// Runs one load that succeeds and one that fails, because each would log a line of its own. The
// results must be the same as with the logger on.
TEST_F(LevelContentTest, QuietWhileTheLoggerIsOff) {
    Verbose::ResourceLoader().SetVerbose(false);
    Cache(plain);
    EXPECT_EQ(app->Await(ContentOf(plain)->Load()), LoadResult::Success);
    testing::WriteText(DataStorage::LevelContentPath(vanishing.Name), "broken");
    EXPECT_EQ(app->Await(ContentOf(vanishing)->Load()), LoadResult::ContentIssue);
    EXPECT_TRUE(LoaderLines().empty());
}

// The second Load joins the one already running, so a single Unload cancels both. The third starts
// after the Unload and is a load of its own, which the earlier cancellation must not touch even
// though all three overlap.
TEST_F(LevelContentTest, UnloadDuringALoadEndsItAsCanceledAndALaterLoadWorks) {
    Cache(plain);
    const auto content = ContentOf(plain);
    // Every worker is held until the loads have been started and the unload made: a worker that
    // read the bundle before the load awaited it would let the whole load finish inside Load().
    WorkerGate gate;
    const Task<LoadResult> first = content->Load();
    EXPECT_TRUE(content->IsLoading());
    const Task<LoadResult> joined = content->Load();
    content->Unload();
    const Task<LoadResult> fresh = content->Load();
    // Has to come before the first Await: with every worker held, no load could finish and the
    // wait would not end.
    gate.Open();
    EXPECT_EQ(app->Await(first), LoadResult::Canceled);
    EXPECT_EQ(app->Await(joined), LoadResult::Canceled);
    EXPECT_EQ(app->Await(fresh), LoadResult::Success);
    EXPECT_TRUE(content->IsLoaded());
}

// The reports run from 0 to 1 without going back, and 0.95 marks the point between the opened
// bundle and the started level. That value is searched for with exact equality, so it has to be
// reported as precisely this float.
TEST_F(LevelContentTest, LoadResourcesReportsProgressAndStartsTheLevel) {
    const auto level = LevelOf(plain);
    int inited = 0;
    level->Progress().Inited().Subscribe([&] { ++inited; });
    std::vector<float> reports;
    EXPECT_EQ(app->Await(level->LoadResources([&](float value) { reports.push_back(value); })), LoadResult::Success);
    ASSERT_GE(reports.size(), 3u);
    EXPECT_FLOAT_EQ(reports.front(), 0.0f);
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);
    EXPECT_NE(std::find(reports.begin(), reports.end(), 0.95f), reports.end());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    for (float value : reports) {
        EXPECT_LE(value, 1.0f);
    }
    EXPECT_TRUE(level->Progress().IsInited());
    EXPECT_EQ(level->Progress().TotalCount(), plain.ItemCount);
    EXPECT_EQ(level->Progress().FoundedCount(), 0);
    // Inited is raised once for the start of the level, although loading passes through several
    // stages.
    EXPECT_EQ(inited, 1);
    EXPECT_TRUE(level->Resources().IsLoaded());

    reports.clear();
    EXPECT_EQ(app->Await(level->LoadResources([&](float value) { reports.push_back(value); })), LoadResult::Success);
    EXPECT_EQ(reports, std::vector<float>{1.0f}) << "an already loaded level reports 1 alone";
}

TEST_F(LevelContentTest, AnInitBetweenTheDownloadAndTheStartOfTheLevelKeepsTheBundleItOpens) {
    // The level is being opened: its bundle is downloaded and open, its progress not started yet
    // (an unstarted level's progress has no content version). A level list's Init ends then.
    const auto level = LevelOf(plain);
    // Loads through Content directly. LoadResources would also start the progress, and the state
    // between the two steps would never be seen.
    ASSERT_EQ(app->Await(level->Content().Load()), LoadResult::Success);
    ASSERT_FALSE(level->Progress().IsInited());
    app->Await(level->Init());
    EXPECT_TRUE(std::filesystem::exists(level->ContentLocalPath())) << "the bundle in use stays cached";
    EXPECT_TRUE(level->Resources().IsLoaded());
}

TEST_F(LevelContentTest, ALevelLoadedWithoutInitKeepsItsSavedProgress) {
    std::string found;
    {
        // The inner block is the first run of the game: its level is gone before the second is
        // created, so the progress can reach the second one only through the file. The item's id
        // is copied into a string outside, as the data it comes from goes with the level.
        const auto played = LevelOf(plain);
        ASSERT_EQ(app->Await(played->LoadResources(nullptr)), LoadResult::Success);
        found = played->Resources().Data()->ItemIds().front();
        played->Progress().SetItem(found, true);
        // The find is written on a worker; the next run starts once it is on disk.
        ASSERT_TRUE(app->Pump([&] {
            std::ifstream in(DataStorage::LevelProgressPath(plain.Name), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            std::string error;
            const auto saved = LevelProgressData::FromRecord(bytes, error);
            const LevelProgressEntry* entry = saved ? saved->Find(found) : nullptr;
            return entry && entry->IsFound;
        }));
    }
    // The next run opens the level straight away, before any button has read its progress.
    const auto level = LevelOf(plain);
    ASSERT_EQ(app->Await(level->LoadResources(nullptr)), LoadResult::Success);
    // LoadResources has to read the saved progress by itself here, as Init was never called. A
    // level started afresh would report 0 found items.
    EXPECT_TRUE(level->Progress().Item(found));
    EXPECT_EQ(level->Progress().FoundedCount(), 1);
}

// Damaged progress must not block a level: the bad file is set aside under the .corrupt name, the
// level starts with its full item count, and later finds are saved under the original name.
TEST_F(LevelContentTest, ALevelWithDamagedProgressPlaysAfreshAndCanBeFinished) {
    for (const std::string damage : {std::string(), std::string("\x82\xA4Ty", 5), std::string("garbage")}) {
        SCOPED_TRACE(damage);
        const auto path = DataStorage::LevelProgressPath(plain.Name);
        // Removes what the previous round set aside, so the check below proves that this round's
        // file was moved. Removing a file that doesn't exist is no error.
        std::filesystem::remove(path.string() + ".corrupt");
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary and closes at the end of the statement, so the damage is on
        // disk before the level is loaded.
        std::ofstream(path, std::ios::binary) << damage;

        // Opened straight from the start (as with --open-level), before any button read it.
        const auto level = LevelOf(plain);
        ASSERT_EQ(app->Await(level->LoadResources(nullptr)), LoadResult::Success);
        EXPECT_TRUE(std::filesystem::exists(path.string() + ".corrupt"));
        EXPECT_EQ(level->Progress().TotalCount(), plain.ItemCount);
        for (const std::string& id : level->Resources().Data()->ItemIds()) {
            level->Progress().SetItem(id, true);
        }
        EXPECT_TRUE(level->Progress().IsComplete());
        // Waits for the final state, each item present and found, and not just for some valid
        // record, because a file saved after an earlier find would also parse. It also keeps a
        // late write of this round from replacing the damage that the next round puts at the same
        // path.
        ASSERT_TRUE(app->Pump([&] {
            std::ifstream in(path, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            std::string error;
            const auto saved = LevelProgressData::FromRecord(bytes, error);
            return saved && static_cast<int>(saved->Map.size()) == plain.ItemCount &&
                   std::all_of(saved->Map.begin(), saved->Map.end(), [](const auto& e) { return e.IsFound; });
        }));
        level->Resources().Unload();
    }
}

// The file and the loaded data are independent: the bundle leaves the disk once every item is
// found, while the level on screen keeps its data until it is unloaded.
TEST_F(LevelContentTest, AFinishedLevelDeletesItsBundleButKeepsWhatIsLoaded) {
    const auto level = LevelOf(plain);
    ASSERT_EQ(app->Await(level->LoadResources(nullptr)), LoadResult::Success);
    for (const std::string& id : level->Resources().Data()->ItemIds()) {
        level->Progress().SetItem(id, true);
    }
    level->ClearLoadedResources();
    EXPECT_FALSE(std::filesystem::exists(level->ContentLocalPath()));
    EXPECT_TRUE(level->Resources().IsLoaded());
}

TEST_F(LevelContentTest, AFailedLoadResourcesEndsTheBarAndLeavesTheLevelUnstarted) {
    server.AddFault(Fault("404@Android/*"));
    const auto level = LevelOf(plain);
    std::vector<float> reports;
    EXPECT_EQ(app->Await(level->LoadResources([&](float value) { reports.push_back(value); })),
              LoadResult::ServerUnavailable);
    ASSERT_FALSE(reports.empty());
    EXPECT_FLOAT_EQ(reports.back(), 1.0f);
    EXPECT_EQ(std::find(reports.begin(), reports.end(), 0.95f), reports.end());
    EXPECT_FALSE(level->Progress().IsInited());
    EXPECT_TRUE(LoadingPool::IsEmpty());
}

}  // namespace
}  // namespace orvia
