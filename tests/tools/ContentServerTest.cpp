/*
 * Runs a real HTTP server on the local machine over a temporary folder and reads it through an
 * HTTP client, checking which files it gives out, what it counts and how fault rules change its
 * answers. A server test starts its server, adds rules where it needs them and then sends
 * requests. Requests the server is meant to hold back run on a second thread, which leaves the
 * test thread free to release them or to move the clock. The last two tests need no server: they
 * check the text form of the rules and their path patterns.
 */
#include "serve/ContentServer.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <future>

namespace orvia {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::WriteText;

// Long enough never to fire in a passing test; it only keeps a broken test from hanging.
constexpr auto Guard = 10s;

class ContentServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The letters repeat every 26 bytes, so a block of 500 or 1000 bytes that is lost, doubled
        // or misplaced shifts the pattern and shows in a plain comparison.
        _body.resize(4000);
        for (std::size_t i = 0; i < _body.size(); ++i) {
            _body[i] = static_cast<char>('a' + i % 26);
        }
        WriteText(_folder / "root/config.json", "{\"CategoryOrder\": []}");
        WriteText(_folder / "root/Android/levels/one.bundle", _body);
        WriteText(_folder / "root/getconfig/pubvendors", "{\"is_request_in_eea_or_unknown\":false}");
        // Lies beside the root, not in it, as the target for the paths that try to climb out.
        WriteText(_folder / "secret.txt", "outside the root");
    }

    // Reads host and port at the moment of the call, so the server has to be started first.
    httplib::Client Client(const ContentServer& server) const {
        httplib::Client client(server.Host(), server.Port());
        client.set_connection_timeout(Guard);
        client.set_read_timeout(Guard);
        return client;
    }

    TempFolder _folder;
    std::string _body;
};

TEST_F(ContentServerTest, ServesFilesBelowItsRootOnAFreePort) {
    ContentServer server(_folder / "root");
    // Port 0 lets the system choose a free port, which keeps parallel runs apart; the real number
    // is known only after Start.
    ASSERT_TRUE(server.Start(0));
    ASSERT_GT(server.Port(), 0);
    EXPECT_EQ(server.BaseUrl(), "http://127.0.0.1:" + std::to_string(server.Port()) + "/");
    httplib::Client client = Client(server);

    const auto bundle = client.Get("/Android/levels/one.bundle");
    ASSERT_TRUE(bundle) << httplib::to_string(bundle.error());
    EXPECT_EQ(bundle->status, 200);
    EXPECT_EQ(bundle->body, _body);
    EXPECT_EQ(bundle->get_header_value("Content-Type"), "application/zip");

    const auto config = client.Get("/config.json");
    ASSERT_TRUE(config);
    EXPECT_EQ(config->get_header_value("Content-Type"), "application/json");
    const auto consent = client.Get("/getconfig/pubvendors");
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->body, "{\"is_request_in_eea_or_unknown\":false}");
    // The path has no file extension, so the JSON type cannot be taken from one.
    EXPECT_EQ(consent->get_header_value("Content-Type"), "application/json");

    EXPECT_EQ(client.Get("/missing.jpg")->status, 404);
    EXPECT_EQ(client.Get("/Android")->status, 404);  // a folder is not a file
    // Misses count too: three files, the missing picture and the folder make five.
    EXPECT_EQ(server.RequestCount(), 5u);
    EXPECT_EQ(server.RequestCount("Android*"), 2u);
    EXPECT_EQ(server.RequestCount("Android/*"), 1u);
}

TEST_F(ContentServerTest, PathsCannotEscapeTheRoot) {
    // The link's own path lies below the root and only its target is outside, so looking at the
    // text of the path is not enough to catch it.
    std::filesystem::create_symlink(_folder / "secret.txt", _folder / "root/link.txt");
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    httplib::Client client = Client(server);
    // Covers plain and percent-encoded dots, a climb out of a subfolder, the link, an encoded
    // backslash and a doubled slash, which could turn into an absolute path when joined to the
    // root.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/Android/../../secret.txt", "/link.txt",
                             "/..%5csecret.txt", "//secret.txt"}) {
        const auto response = client.Get(path);
        ASSERT_TRUE(response) << path;
        EXPECT_EQ(response->status, 404) << path;
        // The body is checked as well as the status, since an error answer could still carry the
        // file's text.
        EXPECT_EQ(response->body.find("outside"), std::string::npos) << path;
    }
}

TEST_F(ContentServerTest, RefusingClosesThePortAndReopeningServesAgain) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    const int port = server.Port();
    httplib::Client client = Client(server);
    // Refusing acts below HTTP: the client gets a connection error instead of a status, and the
    // request count stays at zero.
    ASSERT_TRUE(server.SetRefusing(true));
    const auto refused = client.Get("/config.json");
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), httplib::Error::Connection);
    EXPECT_EQ(server.RequestCount(), 0u);

    ASSERT_TRUE(server.SetRefusing(false));
    // The same port has to come back, because the client made before the refusal goes on using the
    // old address.
    EXPECT_EQ(server.Port(), port);
    const auto served = client.Get("/config.json");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
}

