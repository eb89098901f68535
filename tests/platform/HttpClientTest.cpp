/*
 * Checks HttpClient over real loopback connections: bodies into memory and into files, the failure
 * class of each kind of broken exchange, cancelling, shutdown, the thread on which awaiters
 * continue, and address normalization. Most tests talk to a ContentServer with faults switched on;
 * how a body ends is tested against a CannedHttpServer that sends fixed bytes. Transfers run on
 * the client's network thread while the test pumps its loop until the task is completed, so values
 * shared with a Progress callback are atomic or locked. File downloads are followed by a listing
 * of the target folder, because a failed one must leave nothing there.
 */
#include "platform/HttpClient.h"

#include "serve/ContentServer.h"
#include "support/CannedHttpServer.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::CannedHttpServer;
using testing::PatternBytes;
using testing::PumpUntil;
using testing::ReadText;
using testing::TempFolder;
using testing::WriteText;

// 307200 bytes, far more than the 1000 at which one row cuts the body and another limits it. Sent
// in pieces of 4096 it takes 75 of them, which leaves time to interrupt a transfer.
constexpr std::size_t BigSize = 300 * 1024;
// Makes exactly twelve of the 100-byte pieces in the slow drip row, whose timing is worked out
// from that count.
constexpr std::size_t DripSize = 1200;

// Names only, without subfolders and in no fixed order, so callers compare the count or a single
// name. The folder has to exist, or the iterator throws.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// The network thread's clock: real time, until a test starts stepping it; from then on it stands
// still but for the test's steps. A row about idle time then measures its own pacing, not how long
// a loaded machine kept the content server's thread from running.
class SteppedClock final : public IClock {
public:
    // The two clocks do not share a starting point, so time jumps at the switch. Stepping has to
    // begin before the request is sent, or a transfer would compare times from both.
    SteadyTime SteadyNow() const override { return _isStepped ? _steps.SteadyNow() : _real.SteadyNow(); }
    WallTime WallNow() const override { return _real.WallNow(); }
    void WaitUntil(SteadyTime until, const std::atomic<bool>& wake) const override { _real.WaitUntil(until, wake); }
    void WakeAll() const override { _real.WakeAll(); }

    void StartStepping() { _isStepped = true; }
    void Step(std::chrono::nanoseconds span) { _steps.Advance(span); }

private:
    RealClock _real;
    FakeClock _steps;
    // Atomic because the test's thread sets it while the network thread reads the time.
    std::atomic<bool> _isStepped{false};
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        _big = PatternBytes(BigSize);
        WriteText(_folder / "root/small.txt", "hello from the content server");
        WriteText(_folder / "root/empty.txt", "");
        WriteText(_folder / "root/Android/big.bin", _big);
        WriteText(_folder / "root/drip.bin", PatternBytes(DripSize, 2));
        // Kept beside the served root and not inside it, so a listing shows nothing but what the
        // client wrote.
        std::filesystem::create_directories(_folder / "downloads");
        ASSERT_TRUE(_server.Start(0));
    }

    std::string Url(const std::string& path) const { return _server.BaseUrl() + path; }
    std::filesystem::path Target(const std::string& name = "target.bin") const { return _folder / "downloads" / name; }

    // Sends and pumps frames until the task finishes.
    Task<HttpResponse> Run(HttpRequest request, std::stop_token token = {}) {
        Task<HttpResponse> task = _client.Send(std::move(request), std::move(token));
        // An expectation only: if the pump gives up, the unfinished task is still returned and the
        // test is already marked as failed.
        EXPECT_TRUE(PumpUntil(_loop, [&] { return task.IsCompleted(); }));
        return task;
    }

    TempFolder _folder;
    std::string _big;
    ContentServer _server{_folder / "root"};
    test::TaskTestLoop _loop;
    SteppedClock _clock;
    // Declared last and so destroyed first: the network thread reads _clock and may be writing
    // into _folder, and both have to outlive it.
    HttpClient _client{&_clock};
};

