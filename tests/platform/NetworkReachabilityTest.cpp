/*
 * Checks the reachability query, the override that replaces its answer, and the helpers that take
 * the host out of an address and decide whether it is loopback. The override is static state that
 * outlasts a test, so the fixture clears it after each one; a forced answer would otherwise reach
 * the tests that run later.
 */
#include "platform/NetworkReachability.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

class NetworkReachabilityTest : public ::testing::Test {
protected:
    void TearDown() override { NetworkReachability::SetOverride(std::nullopt); }
};

TEST_F(NetworkReachabilityTest, TheLoopbackInterfaceCountsWhenAsked) {
    // Every machine that runs these tests serves the content server on loopback.
    EXPECT_TRUE(NetworkReachability::IsNetworkReachable(ReachabilityScope::IncludingLoopback));
}

TEST_F(NetworkReachabilityTest, AnOverrideAnswersForEveryScopeUntilCleared) {
    NetworkReachability::SetOverride(false);
    EXPECT_FALSE(NetworkReachability::IsNetworkReachable(ReachabilityScope::External));
    EXPECT_FALSE(NetworkReachability::IsNetworkReachable(ReachabilityScope::IncludingLoopback));
    NetworkReachability::SetOverride(true);
    EXPECT_TRUE(NetworkReachability::IsNetworkReachable(ReachabilityScope::External));
    NetworkReachability::SetOverride(std::nullopt);
    // Asks about loopback because that answer is known without the override; an external
    // connection may be absent on the machine.
    EXPECT_TRUE(NetworkReachability::IsNetworkReachable(ReachabilityScope::IncludingLoopback));
}

TEST_F(NetworkReachabilityTest, HostsAreReadFromAddresses) {
    struct Case {
        const char* url;
        const char* host;
        bool isLoopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/getconfig/pubvendors", "127.0.0.1", true},
        {"http://localhost/", "localhost", true},
        {"http://[::1]:9000/x", "[::1]", true},
        {"http://127.12.0.3", "127.12.0.3", true},
        {"https://user:pw@www.example.org:443/?q=1", "www.example.org", false},
        {"http://127.example.com/", "127.example.com", false},
        {"http://192.168.1.20:8080/", "192.168.1.20", false},
        {"https://www.example.org#top", "www.example.org", false},
        {"getconfig/pubvendors", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(NetworkReachability::HostOf(c.url), c.host);
        EXPECT_EQ(NetworkReachability::IsLoopbackHost(NetworkReachability::HostOf(c.url)), c.isLoopback);
    }
}

}  // namespace
}  // namespace orvia