TEST_F(ContentServerTest, StatusRulesApplyToMatchingPathsAndLapseAfterTheirCount) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    httplib::Client client = Client(server);
    server.AddFault({ContentFault::Status, "*.bundle", 404});
    ContentFaultRule twice{ContentFault::Status, "config.json", 500};
    // Limits this rule to two answers: the first two requests get 500 and the third gets the file.
    // The bundle rule has no count and applies until it is cleared.
    twice.Times = 2;
    server.AddFault(twice);

    EXPECT_EQ(client.Get("/Android/levels/one.bundle")->status, 404);
    EXPECT_EQ(client.Get("/config.json")->status, 500);
    EXPECT_EQ(client.Get("/config.json")->status, 500);
    EXPECT_EQ(client.Get("/config.json")->status, 200);
    EXPECT_EQ(client.Get("/getconfig/pubvendors")->status, 200);
    // A rule whose count is used up leaves the list, so only the bundle rule remains.
    EXPECT_EQ(server.Faults().size(), 1u);

    server.ClearFaults();  // faults change while the server runs
    EXPECT_EQ(client.Get("/Android/levels/one.bundle")->status, 200);
}

TEST_F(ContentServerTest, SilencedRequestGetsNoAnswerUntilReleased) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    server.AddFault({ContentFault::Silence, "config.json"});
    httplib::Client client = Client(server);
    // The future's destructor waits for its thread. It is declared after the server and the client
    // so that both still exist while that thread uses them.
    auto pending = std::async(std::launch::async, [&] { return client.Get("/config.json"); });
    // Waits until the server really holds the request; before that, an unfinished future would
    // prove nothing.
    ASSERT_TRUE(server.WaitForStalled(1, Guard));
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
    // Other paths are still answered meanwhile.
    httplib::Client other = Client(server);
    // Goes through a second client because the first is still busy with the held request.
    EXPECT_EQ(other.Get("/getconfig/pubvendors")->status, 200);

    server.ReleaseStalled();
    const auto response = pending.get();
    ASSERT_TRUE(response);
    // Releasing ends the request with 503 and does not go on to send the file.
    EXPECT_EQ(response->status, 503);
}

TEST_F(ContentServerTest, StopReleasesSilencedRequests) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    // A rule without a pattern applies to all paths.
    server.AddFault({ContentFault::Silence});
    httplib::Client client = Client(server);
    auto pending = std::async(std::launch::async, [&] { return client.Get("/config.json"); });
    ASSERT_TRUE(server.WaitForStalled(1, Guard));
    // Nothing else releases the held request here, so Stop has to wake it before it can finish.
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    const auto response = pending.get();
    // Both outcomes are allowed, since the connection may close before the 503 gets through.
    EXPECT_TRUE(!response || response->status == 503);
}

TEST_F(ContentServerTest, DelayedAnswerComesWhenTheClockHasMoved) {
    // Declared before the server that is given it, and so destroyed after it.
    FakeClock clock;
    ContentServer server(_folder / "root", clock);
    ASSERT_TRUE(server.Start(0));
    ContentFaultRule delay{ContentFault::Delay, "config.json"};
    delay.Wait = 1500ms;
    server.AddFault(delay);
    httplib::Client client = Client(server);
    auto pending = std::async(std::launch::async, [&] { return client.Get("/config.json"); });
    // The delay has to be running before the clock moves. If it began after the two advances, the
    // fake time would never reach its end.
    ASSERT_TRUE(server.WaitForStalled(1, Guard));
    // One millisecond short of the 1500, so the answer must not be there yet; the next millisecond
    // completes the wait.
    clock.Advance(1499ms);
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
    EXPECT_EQ(server.StalledCount(), 1u);
    clock.Advance(1ms);
    const auto response = pending.get();
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->body, "{\"CategoryOrder\": []}");
}

TEST_F(ContentServerTest, TruncatedBodyStopsShortOfItsAnnouncedLength) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    ContentFaultRule truncate{ContentFault::Truncate, "Android/*"};
    // For this kind, the number of body bytes sent before the connection is cut.
    truncate.Bytes = 1000;
    server.AddFault(truncate);
    httplib::Client client = Client(server);
    std::string received;
    std::string announced;
    // Uses the form with handlers because the call ends in an error and returns no response. The
    // handlers still see the header and the bytes that came first; returning true lets the
    // transfer go on.
    const auto response = client.Get(
        "/Android/levels/one.bundle",
        [&](const httplib::Response& head) {
            announced = head.get_header_value("Content-Length");
            return true;
        },
        [&](const char* data, std::size_t length) {
            received.append(data, length);
            return true;
        });
    EXPECT_FALSE(response) << "a cut-off body is an error for the client";
    // The header promises all 4000 bytes and 1000 arrive, which is how the client can tell that
    // the body was cut.
    EXPECT_EQ(announced, std::to_string(_body.size()));
    EXPECT_EQ(received, _body.substr(0, 1000));
}

