/*
 * Runs real HTTP transfers and downloads through WebSpacesService and checks how each one ends:
 * the result, the number of requests, the error reports, the log lines and the files left in the
 * cache. The fixture writes a small content tree, serves it on loopback and points the
 * process-wide host endpoint at it; a test then adds fault rules to the server, starts a task and
 * pumps the loop until the task completes. Error reports can arrive on another thread, so they are
 * gathered under a mutex. Request counts and reports add up over a test, so later expectations
 * include the earlier calls. Endpoint and subscription are global state and have to be put back
 * after each test.
 */
#include "content/WebSpacesService.h"

#include "analytics/Analytics.h"
#include "analytics/IAnalytics.h"
#include "content/ContentLoadError.h"
#include "save/DataStorage.h"
#include "save/PlayerDataProgress.h"
#include "serve/ContentServer.h"
#include "support/CannedHttpServer.h"
#include "support/LogCapture.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "tasks/MainThreadHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <mutex>
#include <variant>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::PatternBytes;
using testing::PumpUntil;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// 204800 bytes, which splits evenly where the tests need it: ten drip pieces of 20480, eight of
// 25600 or fifty of 4096.
constexpr std::size_t BundleSize = 200 * 1024;
// GetContentPath puts "Android/" in front, so this names the same file that SetUp writes below the
// server's root. If the two drift apart, the transfers meet a missing file.
const std::string BundleName = WebSpacesService::GetContentPath("lvl/pack3/house");

// With times left at -1 the fault hits all three attempts of a transfer; a count of 1 or 2 lets a
// later attempt through, as the table rows with a final success rely on.
ContentFaultRule Rule(ContentFault kind, int times = -1) {
    ContentFaultRule rule;
    rule.Kind = kind;
    rule.Times = times;
    return rule;
}

ContentFaultRule StatusRule(int status, int times = -1) {
    ContentFaultRule rule = Rule(ContentFault::Status, times);
    rule.Status = status;
    return rule;
}

// The rule keeps the unlimited count from Rule. For Drip, wait is the pause between pieces and
// bytes the size of a piece; kinds that need no size leave it at 0.
ContentFaultRule TimedRule(ContentFault kind, std::chrono::milliseconds wait, std::size_t bytes = 0) {
    ContentFaultRule rule = Rule(kind);
    rule.Wait = wait;
    rule.Bytes = bytes;
    return rule;
}

// std::count returns a signed type, while the callers compare with unsigned literals such as 3u;
// the cast keeps both sides of EXPECT_EQ unsigned.
std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// A content server on loopback with the demo layout, the data folder in a temporary folder, and
// a service with a short idle timeout so that silent servers fail in a fraction of a second.
class WebSpacesServiceTest : public ::testing::Test {
protected:
    // The base URL is read after Start, because with port 0 the port is known only once the server
    // listens. The data directory is set before a test asks for Target(), whose path depends on
    // it.
    void SetUp() override {
        _bundle = PatternBytes(BundleSize);
        WriteText(_folder / "root/config.json", "{\"CategoryOrder\": [], \"Packs\": []}");
        WriteText(_folder / "root/Android/lvl/pack3/house", _bundle);
        DataStorage::SetDataDirectory(_folder / "data");
        ASSERT_TRUE(_server.Start(0));
        WebSpacesService::SetHostEndpoint(_server.BaseUrl());
        // The callback captures the fixture, so the subscription must not outlive it; TearDown
        // ends it. The lock is needed because a report may be raised away from the test thread.
        _subscription = ContentLoadError::Reported().Subscribe([this](std::string error) {
            std::lock_guard lock(_mutex);
            _reported.push_back(std::move(error));
        });
    }

    // Unsubscribing comes first, while _mutex and _reported still exist. The endpoint is reset
    // because it is shared by the whole process, and the address test expects the default when it
    // begins.
    void TearDown() override {
        ContentLoadError::Reported().Unsubscribe(_subscription);
        WebSpacesService::SetHostEndpoint("");
    }

