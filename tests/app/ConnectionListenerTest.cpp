#include "app/ConnectionListener.h"

#include "app/GameSettings.h"
#include "platform/HttpClient.h"
#include "platform/NetworkReachability.h"
#include "serve/ContentServer.h"
#include "support/NetworkTesting.h"
#include "support/TaskTestLoop.h"
#include "support/TempFolder.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/TimerQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::PumpUntil;

constexpr const char* FirstProbe = "getconfig/pubvendors";
constexpr const char* SecondProbe = "remote_config.json";

// The content server the probes point at, on loopback, its stalls timed by the loop's fake clock;
// the probes' deadlines and the health check's pauses run on the same clock.
class ConnectionListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ConnectionListener::Reset();
        GameSettings::Reset();
        testing::WriteText(folder / FirstProbe, "{\"is_request_in_eea_or_unknown\":false}");
        testing::WriteText(folder / SecondProbe, "{}");
        loop = std::make_unique<test::TaskTestLoop>();
        server = std::make_unique<ContentServer>(folder.Path(), loop->Clock());
        ASSERT_TRUE(server->Start(0));
        ASSERT_TRUE(GameSettings::Override(GameSettings::ContentUrlKey, server->BaseUrl()));
        ConnectionListener::SetHttpClient(std::make_shared<HttpClient>());
        ConnectionListener::ConnectionChanged().Subscribe([this](bool value) {
            std::lock_guard lock(changesMutex);
            changes.push_back(value);
        });
    }

    void TearDown() override {
        StopHealthCheck();
        ConnectionListener::Reset();
        server->Stop();
        loop.reset();
        GameSettings::Reset();
        NetworkReachability::SetOverride(std::nullopt);
    }

    // The application quitting: the DisposeToken is cancelled and not replaced.
    void StopHealthCheck() {
        if (!ConnectionListener::IsHealthCheckRunning()) {
            return;
        }
        MainThreadHelper::Instance()->OnApplicationQuit();
        EXPECT_TRUE(PumpUntil(*loop, [] { return !ConnectionListener::IsHealthCheckRunning(); }));
    }

    // A check started on the main thread, its answer once the network has given it.
    bool Check() {
        Task<bool> check = ConnectionListener::CheckConnectionAsync();
        EXPECT_TRUE(PumpUntil(*loop, [&] { return check.IsCompleted(); }));
        return check.Result();
    }

    void GoOnline() {
        ASSERT_TRUE(Check());
        ASSERT_TRUE(ConnectionListener::IsConnection());
    }

    std::vector<bool> Changes() {
        std::lock_guard lock(changesMutex);
        return changes;
    }

    // Until the health check has finished pass `pass` and sits in the pause after it. The pause
    // is then the only deadline in the timer queue (a probe's deadline goes with the probe); the
    // clock must not move before it is queued, since a wait counts from when it is queued.
    void WaitForPause(std::uint64_t pass) {
        EXPECT_TRUE(PumpUntil(*loop, [pass] {
            return ConnectionListener::HealthCheckPassCount() >= pass && TimerQueue::PendingCount() == 1;
        }));
    }

    // Lets the fake clock run on by `span` and gives the threads the moment to react.
    void Advance(std::chrono::nanoseconds span) {
        loop->Clock().Advance(span);
        loop->Settle([] { return false; }, 50);
    }

    testing::TempFolder folder;
    std::unique_ptr<test::TaskTestLoop> loop;
    std::unique_ptr<ContentServer> server;
    std::mutex changesMutex;
    std::vector<bool> changes;
};

TEST_F(ConnectionListenerTest, AnAnsweringServerIsOnlineAfterTheFirstProbeAlone) {
    EXPECT_FALSE(ConnectionListener::IsConnection());
    EXPECT_TRUE(Check());
    EXPECT_TRUE(ConnectionListener::IsConnection());
    EXPECT_EQ(server->RequestCount(FirstProbe), 1u);
    EXPECT_EQ(server->RequestCount(SecondProbe), 0u);

    // Only a change is announced.
    EXPECT_TRUE(Check());
    EXPECT_EQ(Changes(), std::vector<bool>{true});
}

