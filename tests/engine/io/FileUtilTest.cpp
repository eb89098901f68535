/*
 * Exercises FileUtil against a real temporary folder: atomic replacement, reads, inspection by
 * native path text, and the rules for names and relative paths. The fixture gives each test its
 * own folder, and counting that folder's entries shows whether a write left a temporary file
 * behind. The name tests at the end touch no disk and only run tables of accepted and refused
 * strings.
 */
#include "engine/io/FileUtil.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>

namespace orvia {
namespace {

namespace fs = std::filesystem;

class FileUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random suffix keeps runs at the same time out of each other's folder, which the
        // entry counts depend on.
        dir = fs::temp_directory_path() / ("orvia-fileutil-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Counts direct children only, so a folder with contents is one entry. It must run when
    // nothing is being written, or a temporary file in use would be counted.
    int CountEntries() const {
        return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    fs::path dir;
};

TEST_F(FileUtilTest, WriteReplacesTheFileAndLeavesNoTemporaryBehind) {
    const fs::path file = dir / "save.bytes";
    // The first content is longer on purpose: overwriting in place without truncating would leave
    // its tail after the second.
    ASSERT_TRUE(FileUtil::WriteFileAtomic(file, "first version, longer than the second"));
    // The length is explicit because the text holds a null byte: 3 + 1 + 5 = 9. Built from the
    // bare literal, the string would end after "new".
    ASSERT_TRUE(FileUtil::WriteFileAtomic(file, std::string("new\0bytes", 9)));

    EXPECT_EQ(FileUtil::ReadFile(file), std::string("new\0bytes", 9));
    EXPECT_EQ(CountEntries(), 1);
}

TEST_F(FileUtilTest, ReaderSeesEitherTheOldOrTheNewContentNeverAMix) {
    const fs::path file = dir / "config.bin";
    const std::string small(1000, 'a');
    // The two contents differ in both letter and length, so a partial or mixed read equals neither
    // of them.
    const std::string large(200'000, 'b');
    ASSERT_TRUE(FileUtil::WriteFileAtomic(file, small));

    std::atomic<bool> isWriting{true};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (isWriting.load()) {
            const auto content = FileUtil::ReadFile(file);
            // A read that finds no file counts as torn too, so the target may not vanish even
            // briefly during a replacement.
            if (!content || (*content != small && *content != large)) {
                ++torn;
            }
        }
    });
    // The small content is already in place, so starting with the large one makes every round a
    // real change.
    for (int round = 0; round < 100; ++round) {
        ASSERT_TRUE(FileUtil::WriteFileAtomic(file, round % 2 == 0 ? large : small));
    }
    // The flag has to drop before the join, because the reader loops until it sees it.
    isWriting = false;
    reader.join();

    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(CountEntries(), 1);
}

TEST_F(FileUtilTest, FailedWriteLeavesTheTargetAloneAndSaysWhichPath) {
    LogCapture log;
    // A folder with something in it cannot be renamed over, so the last step fails.
    const fs::path blocked = dir / "Data";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(FileUtil::WriteFileAtomic(blocked, "content"));
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_TRUE(log.Contains(blocked.string()));
    // The one entry is "Data" itself; "inside" lies a level deeper and is not counted.
    EXPECT_EQ(CountEntries(), 1) << "the temporary file must be removed";

    const fs::path missingFolder = dir / "no" / "such" / "file.json";
    EXPECT_FALSE(FileUtil::WriteFileAtomic(missingFolder, "content"));
    EXPECT_FALSE(fs::exists(missingFolder));
}

TEST_F(FileUtilTest, ReadingAMissingFileIsQuietButAFolderIsAnError) {
    LogCapture log;
    EXPECT_EQ(FileUtil::ReadFile(dir / "absent.json"), std::nullopt);
    EXPECT_TRUE(log.Messages().empty());

    EXPECT_EQ(FileUtil::ReadFile(dir), std::nullopt);
    EXPECT_TRUE(log.Contains(dir.string()));
}

// The reads by native text (a level list's progress files and previews) see what the
// std::filesystem ones see.
TEST_F(FileUtilTest, APathGivenAsTextIsInspectedAndReadLikeAPath) {
    // The stream is a temporary that closes at the end of this statement, so all 7 bytes are on
    // disk before the first case reads them.
    std::ofstream(dir / "record.bytes", std::ios::binary) << std::string("abc\0def", 7);
    struct Case {
        const char* name;
        fs::path path;
        bool exists;
        bool isRegular;
        std::uintmax_t size;
    };
    // Absence is an answer here, not an error: even a path that treats a file as a folder must
    // leave the error code empty. A folder exists but is not regular, and reports size 0.
    const Case cases[] = {
        {"a file", dir / "record.bytes", true, true, 7},
        {"a folder", dir, true, false, 0},
        {"nothing there", dir / "absent.bytes", false, false, 0},
        {"below a file", dir / "record.bytes" / "inner", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        const FileUtil::FileInfo info = FileUtil::Inspect(c.path.c_str(), error);
        EXPECT_FALSE(error);
        EXPECT_EQ(info.Exists, c.exists);
        EXPECT_EQ(FileUtil::Exists(c.path.c_str()), c.exists);
        EXPECT_EQ(info.IsRegular, c.isRegular);
        EXPECT_EQ(info.Size, c.size);
        // Old text in the buffer shows that a successful read replaces it instead of appending.
        // What a failed read leaves there is not checked.
        std::string bytes = "old";
        EXPECT_EQ(FileUtil::ReadFile(c.path.c_str(), bytes), c.isRegular);
        if (c.isRegular) {
            EXPECT_EQ(bytes, std::string("abc\0def", 7));
        }
    }
}

TEST(FileUtilNames, HostileFileNamesAreRefused) {
    struct Case {
        std::string name;
        bool isSafe;
    };
    // The length limit sits between 255 and 256 bytes. Three dots are an ordinary name, unlike one
    // or two. Backslashes and colons are refused whatever the platform, control characters and
    // 0x7F too, while the non-ASCII bytes of "Café" pass.
    const Case cases[] = {
        {"Level_01", true},
        {"Forest.bytes", true},
        {"...", true},
        {"with space", true},
        {"Café", true},
        {std::string(255, 'x'), true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"../Config.json", false},
        {"..\\Config.json", false},
        {"a\\b", false},
        {"C:", false},
        {"C:Config.json", false},
        {"name:stream", false},
        {std::string("a\0b", 3), false},
        {"tab\tname", false},
        {"line\nbreak", false},
        {"del\x7f", false},
        {std::string(256, 'x'), false},
    };
    for (const auto& [name, isSafe] : cases) {
        EXPECT_EQ(FileUtil::IsSafeFileName(name), isSafe) << "name: \"" << name << "\"";
    }
}

TEST(FileUtilNames, RelativePathsMayNotLeaveTheirFolder) {
    struct Case {
        std::string path;
        bool isSafe;
    };
    // A path is refused for its form, not for where it ends up: "UI/./Pool" would stay inside the
    // folder, yet fails. A leading, trailing or doubled slash fails as well.
    const Case cases[] = {
        {"UI/Pool", true},
        {"Localization/Settings", true},
        {"Pool", true},
        {"", false},
        {"/UI/Pool", false},
        {"UI/", false},
        {"UI//Pool", false},
        {"../Pool", false},
        {"UI/../../Pool", false},
        {"UI/./Pool", false},
        {"UI\\..\\Pool", false},
        {"C:/Pool", false},
    };
    for (const auto& [path, isSafe] : cases) {
        EXPECT_EQ(FileUtil::IsSafeRelativePath(path), isSafe) << "path: \"" << path << "\"";
    }
}

}  // namespace
}  // namespace orvia