    template <typename T>
    T Await(Task<T> task) {
        // Pumping the loop, rather than blocking on the result, lets work queued for the main
        // thread run while the task is pending.
        EXPECT_TRUE(PumpUntil(_loop, [&] { return task.IsCompleted(); }));
        return task.Result();
    }

    // Returns a copy made under the lock, so a test can compare it while the callback remains free
    // to append.
    std::vector<std::string> Reported() {
        std::lock_guard lock(_mutex);
        return _reported;
    }

    // Lists one level only, which is enough to reveal a temporary file beside the target. The
    // iterator throws if the folder does not exist, so call this once a transfer or a test has
    // created it.
    std::vector<std::string> ContentFolderFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(DataStorage::ContentDirectory())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // The level name gains an extension on the way: "house" ends up as house.bundle, the name the
    // success rows look for.
    std::filesystem::path Target() const { return DataStorage::LevelContentPath("house"); }

    // Declaration order matters from here on: the server takes its root from _folder, the client
    // holds a pointer to _clock, and the services share _client. Destruction runs backwards, so
    // the services go before the clock and the folder goes last.
    TempFolder _folder;
    std::string _bundle;
    ContentServer _server{_folder / "root"};
    test::TaskTestLoop _loop;
    RealClock _clock;
    std::shared_ptr<HttpClient> _client = std::make_shared<HttpClient>(&_clock);
    WebSpacesService _service{_client, {.IdleTimeout = 200ms}};
    // For tests that are not about idle time: a content server thread kept from running on a
    // loaded machine never outlasts this one.
    WebSpacesService _patientService{_client, {.IdleTimeout = 60s}};
    // Guards _reported, which the subscription callback fills and Reported() copies.
    std::mutex _mutex;
    std::vector<std::string> _reported;
    SubscriptionId _subscription = 0;
};

// ---- The failure table, for a bundle transfer -----------------------------------------------

struct TransferCase {
    const char* name;
    // May be null, as in the first row; the server then answers without a fault.
    std::function<void(ContentServer&)> arrange;
    LoadResult expected;
    // Counts what reached the server, not what the client tried: a refused connection gives 0.
    std::size_t requests;
    // One entry per failed attempt that counts as a content error, in order. A lost connection
    // adds nothing.
    std::vector<std::string> reports;
    // Rows about idle time keep a short one; the others get one that a content server thread
    // kept from running on a loaded machine never outlasts.
    std::chrono::milliseconds idleTimeout = std::chrono::seconds(60);
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TransferCase. Without it a failing row would be printed as raw bytes.
void PrintTo(const TransferCase& row, std::ostream* out) { *out << row.name; }

class WebSpacesServiceTransferTest : public WebSpacesServiceTest, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(WebSpacesServiceTransferTest, EndsAsTheTableSaysAndLeavesNoFileUnlessComplete) {
    const TransferCase& row = GetParam();
    if (row.arrange) {
        row.arrange(_server);
    }
    // A stale copy is in the cache: it goes before the transfer starts, whatever the outcome.
    WriteText(Target(), "an older bundle");

    // Built per row, because the idle timeout is fixed when the service is constructed and the
    // fixture's two services cover only 200 ms and 60 s.
    WebSpacesService service(_client, {.IdleTimeout = row.idleTimeout});
    const LoadResult result = Await(service.TransferBundle(BundleName, Target(), nullptr, {}));