TEST_F(HttpClientTest, GetsABodyIntoMemory) {
    const Task<HttpResponse> task = Run({.Url = Url("Android/big.bin")});
    const HttpResponse& response = task.Result();
    EXPECT_EQ(response.Failure, HttpFailure::None) << response.Message;
    EXPECT_EQ(response.Status, 200);
    EXPECT_EQ(response.BytesReceived, BigSize);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two bodies of 300 KiB.
    EXPECT_TRUE(response.Body == _big);
    EXPECT_EQ(_client.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, StreamsABodyIntoTheTargetFileWithProgress) {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    HttpRequest request{.Url = Url("Android/big.bin"), .TargetFile = Target()};
    // Runs on the network thread, hence the lock. Capturing locals by reference works because
    // Run() waits for the transfer to finish before they go out of scope.
    request.Progress = [&](std::uint64_t received, std::uint64_t total) {
        std::lock_guard lock(mutex);
        reports.emplace_back(received, total);
    };
    const Task<HttpResponse> task = Run(std::move(request));
    const HttpResponse& response = task.Result();
    ASSERT_EQ(response.Failure, HttpFailure::None) << response.Message;
    EXPECT_TRUE(response.Body.empty());
    EXPECT_TRUE(ReadText(Target()) == _big);
    // Nothing but the target is left beside it.
    EXPECT_EQ(FilesIn(_folder / "downloads"), std::vector<std::string>{"target.bin"});

    std::lock_guard lock(mutex);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, BigSize);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // A report without any bytes may come before the length is known, so the total is checked
        // only once bytes have arrived.
        if (reports[i].first > 0) {
            EXPECT_EQ(reports[i].second, BigSize) << "report " << i;
        }
        if (i > 0) {
            EXPECT_GT(reports[i].first, reports[i - 1].first) << "reports only come with new bytes";
        }
    }
}

// No piece of a body ever arrives here, so creating the file must not depend on the first write.
TEST_F(HttpClientTest, AnEmptyBodyStillMakesTheFile) {
    const Task<HttpResponse> task = Run({.Url = Url("empty.txt"), .TargetFile = Target("empty.txt")});
    ASSERT_EQ(task.Result().Failure, HttpFailure::None) << task.Result().Message;
    ASSERT_TRUE(std::filesystem::exists(Target("empty.txt")));
    EXPECT_EQ(std::filesystem::file_size(Target("empty.txt")), 0u);
}

// One row per way an exchange can go wrong (and the two slow ways it must still go right). Each
// row runs into memory and into a file; a failed file download leaves nothing in the folder.
struct ExchangeCase {
    const char* name;
    // Sets up the server before each of the two passes; null leaves it as it is.
    std::function<void(ContentServer&)> arrange;
    // A path below the server's address, or a whole address if it contains "://".
    std::string path;
    // Runs after the test has filled in its own values, so a row can override any of them; null
    // changes nothing.
    std::function<void(HttpRequest&, SteppedClock&)> adjust;
    HttpFailure expected;
    // 0 if the exchange ended before a status line arrived. A failure during the body keeps the
    // status already received, so a truncated body reports 200 together with ReceiveFailure.
    int status;
};

// GoogleTest finds this function by the argument's type and prints the row's name instead of its
// raw bytes.
void PrintTo(const ExchangeCase& row, std::ostream* out) { *out << row.name; }

