/*
 * Covers the parts of a single HTTP request that need no working download: which addresses the
 * constructor takes, and how failures are reported. Execute gives a pair of result and body, while
 * ContentLoadError receives a status name for failures that count as content errors. One test lets
 * a lookup fail, then shuts the client down under a hanging request, and compares the reports at
 * the end.
 */
#include "content/Request.h"

#include "content/ContentLoadError.h"
#include "serve/ContentServer.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::PumpUntil;
using testing::TempFolder;
using testing::WriteText;

TEST(RequestTest, TheConstructorRefusesWhatIsNotAnHttpAddress) {
    RealClock clock;
    HttpClient client(&clock);
    // A bare path has no scheme, and ftp is a scheme other than http. Both are refused while
    // constructing, so nothing is sent.
    EXPECT_THROW(Request("config.json", client), std::invalid_argument);
    EXPECT_THROW(Request("ftp://127.0.0.1/config.json", client), std::invalid_argument);
    // A space is not allowed in a URL, so it is stored percent-encoded as %20 while the slashes
    // stay as they are.
    EXPECT_EQ(Request("http://127.0.0.1/Android/a level/x", client).Url(), "http://127.0.0.1/Android/a%20level/x");
}

// The classes the other tests do not reach through the content server: a host that does not
// resolve is reported under its own name, and a client that shuts down cancels.
TEST(RequestTest, ReportsEveryFailureButALostConnectionUnderItsStatusName) {
    TempFolder folder;
    WriteText(folder / "root/config.json", "{}");
    ContentServer server(folder / "root");
    ASSERT_TRUE(server.Start(0));
    test::TaskTestLoop loop;
    RealClock clock;
    HttpClient client(&clock);
    std::mutex mutex;
    std::vector<std::string> reports;
    // The event is static and outlives the test. Declared after mutex and reports, the
    // subscription ends before they are destroyed.
    ScopedSubscription<std::string> subscription(ContentLoadError::Reported(), [&](std::string error) {
        std::lock_guard lock(mutex);
        reports.push_back(std::move(error));
    });

    // The top-level domain invalid is reserved and does not resolve, so the lookup fails on any
    // machine.
    Request unknownHost("http://content.invalid/config.json", client, 2s);
    Task<std::pair<LoadResult, std::string>> resolved = unknownHost.Execute({});
    ASSERT_TRUE(PumpUntil(loop, [&] { return resolved.IsCompleted(); }));
    EXPECT_EQ(resolved.Result().first, LoadResult::ServerUnavailable);

    ContentFaultRule silence;
    silence.Kind = ContentFault::Silence;
    server.AddFault(silence);
    Request hung(server.BaseUrl() + "config.json", client);
    Task<std::pair<LoadResult, std::string>> stopped = hung.Execute({});
    // The request must have reached the server before the client shuts down; otherwise the test
    // would cover a request that was not sent yet.
    ASSERT_TRUE(server.WaitForStalled(1, 10s));
    client.Shutdown();
    ASSERT_TRUE(PumpUntil(loop, [&] { return stopped.IsCompleted(); }));
    EXPECT_EQ(stopped.Result().first, LoadResult::Canceled);

    std::lock_guard lock(mutex);
    // One report for two failed requests: the cancelled one adds nothing.
    EXPECT_EQ(reports, std::vector<std::string>{"NameResolutionFailure"});
}

}  // namespace
}  // namespace orvia