    // Comparing names instead of enum values makes a failure readable.
    EXPECT_EQ(LoadResultName(result), LoadResultName(row.expected));
    EXPECT_EQ(_server.RequestCount(), row.requests);
    EXPECT_EQ(Reported(), row.reports);
    if (row.expected == LoadResult::Success) {
        // EXPECT_TRUE on the comparison keeps a mismatch from printing two bodies of 200 KB.
        EXPECT_TRUE(ReadText(Target()) == _bundle);
        EXPECT_EQ(ContentFolderFiles(), std::vector<std::string>{"house.bundle"});
    } else {
        EXPECT_FALSE(std::filesystem::exists(Target()));
        EXPECT_TRUE(ContentFolderFiles().empty()) << "no temporary file is left behind";
    }
}

// This and the next constant must stay above TransferCases: objects in one source file are
// initialised from top to bottom, and the table copies both.
const std::vector<std::string> NoReports;
const std::vector<std::string> ThreeProtocolErrors{"ProtocolError", "ProtocolError", "ProtocolError"};

// Bad statuses and truncated bodies are reported and tried up to three times, while refusal and
// silence end the transfer at once without a report. For example, a 404 limited to two uses fails
// attempts one and two and lets the third through: 3 requests, 2 reports, Success. The last value
// of a row replaces the 60 s idle timeout; a 600 ms delay against 200 ms is lost, whereas 40 ms
// against 1000 ms passes.
const TransferCase TransferCases[] = {
    {"Complete", nullptr, LoadResult::Success, 1, NoReports},
    {"NotFoundIsTriedThreeTimes", [](ContentServer& s) { s.AddFault(StatusRule(404)); },
     LoadResult::ServerUnavailable, 3, ThreeProtocolErrors},
    {"ServerErrorIsTriedThreeTimes", [](ContentServer& s) { s.AddFault(StatusRule(500)); },
     LoadResult::ServerUnavailable, 3, ThreeProtocolErrors},
    {"TruncatedBodyIsTriedThreeTimes",
     [](ContentServer& s) { s.AddFault(TimedRule(ContentFault::Truncate, 0ms, 5000)); },
     LoadResult::ServerUnavailable, 3, {"ReceiveFailure", "ReceiveFailure", "ReceiveFailure"}},
    {"OneServerErrorThenSuccess", [](ContentServer& s) { s.AddFault(StatusRule(500, 1)); }, LoadResult::Success, 2,
     {"ProtocolError"}},
    {"TwoNotFoundThenSuccess", [](ContentServer& s) { s.AddFault(StatusRule(404, 2)); }, LoadResult::Success, 3,
     {"ProtocolError", "ProtocolError"}},
    {"RefusedIsNotRetried", [](ContentServer& s) { s.SetRefusing(true); }, LoadResult::ConnectionLost, 0, NoReports},
    {"SilenceIsConnectionLostWithoutRetry", [](ContentServer& s) { s.AddFault(Rule(ContentFault::Silence)); },
     LoadResult::ConnectionLost, 1, NoReports, 200ms},
    {"DelayBeyondTheIdleTimeoutIsConnectionLost",
     [](ContentServer& s) { s.AddFault(TimedRule(ContentFault::Delay, 600ms)); }, LoadResult::ConnectionLost, 1,
     NoReports, 200ms},
    {"DelayWithinTheIdleTimeoutSucceeds", [](ContentServer& s) { s.AddFault(TimedRule(ContentFault::Delay, 40ms)); },
     LoadResult::Success, 1, NoReports, 1000ms},
    // Ten pieces 150 ms apart: one and a half idle timeouts in all, never one without a byte.
    {"SlowDripIsNeverCut", [](ContentServer& s) { s.AddFault(TimedRule(ContentFault::Drip, 150ms, BundleSize / 10)); },
     LoadResult::Success, 1, NoReports, 1000ms},
};

// The row name becomes part of the test name, so it has to be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, WebSpacesServiceTransferTest, ::testing::ValuesIn(TransferCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Records what reaches the analytics hub, on the main thread.
class RecordingAnalytics final : public AnalyticsCore::IAnalytics {
public:
    void SetUserData() override {}
    void SendCustomEvent(std::string_view eventName, const AnalyticsCore::AnalyticsParams& param) override {
        const AnalyticsCore::AnalyticsValue* error = param.Find("error");
        // Yields text such as "contentloaderror:ProtocolError". An event without an error
        // parameter, or with one that is not a string, keeps its name and colon with nothing after
        // it.
        events.push_back(std::string(eventName) + ":" +
                         (error && std::holds_alternative<std::string>(*error) ? std::get<std::string>(*error) : ""));
        // Stays false once a single event has come from another thread, so one check at the end
        // covers them all.
        isOnMainThread = isOnMainThread && MainThreadHelper::IsMainThread();
    }
    void SendTutorialStep(std::int32_t) override {}
    void SendBufferedEvents() override {}