TEST_F(ContentServerTest, DripSendsTheWholeBodyInPieces) {
    ContentServer server(_folder / "root");
    ASSERT_TRUE(server.Start(0));
    ContentFaultRule drip{ContentFault::Drip, "*.bundle"};
    // Here Bytes is the size of one piece and Wait the pause between pieces.
    drip.Bytes = 500;
    drip.Wait = 2ms;
    server.AddFault(drip);
    httplib::Client client = Client(server);
    std::string received;
    int pieces = 0;
    const auto response = client.Get("/Android/levels/one.bundle", [&](const char* data, std::size_t length) {
        received.append(data, length);
        ++pieces;
        return true;
    });
    ASSERT_TRUE(response) << httplib::to_string(response.error());
    EXPECT_EQ(received, _body);
    // Eight pieces two milliseconds apart; a busy machine may merge a few, never all.
    EXPECT_GE(pieces, 2);
}

TEST(ContentFaultRuleTest, ParsesTheCommandLineForm) {
    struct Case {
        const char* Text;
        ContentFault Kind;
        const char* Pattern;
        int Status;
        long Wait;
        std::size_t Bytes;
        int Times;
    };
    const Case cases[] = {
        {"404", ContentFault::Status, "*", 404, 0, 0, -1},
        {"500@config.json#2", ContentFault::Status, "config.json", 500, 0, 0, 2},
        {"silence@/Android/*", ContentFault::Silence, "Android/*", 404, 0, 0, -1},
        {"delay:1500@*.bundle", ContentFault::Delay, "*.bundle", 404, 1500, 0, -1},
        {"truncate:1000", ContentFault::Truncate, "*", 404, 0, 1000, -1},
        {"drip:512/20@previews/*#1", ContentFault::Drip, "previews/*", 404, 20, 512, 1},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto rule = ContentFaultRule::Parse(c.Text, error);
        ASSERT_TRUE(rule) << c.Text << ": " << error;
        EXPECT_EQ(rule->Kind, c.Kind) << c.Text;
        EXPECT_EQ(rule->PathPattern, c.Pattern) << c.Text;
        EXPECT_EQ(rule->Wait.count(), c.Wait) << c.Text;
        EXPECT_EQ(rule->Bytes, c.Bytes) << c.Text;
        EXPECT_EQ(rule->Times, c.Times) << c.Text;
        // The 404 in the rows of the other kinds is a filler and is not compared.
        if (c.Kind == ContentFault::Status) {
            EXPECT_EQ(rule->Status, c.Status) << c.Text;
        }
        const auto again = ContentFaultRule::Parse(rule->ToString(), error);
        ASSERT_TRUE(again) << rule->ToString();
        EXPECT_EQ(again->ToString(), rule->ToString());
    }
    // Refused are unknown kinds, trailing characters, a status of 99, missing or negative numbers,
    // a piece size of zero, an empty pattern, a count of zero and a number on a kind that takes
    // none.
    for (const char* bad : {"", "teapot", "418x", "99", "delay", "delay:-5", "drip:512", "drip:0/5", "404@", "404#0",
                            "silence:3"}) {
        std::string error;
        EXPECT_FALSE(ContentFaultRule::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

TEST(ContentFaultRuleTest, PatternsMatchWholePaths) {
    struct Case {
        const char* Pattern;
        const char* Path;
        bool IsMatch;
    };
    // A pattern has to cover the path from end to end. "*" stands for any run of characters,
    // slashes included, and may stand for none; "?" stands for exactly one, so "previews/?.jpg"
    // takes a.jpg but not ab.jpg.
    const Case cases[] = {
        {"*", "config.json", true},
        {"*", "", true},
        {"config.json", "config.json", true},
        {"config.json", "Android/config.json", false},
        {"Android/*", "Android/levels/pack1/a.bundle", true},
        {"*.bundle", "Android/levels/a.bundle", true},
        {"*.bundle", "Android/levels/a.bundle.jpg", false},
        {"previews/?.jpg", "previews/a.jpg", true},
        {"previews/?.jpg", "previews/ab.jpg", false},
        {"*levels*one*", "Android/levels/one.bundle", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ContentFaultRule::Matches(c.Pattern, c.Path), c.IsMatch) << c.Pattern << " ~ " << c.Path;
    }
}

}  // namespace
}  // namespace orvia