class HttpClientExchangeTest : public HttpClientTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(HttpClientExchangeTest, EndsWithTheRightFailureClass) {
    const ExchangeCase& row = GetParam();
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "into a file" : "into memory");
        if (row.arrange) {
            // Applied again on each pass, because the end of the loop clears the faults.
            row.arrange(_server);
        }
        HttpRequest request{.Url = row.path.find("://") == std::string::npos ? Url(row.path) : row.path};
        request.ConnectTimeout = 5s;
        if (toFile) {
            request.TargetFile = Target();
        }
        if (row.adjust) {
            row.adjust(request, _clock);
        }
        const Task<HttpResponse> task = Run(std::move(request));
        const HttpResponse& response = task.Result();
        // The names are compared rather than the values, so a failing row says which class it got.
        EXPECT_EQ(HttpFailureName(response.Failure), HttpFailureName(row.expected)) << response.Message;
        EXPECT_EQ(response.Status, row.status);
        if (row.expected == HttpFailure::None) {
            if (toFile) {
                EXPECT_TRUE(std::filesystem::exists(Target()));
                // Removing the target makes the empty-folder check below useful for successes too:
                // whatever is still there would be a leftover temporary file.
                std::filesystem::remove(Target());
            } else {
                EXPECT_FALSE(response.Body.empty());
            }
        } else {
            EXPECT_TRUE(response.Body.empty());
            EXPECT_FALSE(response.Message.empty());
        }
        EXPECT_TRUE(FilesIn(_folder / "downloads").empty());
        _server.ClearFaults();
        _server.SetRefusing(false);
    }
}

// Builds a fault without a path pattern, so it applies to whichever file a row asks for. Arguments
// that the given kind does not need keep their defaults.
ContentFaultRule Rule(ContentFault kind, std::chrono::milliseconds wait = 0ms, std::size_t bytes = 0, int status = 404) {
    ContentFaultRule rule;
    rule.Kind = kind;
    rule.Wait = wait;
    rule.Bytes = bytes;
    rule.Status = status;
    return rule;
}

// The timing rows come in pairs. Silence is ended once by the idle timeout and once by the time
// limit. A delay of 600 ms exceeds an idle timeout of 150 ms and fails, while one of 100 ms stays
// below 1000 ms and succeeds. The .invalid domain is reserved and does not resolve, so that row
// needs no outside server.
const ExchangeCase ExchangeCases[] = {
    {"Refused", [](ContentServer& server) { server.SetRefusing(true); }, "small.txt", nullptr,
     HttpFailure::ConnectFailure, 0},
    {"NothingListening", [](ContentServer& server) { server.Stop(); }, "small.txt", nullptr,
     HttpFailure::ConnectFailure, 0},
    {"MissingFile", nullptr, "nothing/here.bin", nullptr, HttpFailure::ProtocolError, 404},
    {"Status404", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Status, 0ms, 0, 404)); },
     "small.txt", nullptr, HttpFailure::ProtocolError, 404},
    {"Status500", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Status, 0ms, 0, 500)); },
     "small.txt", nullptr, HttpFailure::ProtocolError, 500},
    {"TruncatedBody", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Truncate, 0ms, 1000)); },
     "Android/big.bin", nullptr, HttpFailure::ReceiveFailure, 200},
    {"SilenceHitsTheIdleTimeout", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Silence)); },
     "small.txt", [](HttpRequest& request, SteppedClock&) { request.IdleTimeout = 150ms; }, HttpFailure::Timeout, 0},
    {"SilenceHitsTheTimeLimit", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Silence)); },
     "small.txt", [](HttpRequest& request, SteppedClock&) { request.TimeLimit = 150ms; }, HttpFailure::Timeout, 0},
    {"DelayLongerThanTheIdleTimeout",
     [](ContentServer& server) { server.AddFault(Rule(ContentFault::Delay, 600ms)); }, "small.txt",
     [](HttpRequest& request, SteppedClock&) { request.IdleTimeout = 150ms; }, HttpFailure::Timeout, 0},
    {"DelayShorterThanTheIdleTimeout",
     [](ContentServer& server) { server.AddFault(Rule(ContentFault::Delay, 100ms)); }, "small.txt",
     [](HttpRequest& request, SteppedClock&) { request.IdleTimeout = 1000ms; }, HttpFailure::None, 200},
    // Twelve pieces 40 ms apart. The idle timer's clock moves 100 ms with each report of new bytes
    // and only then: about 1.3 s in all, eight idle timeouts long, never idle for one.
    {"SlowDripKeepsGoing", [](ContentServer& server) { server.AddFault(Rule(ContentFault::Drip, 40ms, 100)); },
     "drip.bin",
     [](HttpRequest& request, SteppedClock& clock) {
         request.IdleTimeout = 160ms;
         // This runs before the request is sent, so the transfer sees one clock from start to end.
         // A step of 100 ms stays below the 160 ms timeout, and without new bytes the clock does
         // not move at all.
         clock.StartStepping();
         request.Progress = [&clock](std::uint64_t, std::uint64_t) { clock.Step(100ms); };
     },
     HttpFailure::None, 200},
    {"BodyLargerThanAllowed", nullptr, "Android/big.bin",
     [](HttpRequest& request, SteppedClock&) { request.MaxBodyBytes = 1000; }, HttpFailure::MessageLengthLimitExceeded, 200},
    {"UnknownHost", nullptr, "http://content.invalid/small.txt", nullptr, HttpFailure::NameResolutionFailure, 0},
    {"NotAnHttpAddress", nullptr, "ftp://127.0.0.1/small.txt", nullptr, HttpFailure::UnknownError, 0},
};