    // Has no lock; it relies on the main-thread delivery that isOnMainThread verifies.
    std::vector<std::string> events;
    bool isOnMainThread = true;
};

TEST_F(WebSpacesServiceTest, EachFailedAttemptSendsAContentLoadErrorEventOnTheMainThread) {
    auto analytics = std::make_shared<RecordingAnalytics>();
    AnalyticsCore::Analytics::RegisterProvider(analytics);
    _server.AddFault(StatusRule(404));
    EXPECT_EQ(Await(_service.TransferBundle(BundleName, Target(), nullptr, {})), LoadResult::ServerUnavailable);
    _loop.Frame();  // the events queued by the last attempt
    EXPECT_EQ(analytics->events, std::vector<std::string>(3, "contentloaderror:ProtocolError"));
    EXPECT_TRUE(analytics->isOnMainThread);

    // A lost connection is no content load error.
    analytics->events.clear();
    // The 404 rule has no limit on its uses, so it is removed before the silent one is added.
    _server.ClearFaults();
    _server.AddFault(Rule(ContentFault::Silence));
    EXPECT_EQ(Await(_service.TransferBundle(BundleName, Target(), nullptr, {})), LoadResult::ConnectionLost);
    _loop.Frame();
    EXPECT_TRUE(analytics->events.empty());
    // The provider was registered through a static call, so it would otherwise stay in place
    // beyond this test.
    AnalyticsCore::Analytics::Reset();
}

// ---- Progress and cancellation ----------------------------------------------------------------

TEST_F(WebSpacesServiceTest, ProgressRisesToOneInWholePercents) {
    // Each of the eight pieces is 12.5 percent of the bundle. A raw fraction such as 0.125 would
    // fail the whole-percent check below, so the service has to round before it reports.
    _server.AddFault(TimedRule(ContentFault::Drip, 5ms, BundleSize / 8));
    std::mutex mutex;
    std::vector<float> progress;
    const LoadResult result = Await(_patientService.TransferBundle(BundleName, Target(), [&](float value) {
        std::lock_guard lock(mutex);
        progress.push_back(value);
    }, {}));
    ASSERT_EQ(result, LoadResult::Success);
    std::lock_guard lock(mutex);
    ASSERT_GE(progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.front(), 0.0f);
    EXPECT_EQ(progress.back(), 1.0f);
    for (const float value : progress) {
        // Compared with a small tolerance, because a value such as 0.07f times 100 need not come
        // out as exactly 7.
        EXPECT_FLOAT_EQ(value * 100.0f, std::round(value * 100.0f));
    }
}

TEST_F(WebSpacesServiceTest, CancellingMidTransferIsCanceledWithNoFileAndNoRetry) {
    // Fifty pieces 20 ms apart take about a second, which leaves time to cancel before the bundle
    // is complete.
    _server.AddFault(TimedRule(ContentFault::Drip, 20ms, 4096));
    std::atomic<float> progress{0.0f};
    std::stop_source cancel;
    Task<LoadResult> task = _service.TransferBundle(BundleName, Target(), [&](float value) { progress = value; },
                                                    cancel.get_token());
    // Progress above zero proves that part of the body has arrived, so the cancel falls inside the
    // transfer and not ahead of it.
    ASSERT_TRUE(PumpUntil(_loop, [&] { return progress.load() > 0.0f; }));
    cancel.request_stop();

    EXPECT_EQ(Await(task), LoadResult::Canceled);
    EXPECT_EQ(_server.RequestCount(), 1u);
    EXPECT_TRUE(ContentFolderFiles().empty());
    EXPECT_TRUE(Reported().empty());
}

TEST_F(WebSpacesServiceTest, ResettingTheApplicationCancelsTransfersInFlight) {
    _server.AddFault(Rule(ContentFault::Silence));
    Task<LoadResult> task = _service.TransferBundle(BundleName, Target(), nullptr, {});
    // Waits until the request is held at the server; a reset before that would test a transfer
    // that had not really begun.
    ASSERT_TRUE(_server.WaitForStalled(1, 10s));
    // The caller passed an empty stop token, so the cancellation has to come from the
    // application's own.
    MainThreadHelper::ResetApp();
    EXPECT_EQ(Await(task), LoadResult::Canceled);
    EXPECT_TRUE(ContentFolderFiles().empty());
}

TEST_F(WebSpacesServiceTest, AClosingApplicationStartsNoAttempt) {
    MainThreadHelper::Instance()->OnApplicationQuit();
    ASSERT_TRUE(MainThreadHelper::DisposeToken().stop_requested());

    EXPECT_EQ(Await(_service.TransferBundle(BundleName, Target(), nullptr, {})), LoadResult::Canceled);
    EXPECT_EQ(Await(_service.DownloadBytes("config.json")).first, LoadResult::Canceled);
    // The same shutdown surfaces here as ConnectionLost, not as the Canceled that the two calls
    // above return.
    EXPECT_EQ(Await(_service.DownloadFile<PlayerDataProgress>("PlayerData.bytes")).first, LoadResult::ConnectionLost);
    EXPECT_EQ(_server.RequestCount(), 0u);
}

// A server that announces no length and closes the connection half way through: a bundle or a
// catalogue cut off there must be a failed attempt, tried again and never kept. Only a caller that
// checks the file itself (a picture) takes such a body.
TEST_F(WebSpacesServiceTest, ABodyEndedByAClosedConnectionIsRetriedAndNeverKept) {
    // The response carries no Content-Length, so the closed connection is the sole sign that the
    // body is over, and the client cannot tell that only 102400 of 204800 bytes came.
    testing::CannedHttpServer server([&](const std::string&) {
        return testing::CannedHttpServer::Compose("HTTP/1.1 200 OK", "Connection: close\r\n",
                                                 _bundle.substr(0, BundleSize / 2));
    });
    ASSERT_TRUE(server.IsRunning());
    // Replaces the endpoint from SetUp, so the requests go to the canned server and are counted
    // there; TearDown restores the default.
    WebSpacesService::SetHostEndpoint(server.BaseUrl());
    const std::vector<std::string> threeReceiveFailures(3, "ReceiveFailure");

    EXPECT_EQ(Await(_patientService.TransferBundle(BundleName, Target(), nullptr, {})), LoadResult::ServerUnavailable);
    EXPECT_EQ(server.Requests(), 3);
    EXPECT_FALSE(std::filesystem::exists(Target()));
    EXPECT_TRUE(ContentFolderFiles().empty()) << "no temporary file is left behind";
    EXPECT_EQ(Reported(), threeReceiveFailures);

    const auto catalogue = Await(_patientService.DownloadBytes("config.json"));
    EXPECT_EQ(catalogue.first, LoadResult::ServerUnavailable);
    EXPECT_TRUE(catalogue.second.empty());
    // The count runs on through the test: three bundle attempts, three for the catalogue, then one
    // for the accepted transfer below, which makes seven.
    EXPECT_EQ(server.Requests(), 6);

    // KnownOrClosed accepts a close as the end of the body, so the same half file now succeeds at
    // the first attempt and is kept.
    EXPECT_EQ(Await(_patientService.TransferBundle(BundleName, Target(), nullptr, {}, HttpBodyEnd::KnownOrClosed)),
              LoadResult::Success);
    EXPECT_EQ(server.Requests(), 7);
    EXPECT_TRUE(ReadText(Target()) == _bundle.substr(0, BundleSize / 2));
}

// ---- In-memory downloads ----------------------------------------------------------------------

TEST_F(WebSpacesServiceTest, DownloadsBytesAndRetriesServerErrors) {
    const auto config = Await(_patientService.DownloadBytes("config.json"));
    EXPECT_EQ(config.first, LoadResult::Success);
    EXPECT_EQ(config.second, "{\"CategoryOrder\": [], \"Packs\": []}");

    _server.AddFault(StatusRule(500));
    const auto failed = Await(_patientService.DownloadBytes("config.json"));
    EXPECT_EQ(failed.first, LoadResult::ServerUnavailable);
    EXPECT_TRUE(failed.second.empty());
    // One request for the download that worked, three for the one that failed.
    EXPECT_EQ(_server.RequestCount(), 1u + 3u);
    EXPECT_EQ(Reported(), ThreeProtocolErrors);
}

TEST_F(WebSpacesServiceTest, AnInMemoryDownloadIsCanceledAfterThirtySeconds) {
    // Idle long enough never to fire while the fake clock races through the thirty seconds.
    WebSpacesService patient(_client, {.IdleTimeout = 60s});
    _server.AddFault(Rule(ContentFault::Silence));
    Task<std::pair<LoadResult, std::string>> task = patient.DownloadBytes("config.json");
    // The clock may only be advanced once the request is at the server, or the limit could expire
    // before anything was sent.
    ASSERT_TRUE(_server.WaitForStalled(1, 10s));

    _loop.RunFor(29s);
    EXPECT_FALSE(task.IsCompleted());
    // Brings the total to 30.5 s, just past the limit; at 29 s the task still had to be pending.
    _loop.RunFor(1500ms);
    EXPECT_EQ(Await(task).first, LoadResult::Canceled);
    EXPECT_EQ(_server.RequestCount(), 1u) << "the time limit is not retried";
}

TEST_F(WebSpacesServiceTest, DownloadsAndDecodesRecordFiles) {
    WriteText(_folder / "root/PlayerData.bytes", BinaryRecord::Encode(PlayerDataProgress{.HintCount = 7}));
    WriteText(_folder / "root/garbled.bytes", "not a record at all");
    LogCapture log;

    const auto record = Await(_patientService.DownloadFile<PlayerDataProgress>("PlayerData.bytes"));
    EXPECT_EQ(record.first, LoadResult::Success);
    ASSERT_TRUE(record.second);
    EXPECT_EQ(record.second->HintCount, 7);

    const auto garbled = Await(_patientService.DownloadFile<PlayerDataProgress>("garbled.bytes"));
    EXPECT_EQ(garbled.first, LoadResult::ContentIssue);
    EXPECT_FALSE(garbled.second);
    // The server answers properly each time, and it is decoding that fails. Counting by path
    // leaves out the earlier request for PlayerData.bytes.
    EXPECT_EQ(_server.RequestCount("garbled.bytes"), 3u) << "an unexpected error is retried";
    EXPECT_EQ(Count(log.Messages(spdlog::level::err), "[Remote data loader] Content request path : garbled.bytes"), 3u);
}

// ---- Unexpected errors and file-system errors -------------------------------------------------

TEST_F(WebSpacesServiceTest, AnUnparsableAddressIsAContentIssueWithTwoLogLinesPerAttempt) {
    // The endpoint gains a slash before the path is appended, which gives the text expected in the
    // log.
    WebSpacesService::SetHostEndpoint("no address here");
    LogCapture log;
    const auto result = Await(_service.DownloadBytes("config.json"));
    EXPECT_EQ(result.first, LoadResult::ContentIssue);
    const std::vector<std::string> errors = log.Messages(spdlog::level::err);
    EXPECT_EQ(Count(errors, "[Remote data loader] Content request path : no address here/config.json"), 3u);
    // Each of the three attempts writes the request-path line and one more, six in all and nothing
    // else at error level.
    EXPECT_EQ(errors.size(), 3u * 2u);
    EXPECT_EQ(_server.RequestCount(), 0u);
}

TEST_F(WebSpacesServiceTest, AFileSystemErrorIsServerUnavailableAndLogged) {
    // The cache entry is a folder with something in it: it cannot be deleted or replaced.
    WriteText(Target() / "stuck.txt", "x");
    LogCapture log;
    // The transfer clears the old cache entry first, and that fails on a folder with content. The
    // error is retried like a server error, hence three lines of each kind below.
    const LoadResult result = Await(_service.TransferBundle(BundleName, Target(), nullptr, {}));
    EXPECT_EQ(result, LoadResult::ServerUnavailable);
    const std::vector<std::string> errors = log.Messages(spdlog::level::err);
    EXPECT_EQ(Count(errors, "[Remote data loader] Content : " + BundleName), 3u);
    // Matched by prefix, since the rest of the line depends on where the server is listening.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                            [](const std::string& line) { return line.starts_with("[Remote data loader] Request path : "); }),
              3);
}

