#include "save/SaveManager.h"

#include "engine/io/FileUtil.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace orvia {
namespace {

namespace fs = std::filesystem;

// A save whose size swings between a few bytes and a few hundred kilobytes, so that a kill lands
// in the middle of a long write as often as between writes. The payload is derived from the
// sequence number, so a file that mixed two saves would not check out.
struct BurstRecord {
    static constexpr std::string_view TypeName = "BurstRecord";
    static constexpr std::size_t BigBytes = 384 * 1024;

    std::int64_t Sequence = 0;
    std::string Payload;

    static BurstRecord Make(std::int64_t sequence) {
        const std::size_t size = sequence % 2 == 0 ? BigBytes : 16;
        return {sequence, std::string(size, static_cast<char>('a' + sequence % 26))};
    }

    nlohmann::ordered_json ToFields() const {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        fields["Sequence"] = Sequence;
        fields["Payload"] = Payload;
        return fields;
    }
    static std::optional<BurstRecord> FromFields(const nlohmann::ordered_json& fields, std::string& error) {
        BurstRecord record;
        if (!BinaryRecord::ReadInt64(fields, "Sequence", record.Sequence, error) ||
            !BinaryRecord::ReadString(fields, "Payload", record.Payload, error)) {
            return std::nullopt;
        }
        return record;
    }
};

constexpr int FileCount = 3;

fs::path FileOf(const fs::path& folder, int index) { return folder / ("burst" + std::to_string(index) + ".bytes"); }

// What the child tells the parent: which file, which sequence number, and whether that save is
// starting or finished.
using Report = std::array<std::int64_t, 3>;
constexpr std::int64_t Starting = 0;
constexpr std::int64_t Finished = 1;

// The child: saves the files in turn, forever, each time with the next sequence number, and
// reports the start and the end of every save on the pipe. It writes the way SaveManager's save
// body does, without the thread pool: a forked child of a threaded program must not rely on it.
[[noreturn]] void RunSaver(const fs::path& folder, std::int64_t next, int reportFd) {
    for (;;) {
        for (int index = 0; index < FileCount; ++index, ++next) {
            // Encoded first, so that the start report comes right before the bytes go out and a
            // kill after it lands in the write.
            const std::string bytes = BinaryRecord::Encode(BurstRecord::Make(next));
            const Report starting{index, next, Starting};
            if (write(reportFd, starting.data(), sizeof(starting)) != sizeof(starting)) {
                _exit(4);
            }
            if (!FileUtil::WriteFileAtomic(FileOf(folder, index), bytes)) {
                _exit(3);
            }
            const Report finished{index, next, Finished};
            if (write(reportFd, finished.data(), sizeof(finished)) != sizeof(finished)) {
                _exit(4);
            }
        }
    }
}

bool ReadReport(int fd, Report& report) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(report.data());
    while (got < sizeof(report)) {
        const ssize_t n = read(fd, bytes + got, sizeof(report) - got);
        if (n == 0) {
            return false;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// Nothing is lost when the process dies in the middle of saving: after every kill each file holds
// either the last save that finished or the one that was under way, whole and readable.
TEST(SaveManagerCrashTest, AKilledSaverLeavesEveryFileOldOrNewAndReadable) {
    testing::TempFolder folder;
    std::array<std::int64_t, FileCount> lastDone{};
    lastDone.fill(-1);
    std::int64_t next = 0;
    // How the kills landed: in the middle of a write (its temporary is left behind), or after a
    // save had been renamed into place but before the child could report it.
    int interruptedWrites = 0;
    int unreportedSaves = 0;

    constexpr int Rounds = 20;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            RunSaver(folder.Path(), next, pipeFds[1]);
        }
        close(pipeFds[1]);

        // Let it get into its stride (a different number of saves each round), then kill it the
        // moment it starts on a big record: in the middle of writing it, most of the time. Every
        // other round kills after a save instead, whatever comes next.
        const int wanted = 4 + (round * 7) % 13;
        const bool killAtStart = round % 2 == 0;
        Report report{};
        for (int finished = 0;;) {
            ASSERT_TRUE(ReadReport(pipeFds[0], report)) << "the saver stopped early";
            if (report[2] == Finished) {
                lastDone[report[0]] = report[1];
                ++finished;
            }
            const bool atBigStart = report[2] == Starting && report[1] % 2 == 0;
            if (finished >= wanted && (killAtStart ? atBigStart : report[2] == Finished)) {
                break;
            }
        }
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // The reports that were on their way tell which saves finished before the kill.
        while (ReadReport(pipeFds[0], report)) {
            if (report[2] == Finished) {
                lastDone[report[0]] = report[1];
            }
        }
        close(pipeFds[0]);

        for (int index = 0; index < FileCount; ++index) {
            SCOPED_TRACE("file " + std::to_string(index));
            std::optional<BurstRecord> record;
            ASSERT_NO_THROW(record = SaveManager::Read<BurstRecord>(FileOf(folder.Path(), index),
                                                                      SaveManager::CorruptRecord::Fail));
            ASSERT_TRUE(record);
            // The save under way is the file's next one: FileCount sequence numbers later.
            EXPECT_TRUE(record->Sequence == lastDone[index] || record->Sequence == lastDone[index] + FileCount)
                << "holds " << record->Sequence << ", last finished " << lastDone[index];
            EXPECT_EQ(record->Payload, BurstRecord::Make(record->Sequence).Payload);
            if (record->Sequence != lastDone[index]) {
                ++unreportedSaves;
            }
            next = std::max(next, record->Sequence + 1);
        }
        next = std::max(next, *std::max_element(lastDone.begin(), lastDone.end()) + 1);

        // Temporaries of interrupted writes may remain; they are never taken for saves.
        for (const auto& entry : fs::directory_iterator(folder.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.find(".tmp-") != std::string::npos) {
                ++interruptedWrites;
                fs::remove(entry.path());
            } else {
                EXPECT_EQ(name.find(".corrupt"), std::string::npos) << name;
            }
        }
    }
    RecordProperty("InterruptedWrites", interruptedWrites);
    RecordProperty("UnreportedSaves", unreportedSaves);
    std::printf("[          ] %d of %d kills interrupted a write, %d landed between a rename and its report\n",
                interruptedWrites, Rounds, unreportedSaves);
}

}  // namespace
}  // namespace orvia
