// A played session's analytics reach the collector of the content server in order, and a game
// killed while its events could not be sent hands them over in its next run.

#include "e2e/ScriptedGame.h"

#include "serve/AnalyticsCollector.h"
#include "serve/ContentServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the game
// inherits the test's environment.
extern char** environ;

namespace orvia {
namespace {

using test::ScriptedGame;

constexpr const char* AttributionKey = "ORVIA7TEST2ATTRIBUTION4KEY000001";

// One event, read from either the collector's output or the game's own queue file, which share
// these fields. A missing seq becomes 0, which the order check rejects because it starts at 1.
struct Record {
    std::uint64_t seq = 0;
    std::string service;
    std::string name;
};

std::vector<Record> ReadRecords(const std::filesystem::path& file) {
    std::vector<Record> records;
    // A file that does not exist yet simply gives no lines, so polling can begin before the
    // collector or the game has created it.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Parsing without exceptions turns a half-written line into a value that is not an object,
        // and it is skipped. That matters because another writer may be appending while this
        // reads.
        const auto record = nlohmann::json::parse(line, nullptr, false);
        if (!record.is_object()) {
            continue;
        }
        records.push_back({record.value("seq", std::uint64_t{0}), record.value("service", std::string()),
                           record.value("name", std::string())});
    }
    return records;
}

bool Contains(const std::vector<Record>& records, const std::string& service, const std::string& name) {
    return std::any_of(records.begin(), records.end(),
                       [&](const Record& r) { return r.service == service && r.name == name; });
}

// Polls on the wall clock: the game is another process.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the deadline, so something already true succeeds without a
    // sleep.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class AnalyticsEndToEndTest : public ::testing::Test {
protected:
    AnalyticsEndToEndTest() {
        // Takes the first plain, released level of the demo content. If there is none, level stays
        // empty and the test stops at its first assertion.
        for (const auto& info : testing::DemoContent::Get().Summary().Levels) {
            if (info.Kind == BundleLevelKind::Plain && info.IsReleased) {
                level = info.Name;
                break;
            }
        }
        // Set before Start, so that no request can arrive while the server has no collector file.
        server.SetCollector(collected);
        EXPECT_TRUE(server.Start(0));
    }
    ~AnalyticsEndToEndTest() override { server.Stop(); }

    // Starts the game on `script`; its process id.
    pid_t Spawn(const std::string& name, const std::string& script) {
        const std::filesystem::path file = folder / (name + ".script");
        // The temporary stream closes at the end of this statement, so the script is fully on disk
        // before the game starts.
        std::ofstream(file) << script;
        // exec makes the shell become the game, so the returned process id is the game's own and a
        // later SIGKILL hits it rather than a shell around it. Both runs get the same data folder,
        // which is how the second finds the first one's queue; script and log are named per run.
        const std::string command = std::string("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy exec '") +
                                    ORVIA_BINARY_DIR + "/orvia' --headless --content-url '" + server.BaseUrl() +
                                    "' --setting 'analytics_collector_url=" + server.CollectorUrl() +
                                    "' --setting 'attribution_api_key=" + AttributionKey +
                                    "' --data-dir '" + (folder / "data").string() + "' --open-level '" + level +
                                    "' --script '" + file.string() + "' > '" + (folder / (name + ".log")).string() +
                                    "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        return pid;
    }
    // Also reaps the child. A process ended by a signal gives -1, so it cannot be mistaken for a
    // normal exit with code 0.
    static int Wait(pid_t pid) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path QueueFile() const { return folder / "data" / "AnalyticsQueue" / "queue.jsonl"; }

    testing::TempFolder folder;
    // Initialised from folder, so it has to be declared after it.
    std::filesystem::path collected = folder / "collected.jsonl";
    ContentServer server{testing::DemoContent::Get().Server()};
    std::string level;
};

TEST_F(AnalyticsEndToEndTest, EventsArriveInOrderAndAKilledRunLosesNoneOfThem) {
    ASSERT_FALSE(level.empty());
    // First run: the collector takes the start of the session, then fails; the game is killed
    // with the level's events still queued.
    const pid_t first = Spawn("first", std::string(ScriptedGame::AcceptConsent) + "wait 120\nquit\n");
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadRecords(collected), "main", "loadingstart"); },
                        std::chrono::seconds(60)))
        << "the first batches arrive";
    // Limited to the collector's path: the level's content must still load, or its events would
    // never be made.
    server.AddFault({.Kind = ContentFault::Status, .PathPattern = ContentServer::CollectorPath, .Status = 500});
    ASSERT_TRUE(WaitFor([&] { return Contains(ReadRecords(QueueFile()), "main", "tutorial_begin"); },
                        std::chrono::seconds(60)))
        << "the level opened and its events were queued";
    // SIGKILL cannot be caught, so the game gets no chance to send or save anything on its way
    // out.
    kill(first, SIGKILL);
    // Once the process is gone, the queue file read next can no longer change.
    Wait(first);
    const std::vector<Record> queuedInFirstRun = ReadRecords(QueueFile());
    EXPECT_FALSE(Contains(ReadRecords(collected), "main", "tutorial_begin")) << "not sent before the kill";

    // Second run: the collector works again; the game plays a little and quits.
    server.ClearFaults();
    const pid_t second = Spawn("second", "wait 6\nquit\n");
    EXPECT_EQ(Wait(second), 0) << testing::ReadText(folder / "second.log");

    const std::vector<Record> records = ReadRecords(collected);
    ASSERT_FALSE(records.empty());
    std::set<std::uint64_t> sequences;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // The numbers must run from 1 without a gap across both runs, so the second run has to
        // continue the first one's count. A sequence of 1, 2, 2 fails at the third record, where 3
        // is expected.
        ASSERT_EQ(records[i].seq, i + 1) << "every event once, in the order it was made";
        sequences.insert(records[i].seq);
    }
    // Whatever was on disk at the kill must turn up at the collector, matched by sequence number.
    for (const Record& queued : queuedInFirstRun) {
        EXPECT_TRUE(sequences.count(queued.seq)) << "lost: " << queued.service << " " << queued.name;
    }
    // Each of these events is expected once per service, under all three names.
    for (const char* name : {"levelstarted", "bannner_shown"}) {
        EXPECT_TRUE(Contains(records, "session", name)) << name;
        EXPECT_TRUE(Contains(records, "app-events", name)) << name;
        EXPECT_TRUE(Contains(records, "main", name)) << name;
    }
    EXPECT_TRUE(Contains(records, "main", "level_start"));
    // A record without a name reads as an empty string in ReadRecords, and that is what this
    // matches.
    EXPECT_TRUE(Contains(records, "attribution", ""));
    // The second run's own start follows the first run's events.
    const auto secondStart = std::find_if(records.begin(), records.end(), [](const Record& r) {
        return r.service == "attribution";
    });
    // The iterator stands on the first attribution record in the file, so the search starts one
    // past it and has to find another.
    EXPECT_NE(std::find_if(secondStart + 1, records.end(), [](const Record& r) { return r.service == "attribution"; }),
              records.end())
        << "two runs, two connects";
}

}  // namespace
}  // namespace orvia