TEST_F(WebSpacesServiceTest, RefusesToWriteOutsideTheDataFolder) {
    // The second target begins with the content folder's path and then climbs out, so a plain
    // prefix comparison would let it through. The third is the data folder itself, which is no
    // valid file target either.
    for (const std::filesystem::path& target :
         {_folder / "elsewhere/house.bundle", DataStorage::ContentDirectory() / "../../escape.bundle",
          DataStorage::DataDirectory()}) {
        EXPECT_EQ(Await(_service.TransferBundle(BundleName, target, nullptr, {})), LoadResult::ContentIssue) << target;
    }
    // Not even the parent folder may be created, and the zero request count shows that the target
    // is checked before the network is used.
    EXPECT_FALSE(std::filesystem::exists(_folder / "elsewhere"));
    EXPECT_FALSE(std::filesystem::exists(_folder / "escape.bundle"));
    EXPECT_EQ(_server.RequestCount(), 0u);
}

TEST_F(WebSpacesServiceTest, SeveralTransfersRunAtOnce) {
    // Patient: four transfers at once on a loaded machine must not meet the short idle limit.
    WebSpacesService patient(_client, {.IdleTimeout = 60s});
    // The delay holds each answer back long enough for all four requests to be waiting together;
    // transfers run one after another would not reach four.
    _server.AddFault(TimedRule(ContentFault::Delay, 100ms));
    std::vector<Task<LoadResult>> tasks;
    for (const char* name : {"a", "b", "c", "d"}) {
        // Each transfer gets its own target file, so they share the source but do not replace each
        // other's result.
        tasks.push_back(patient.TransferBundle(BundleName, DataStorage::LevelContentPath(name), nullptr, {}));
    }
    ASSERT_TRUE(_server.WaitForStalled(4, 10s)) << "all four are at the server together";
    for (auto& task : tasks) {
        EXPECT_EQ(Await(task), LoadResult::Success);
    }
    EXPECT_TRUE(ReadText(DataStorage::LevelContentPath("d")) == _bundle);
}

// ---- Addresses --------------------------------------------------------------------------------

TEST(WebSpacesServiceAddressTest, ContentPathsAndTheHostEndpoint) {
    EXPECT_EQ(WebSpacesService::GetContentPath("lvl/pack3/house"), "Android/lvl/pack3/house");
    EXPECT_EQ(WebSpacesService::GetContentPath(""), "Android/");

    // Holds only if the tests before this one have put the endpoint back.
    EXPECT_EQ(WebSpacesService::HostEndpoint(), WebSpacesService::DefaultHostEndpoint);
    // The endpoint is stored with exactly one slash at its end, added if absent and not doubled if
    // present, so a content path can simply be appended to it.
    WebSpacesService::SetHostEndpoint("http://cdn.example.com/hidden");
    EXPECT_EQ(WebSpacesService::HostEndpoint(), "http://cdn.example.com/hidden/");
    WebSpacesService::SetHostEndpoint("http://cdn.example.com/");
    EXPECT_EQ(WebSpacesService::HostEndpoint(), "http://cdn.example.com/");
    WebSpacesService::SetHostEndpoint("");
    EXPECT_EQ(WebSpacesService::HostEndpoint(), WebSpacesService::DefaultHostEndpoint);
}

}  // namespace
}  // namespace orvia