// The row's name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Rows, HttpClientExchangeTest, ::testing::ValuesIn(ExchangeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, CancellingMidTransferLeavesNoFile) {
    // 75 pieces with 20 ms between them take about 1.5 s, so the transfer is still running when
    // the first reported bytes lead to the cancel.
    _server.AddFault(Rule(ContentFault::Drip, 20ms, 4096));
    std::atomic<std::uint64_t> received{0};
    HttpRequest request{.Url = Url("Android/big.bin"), .TargetFile = Target()};
    request.Progress = [&](std::uint64_t bytes, std::uint64_t) { received = bytes; };
    std::stop_source cancel;
    Task<HttpResponse> task = _client.Send(std::move(request), cancel.get_token());
    // Waiting for reported bytes makes sure the cancel hits the middle of the body and not the
    // time before the connection.
    ASSERT_TRUE(PumpUntil(_loop, [&] { return received.load() > 0; }));
    // Part of the body is on disk now, in the temporary file.
    EXPECT_EQ(FilesIn(_folder / "downloads").size(), 1u);
    cancel.request_stop();
    ASSERT_TRUE(PumpUntil(_loop, [&] { return task.IsCompleted(); }));

    EXPECT_EQ(task.Result().Failure, HttpFailure::RequestCanceled);
    EXPECT_LT(task.Result().BytesReceived, BigSize);
    // Cancelling also removes the temporary file, and it has done so by the time the task is
    // completed.
    EXPECT_TRUE(FilesIn(_folder / "downloads").empty());
    EXPECT_EQ(_client.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, ACancelledTokenSendsNothing) {
    std::stop_source cancel;
    cancel.request_stop();
    const Task<HttpResponse> task = Run({.Url = Url("small.txt")}, cancel.get_token());
    EXPECT_EQ(task.Result().Failure, HttpFailure::RequestCanceled);
    // The server's count shows that no request arrived: a token that is already stopped ends the
    // task before anything is sent.
    EXPECT_EQ(_server.RequestCount(), 0u);
}