TEST_F(ConnectionListenerTest, AnUnreachableServerLeavesTheFlagOffWithoutAnnouncement) {
    struct Case {
        const char* name;
        std::function<void(ContentServer&)> breakServer;
    };
    const Case cases[] = {
        {"refused", [](ContentServer& s) { s.SetRefusing(true); }},
        {"server errors", [](ContentServer& s) { s.AddFault(ContentFaultRule{ContentFault::Status, "*", 500}); }},
        {"not found", [](ContentServer& s) { s.AddFault(ContentFaultRule{ContentFault::Status, "*", 404}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakServer(*server);
        EXPECT_FALSE(Check());
        EXPECT_FALSE(ConnectionListener::IsConnection());
        server->SetRefusing(false);
        server->ClearFaults();
    }
    EXPECT_TRUE(Changes().empty());
    // Both probes were asked each time the server answered at all.
    EXPECT_EQ(server->RequestCount(SecondProbe), 2u);
}

TEST_F(ConnectionListenerTest, SilentProbesGiveUpAfterOneSecondEach) {
    server->AddFault(ContentFaultRule{ContentFault::Silence, "*"});
    Task<bool> check = ConnectionListener::CheckConnectionAsync();
    ASSERT_TRUE(server->WaitForStalled(1, 10s));

    Advance(999ms);
    EXPECT_FALSE(check.IsCompleted());
    EXPECT_EQ(server->RequestCount(SecondProbe), 0u) << "the second probe waits for the first to give up";
    Advance(1ms);
    // The second probe starts on the main thread, so frames must run for it.
    ASSERT_TRUE(PumpUntil(*loop, [&] { return server->StalledCount() >= 2; }));
    EXPECT_EQ(server->RequestCount(SecondProbe), 1u);

    Advance(999ms);
    EXPECT_FALSE(check.IsCompleted());
    loop->Clock().Advance(1ms);
    ASSERT_TRUE(PumpUntil(*loop, [&] { return check.IsCompleted(); }));
    EXPECT_FALSE(check.Result());
    EXPECT_FALSE(ConnectionListener::IsConnection());
}

TEST_F(ConnectionListenerTest, WhenTheFirstAddressIsBlockedTheSecondDecides) {
    // Answered with an error at once.
    server->AddFault(ContentFaultRule{ContentFault::Status, FirstProbe, 503});
    EXPECT_TRUE(Check());
    EXPECT_EQ(Changes(), std::vector<bool>{true});

    // Silent: the answer comes once the first probe has had its second.
    NetworkReachability::SetOverride(false);
    EXPECT_FALSE(Check());
    NetworkReachability::SetOverride(std::nullopt);
    server->SetFaults({ContentFaultRule{ContentFault::Silence, FirstProbe}});
    Task<bool> check = ConnectionListener::CheckConnectionAsync();
    ASSERT_TRUE(server->WaitForStalled(1, 10s));
    Advance(999ms);
    EXPECT_FALSE(check.IsCompleted());
    loop->Clock().Advance(1ms);
    ASSERT_TRUE(PumpUntil(*loop, [&] { return check.IsCompleted(); }));
    EXPECT_TRUE(check.Result());
    EXPECT_EQ(Changes(), (std::vector<bool>{true, false, true}));
}

TEST_F(ConnectionListenerTest, ALostServerDoesNotClearTheFlagWhileTheDeviceHasANetwork) {
    GoOnline();
    server->SetRefusing(true);
    EXPECT_TRUE(Check());
    EXPECT_TRUE(ConnectionListener::IsConnection());
    EXPECT_EQ(Changes(), std::vector<bool>{true});
}

TEST_F(ConnectionListenerTest, AirplaneModeIsOfflineAtOnceWithoutARequest) {
    GoOnline();
    const std::size_t requests = server->RequestCount();
    NetworkReachability::SetOverride(false);

    Task<bool> check = ConnectionListener::CheckConnectionAsync();
    ASSERT_TRUE(check.IsCompleted()) << "no frame, no network, no wait";
    EXPECT_FALSE(check.Result());
    EXPECT_FALSE(ConnectionListener::IsConnection());
    EXPECT_EQ(server->RequestCount(), requests);
    EXPECT_EQ(Changes(), (std::vector<bool>{true, false}));

    // With the device's answer switched off in the settings, the probes decide alone.
    ASSERT_TRUE(GameSettings::Override(GameSettings::DeviceNetworkCheckKey, "false"));
    EXPECT_TRUE(Check());
}

TEST_F(ConnectionListenerTest, AfterShutdownProbesGoUnansweredWithoutARequest) {
    ConnectionListener::Shutdown();
    EXPECT_FALSE(Check());
    EXPECT_EQ(server->RequestCount(), 0u);
    ConnectionListener::SetHttpClient(std::make_shared<HttpClient>());
    EXPECT_TRUE(Check()) << "a new client brings the probes back";
}

Task<bool> CheckNotingTheThread(bool* isOnMainThread) {
    const bool answer = co_await ConnectionListener::CheckConnectionAsync();
    *isOnMainThread = MainThreadHelper::IsMainThread();
    co_return answer;
}

TEST_F(ConnectionListenerTest, ACheckStartedOnTheMainThreadContinuesThere) {
    struct Case {
        const char* name;
        bool isRefusing;
    };
    // Refused first: the flag is still clear, so the answer is the probes' own.
    for (const Case& c : {Case{"refused", true}, Case{"answered", false}}) {
        SCOPED_TRACE(c.name);
        server->SetRefusing(c.isRefusing);
        bool isOnMainThread = false;
        Task<bool> check = CheckNotingTheThread(&isOnMainThread);
        ASSERT_TRUE(PumpUntil(*loop, [&] { return check.IsCompleted(); }));
        EXPECT_EQ(check.Result(), !c.isRefusing);
        EXPECT_TRUE(isOnMainThread);
    }
}

TEST_F(ConnectionListenerTest, TheHealthCheckRepeatsEveryFiveSecondsUntilTheApplicationQuits) {
    ConnectionListener::Init();
    ASSERT_TRUE(ConnectionListener::IsHealthCheckRunning());
    ConnectionListener::Init();  // a second start does not double the passes
    WaitForPause(1);
    EXPECT_TRUE(ConnectionListener::IsConnection()) << "the first pass runs at once";
    EXPECT_EQ(server->RequestCount(FirstProbe), 1u);

    Advance(4999ms);
    EXPECT_EQ(server->RequestCount(FirstProbe), 1u);
    Advance(1ms);
    WaitForPause(2);
    EXPECT_EQ(server->RequestCount(FirstProbe), 2u);

    // The loading scene's reset of the token neither stops the check nor hurries it.
    MainThreadHelper::ResetApp();
    WaitForPause(2);
    Advance(2s);
    EXPECT_TRUE(ConnectionListener::IsHealthCheckRunning());
    EXPECT_EQ(server->RequestCount(FirstProbe), 2u);
    Advance(3s);
    WaitForPause(3);
    EXPECT_EQ(server->RequestCount(FirstProbe), 3u);

    // A change found in the background is announced.
    NetworkReachability::SetOverride(false);
    Advance(5s);
    WaitForPause(4);
    EXPECT_FALSE(ConnectionListener::IsConnection());
    EXPECT_EQ(Changes(), (std::vector<bool>{true, false}));

    StopHealthCheck();
    NetworkReachability::SetOverride(std::nullopt);
    Advance(10s);
    EXPECT_EQ(ConnectionListener::HealthCheckPassCount(), 4u);
    EXPECT_EQ(server->RequestCount(FirstProbe), 3u);
}

}  // namespace
}  // namespace orvia