TEST_F(HttpClientTest, AHungTransferDoesNotHoldUpOthers) {
    _server.AddFault([] {
        ContentFaultRule rule = Rule(ContentFault::Silence);
        // Limits the silence to one folder, so the requests for small.txt are answered normally.
        rule.PathPattern = "Android/*";
        return rule;
    }());
    std::stop_source cancel;
    Task<HttpResponse> hung = _client.Send({.Url = Url("Android/big.bin")}, cancel.get_token());
    // Goes on only when the server is really holding the first request; otherwise the others might
    // finish before there is a hung transfer to disturb them.
    ASSERT_TRUE(_server.WaitForStalled(1, 10s));

    std::vector<Task<HttpResponse>> others;
    for (int i = 0; i < 6; ++i) {
        others.push_back(_client.Send({.Url = Url("small.txt")}));
    }
    ASSERT_TRUE(PumpUntil(_loop, [&] {
        return std::all_of(others.begin(), others.end(), [](const auto& task) { return task.IsCompleted(); });
    }));
    for (const auto& task : others) {
        EXPECT_EQ(task.Result().Body, "hello from the content server");
    }
    // The hung transfer still has to be open here. Had it ended earlier, the others might have
    // finished only because it got out of their way.
    EXPECT_FALSE(hung.IsCompleted());
    cancel.request_stop();
    ASSERT_TRUE(PumpUntil(_loop, [&] { return hung.IsCompleted(); }));
    EXPECT_EQ(hung.Result().Failure, HttpFailure::RequestCanceled);
}

TEST_F(HttpClientTest, ShutdownEndsTransfersAndRefusesNewOnes) {
    _server.AddFault(Rule(ContentFault::Silence));
    Task<HttpResponse> hung = _client.Send({.Url = Url("small.txt"), .TargetFile = Target()});
    // Makes sure that the shutdown meets a transfer already under way.
    ASSERT_TRUE(_server.WaitForStalled(1, 10s));
    _client.Shutdown();
    ASSERT_TRUE(PumpUntil(_loop, [&] { return hung.IsCompleted(); }));
    EXPECT_EQ(hung.Result().Failure, HttpFailure::RequestCanceled);
    EXPECT_TRUE(FilesIn(_folder / "downloads").empty());

    // After the shutdown a request still gets a finished task, with RequestCanceled, so a caller
    // awaiting it does not hang.
    const Task<HttpResponse> late = Run({.Url = Url("small.txt")});
    EXPECT_EQ(late.Result().Failure, HttpFailure::RequestCanceled);
    EXPECT_EQ(_client.ActiveCount(), 0u);
}

// The last owner may let the client go on the network thread itself (a coroutine holding it that
// ends there); the thread ends its transfers and finishes on its own instead of taking the
// process down.
TEST_F(HttpClientTest, TheLastOwnerMayLetTheClientGoOnItsNetworkThread) {
    auto client = std::make_shared<HttpClient>(&_clock);
    std::atomic<bool> released{false};
    HttpRequest request{.Url = Url("Android/big.bin"), .TargetFile = Target()};
    request.Progress = [&](std::uint64_t received, std::uint64_t) {
        // The exchange lets exactly one report release the client, even if further reports follow.
        if (received > 0 && !released.exchange(true)) {
            client.reset();
        }
    };
    // At 5 ms a piece the 75 pieces need about 375 ms, so most of the body is outstanding when the
    // first report drops the client, and the download has to end as cancelled.
    _server.AddFault(Rule(ContentFault::Drip, 5ms, 4096));
    Task<HttpResponse> download = client->Send(std::move(request));
    ASSERT_TRUE(PumpUntil(_loop, [&] { return download.IsCompleted(); }));
    EXPECT_TRUE(released.load());
    EXPECT_EQ(download.Result().Failure, HttpFailure::RequestCanceled);
    EXPECT_TRUE(FilesIn(_folder / "downloads").empty()) << "the cut-off download left its part file";
}

// Awaits a download and notes where the coroutine continued.
Task<> AwaitAndNoteThread(HttpClient& client, std::string url, bool fromWorker, std::atomic<int>& where) {
    if (fromWorker) {
        // Moves the coroutine to a pool thread before it sends and awaits, so the continuation is
        // expected on a worker too.
        co_await SwitchToThreadPool();
    }
    HttpRequest request{.Url = std::move(url)};
    Task<HttpResponse> download = client.Send(std::move(request));
    // The next line records where the await continued: 1 for the main thread, 2 for a pool worker,
    // 3 for any other thread, such as the client's own.
    const HttpResponse response = co_await download;
    where = MainThreadHelper::IsMainThread() ? 1 : ThreadPool::IsWorkerThread() ? 2 : 3;
    EXPECT_TRUE(response.IsSuccess()) << response.Message;
}

TEST_F(HttpClientTest, AwaitersContinueOnTheMainThreadOrOnAWorker) {
    std::atomic<int> mainWhere{0};
    std::atomic<int> workerWhere{0};
    // The coroutines hold the client and the counters by reference, so both tasks have to finish
    // before the test returns. The address is passed by value, because its temporary is gone
    // before the coroutine ends.
    const Task<> fromMain = AwaitAndNoteThread(_client, Url("small.txt"), false, mainWhere);
    const Task<> fromWorker = AwaitAndNoteThread(_client, Url("small.txt"), true, workerWhere);
    ASSERT_TRUE(PumpUntil(_loop, [&] { return fromMain.IsCompleted() && fromWorker.IsCompleted(); }));
    EXPECT_EQ(mainWhere.load(), 1);
    EXPECT_EQ(workerWhere.load(), 2) << "a worker's continuation must not run on the network thread";
}

// How a body ends decides whether it can be trusted: a length announced and met, or a chunked
// body ended by its last chunk, is whole; a body that only ended because the server closed the
// connection may have been cut off anywhere, so it is a failure unless the caller checks it
// itself (HttpBodyEnd::KnownOrClosed). Each row runs into memory and into a file, both ways; a
// failure leaves nothing in the folder.
struct BodyEndCase {
    const char* name;
    // The complete response as the server sends it, including whatever is missing or cut off.
    std::string answer;
    HttpFailure expected;  // with HttpBodyEnd::Known
    // Also the value the response itself has to report. For these rows, and no others,
    // HttpBodyEnd::KnownOrClosed turns the failure into a success.
    bool isCloseDelimited;
    // Compared only after a success. The close-delimited rows fill it in although they fail with
    // Known, because their second way succeeds.
    std::string body;
};

void PrintTo(const BodyEndCase& row, std::ostream* out) { *out << row.name; }

// Twenty bytes, and the table relies on that: a Content-Length of 20 is met, one of 40 is not, and
// two chunks of ten make up the whole. It has to be defined before the table, which copies it
// during initialization.
const std::string Whole = "0123456789abcdefghij";

std::string Answer(const std::string& statusLine, const std::string& headers, const std::string& body) {
    return CannedHttpServer::Compose(statusLine, headers, body);
}

// Chunk sizes are hexadecimal, so "a" announces ten bytes; the cut-off row delivers three of the
// second ten. One row spells its header in lower case, since header names ignore case. A 204
// answer has no body by definition, so its end is known without a length.
const BodyEndCase BodyEndCases[] = {
    {"LengthMet", Answer("HTTP/1.1 200 OK", "Content-Length: 20\r\n", Whole), HttpFailure::None, false, Whole},
    {"LengthNotMet", Answer("HTTP/1.1 200 OK", "content-length: 40\r\n", Whole), HttpFailure::ReceiveFailure, false,
     ""},
    {"ChunkedEnded",
     Answer("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "a\r\n0123456789\r\na\r\nabcdefghij\r\n0\r\n\r\n"),
     HttpFailure::None, false, Whole},
    {"ChunkedCutOff", Answer("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "a\r\n0123456789\r\na\r\nabc"),
     HttpFailure::ReceiveFailure, false, ""},
    {"ChunkedWithoutItsLastChunk",
     Answer("HTTP/1.1 200 OK", "Transfer-Encoding: chunked\r\n", "a\r\n0123456789\r\na\r\nabcdefghij\r\n"),
     HttpFailure::ReceiveFailure, false, ""},
    {"ClosedWithoutLength", Answer("HTTP/1.1 200 OK", "Connection: close\r\n", "0123456789"),
     HttpFailure::ReceiveFailure, true, "0123456789"},
    {"OldServerClosedWithoutLength", Answer("HTTP/1.0 200 OK", "", "0123456789"), HttpFailure::ReceiveFailure, true,
     "0123456789"},
    {"NoContent", Answer("HTTP/1.1 204 No Content", "", ""), HttpFailure::None, false, ""},
};

class HttpClientBodyEndTest : public ::testing::TestWithParam<BodyEndCase> {
protected:
    TempFolder _folder;
    test::TaskTestLoop _loop;
    RealClock _clock;
    HttpClient _client{&_clock};
};

TEST_P(HttpClientBodyEndTest, TrustsOnlyABodyWhoseEndIsKnown) {
    const BodyEndCase& row = GetParam();
    // Gives the same answer whatever is asked, for all four passes of the loops below.
    CannedHttpServer server([&](const std::string&) { return row.answer; });
    ASSERT_TRUE(server.IsRunning());
    std::filesystem::create_directories(_folder / "downloads");
    const std::filesystem::path target = _folder / "downloads/target.bin";
    for (const HttpBodyEnd accepted : {HttpBodyEnd::Known, HttpBodyEnd::KnownOrClosed}) {
        for (const bool toFile : {false, true}) {
            SCOPED_TRACE(std::string(toFile ? "into a file" : "into memory") +
                         (accepted == HttpBodyEnd::Known ? ", known end" : ", known end or closed"));
            HttpRequest request;
            request.Url = server.BaseUrl() + "file.bin";
            request.AcceptedEnd = accepted;
            if (toFile) {
                request.TargetFile = target;
            }
            Task<HttpResponse> task = _client.Send(std::move(request));
            ASSERT_TRUE(PumpUntil(_loop, [&] { return task.IsCompleted(); }));
            const HttpResponse& response = task.Result();
            // Accepting a closed end helps only where closing was the sole sign of the end. A body
            // that falls short of its announced length or lacks its last chunk is known to be
            // incomplete and fails both ways.
            const HttpFailure expected =
                accepted == HttpBodyEnd::KnownOrClosed && row.isCloseDelimited ? HttpFailure::None : row.expected;
            EXPECT_EQ(HttpFailureName(response.Failure), HttpFailureName(expected)) << response.Message;
            // The flag is set on failures as well, so a caller can tell an uncertain end from a
            // broken transfer.
            EXPECT_EQ(response.IsCloseDelimited, row.isCloseDelimited);
            if (expected == HttpFailure::None) {
                EXPECT_EQ(toFile ? ReadText(target) : response.Body, row.body);
                // The target has to go before the listing below and before the next pass writes
                // the same name.
                std::filesystem::remove(target);
            } else {
                EXPECT_TRUE(response.Body.empty());
                EXPECT_FALSE(response.Message.empty());
            }
            EXPECT_TRUE(FilesIn(_folder / "downloads").empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HttpClientBodyEndTest, ::testing::ValuesIn(BodyEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientUrlTest, NormalizesAddressesAndRefusesWhatIsNotHttp) {
    // A space becomes %20, while an existing %20 is kept and not escaped a second time. The two
    // UTF-8 bytes C3 A9 are escaped one by one. No value comes back for other schemes, an address
    // without a scheme, a port above 65535 or an empty text.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://127.0.0.1:8080/Android/a b/c.bundle", "http://127.0.0.1:8080/Android/a%20b/c.bundle"},
        {"https://cdn.example.com/x%20y.jpg", "https://cdn.example.com/x%20y.jpg"},
        {"http://h/\xC3\xA9t\xC3\xA9.jpg", "http://h/%C3%A9t%C3%A9.jpg"},
        {"ftp://h/file", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"Android/relative.bundle", std::nullopt},
        {"http://h:99999/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(HttpClient::NormalizeUrl(text), expected) << text;
    }
}

}  // namespace
}  // namespace orvia
