/*
 * Writes bundles, which are zip files, into a temporary folder and reads them back through
 * BundleArchive. The tests cover the round trip, identical output for identical input, and the
 * rules for entry names, sizes and target files. Failures are reported through a return value of
 * false or null together with an error text, so the tests also look for a telling word in that
 * text. Where an archive is needed that Write would refuse to produce, libzip is used directly.
 */
#include "content/BundleArchive.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace orvia {
namespace {

using testing::ReadBytes;
using testing::TempFolder;

// Copies the characters only; no terminating zero ends up in the data.
std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(BundleArchiveTest, WrittenEntriesReadBackInOrderAndByteForByte) {
    TempFolder folder;
    // Longer than 65,535 bytes, so a size kept in 16 bits would be noticed.
    std::vector<std::uint8_t> binary(70000);
    for (std::size_t i = 0; i < binary.size(); ++i) {
        // The cast keeps the low byte: index 0 gives 7, index 8 gives 255 and index 9 gives 286 -
        // 256 = 30. As 31 is odd, every run of 256 bytes holds each value once, zero and line
        // breaks included.
        binary[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    // The names are not in alphabetical order, so a sorted listing would fail, and the last entry
    // covers a length of zero.
    const std::vector<BundleEntry> entries = {
        {"Bundle.asset", Bytes("{\"type\":\"LevelData\"}")},
        {"background.jpg", binary},
        {"images/atlas0.png", Bytes("png")},
        {"empty.txt", {}},
    };
    std::string error;
    ASSERT_TRUE(BundleArchive::Write(folder / "level.bundle", entries, error)) << error;
    // A finished write must not leave its partial file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "level.bundle.partial"));

    const auto archive = BundleArchive::Open(folder / "level.bundle", error);
    ASSERT_NE(archive, nullptr) << error;
    ASSERT_EQ(archive->EntryNames().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(archive->EntryNames()[i], entries[i].Name);
        std::vector<std::uint8_t> data;
        ASSERT_TRUE(archive->ReadEntry(entries[i].Name, data, error)) << error;
        EXPECT_EQ(data, entries[i].Data) << entries[i].Name;
    }
    // An entry is found by its full name, not by the last part of its path.
    EXPECT_TRUE(archive->HasEntry("images/atlas0.png"));
    EXPECT_FALSE(archive->HasEntry("atlas0.png"));
}

// Zip entries carry a modification time, so equal files also mean that the time of writing doesn't
// get into the bundle.
TEST(BundleArchiveTest, SameEntriesGiveIdenticalFiles) {
    TempFolder folder;
    const std::vector<BundleEntry> entries = {{"Bundle.asset", Bytes("{}")}, {"a.png", Bytes("xyz")}};
    std::string error;
    ASSERT_TRUE(BundleArchive::Write(folder / "one.bundle", entries, error));
    ASSERT_TRUE(BundleArchive::Write(folder / "two.bundle", entries, error));
    EXPECT_EQ(ReadBytes(folder / "one.bundle"), ReadBytes(folder / "two.bundle"));
}

TEST(BundleArchiveTest, EntryNamesThatCouldEscapeAreUnsafe) {
    struct Case {
        const char* Name;
        bool IsSafe;
    };
    // Names are judged part by part: ".." is refused as a whole part, while "..a" is an ordinary
    // name. Empty parts, as in "a//b" or "a/", and a lone "." are refused too, as are a leading
    // slash, a backslash, a colon and a line break.
    const Case cases[] = {
        {"Bundle.asset", true}, {"images/atlas0.png", true}, {"a b/c-d_e.png", true}, {"..a", true},
        {"", false},            {"/etc/passwd", false},      {"../x.png", false},     {"a/../../x", false},
        {"a//b", false},        {"a/", false},               {"./a", false},          {"a\\..\\b", false},
        {"C:evil", false},      {"a\nb", false},             {"..", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BundleArchive::IsSafeEntryName(c.Name), c.IsSafe) << '"' << c.Name << '"';
    }
}

TEST(BundleArchiveTest, ReadingRefusesUnsafeMissingAndOversizedEntries) {
    TempFolder folder;
    // libzip itself accepts any name, as a hostile archive would.
    const std::string path = (folder / "hostile.bundle").string();
    int code = 0;
    zip_t* raw = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(raw, nullptr);
    // zip_source_buffer doesn't copy the data, and the final 0 leaves its ownership here. The
    // bytes are read in zip_close, so they must live until then. The lengths 4 and 10 leave out
    // the terminating zero.
    static const char Evil[] = "evil";
    static const char Big[] = "0123456789";
    zip_file_add(raw, "../evil.txt", zip_source_buffer(raw, Evil, 4, 0), 0);
    zip_file_add(raw, "big.bin", zip_source_buffer(raw, Big, 10, 0), 0);
    ASSERT_EQ(zip_close(raw), 0);

    std::string error;
    const auto archive = BundleArchive::Open(path, error);
    ASSERT_NE(archive, nullptr) << error;
    // Open succeeds and lists names as they are stored; the name is refused when the entry is
    // read.
    EXPECT_EQ(archive->EntryNames(), (std::vector<std::string>{"../evil.txt", "big.bin"}));

    std::vector<std::uint8_t> data;
    EXPECT_FALSE(archive->ReadEntry("../evil.txt", data, error));
    EXPECT_NE(error.find("unsafe"), std::string::npos) << error;
    EXPECT_FALSE(archive->ReadEntry("missing.png", data, error));
    EXPECT_NE(error.find("no entry"), std::string::npos) << error;
    // The entry has 10 bytes: a limit of 9 refuses it and leaves the output empty, while a limit
    // of exactly 10 lets it through.
    EXPECT_FALSE(archive->ReadEntry("big.bin", data, error, 9));
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
    EXPECT_TRUE(data.empty());
    EXPECT_TRUE(archive->ReadEntry("big.bin", data, error, 10)) << error;
    EXPECT_EQ(data.size(), 10u);
}

TEST(BundleArchiveTest, OpenFailsOnMissingOrNonZipFiles) {
    TempFolder folder;
    std::string error;
    EXPECT_EQ(BundleArchive::Open(folder / "absent.bundle", error), nullptr);
    EXPECT_FALSE(error.empty());
    testing::WriteText(folder / "text.bundle", "this is not a zip archive at all");
    // Cleared so that the next check can't pass on the text of the failure before.
    error.clear();
    EXPECT_EQ(BundleArchive::Open(folder / "text.bundle", error), nullptr);
    EXPECT_NE(error.find("zip"), std::string::npos) << error;
}

TEST(BundleArchiveTest, WritingRefusesUnsafeRepeatedOrNoEntries) {
    TempFolder folder;
    std::string error;
    // Three refusals: a name that climbs out of the folder, the same name twice, and an empty
    // list.
    EXPECT_FALSE(BundleArchive::Write(folder / "a.bundle", {{"../a.png", {}}}, error));
    EXPECT_FALSE(BundleArchive::Write(folder / "b.bundle", {{"a.png", {}}, {"a.png", {}}}, error));
    EXPECT_FALSE(BundleArchive::Write(folder / "c.bundle", {}, error));
    // A refused write must not leave a file under the target name either.
    EXPECT_FALSE(std::filesystem::exists(folder / "a.bundle"));
    EXPECT_FALSE(std::filesystem::exists(folder / "b.bundle"));
}

TEST(BundleArchiveTest, WritingReplacesAnOldFileAndReportsAPlaceThatCanNotHoldOne) {
    TempFolder folder;
    std::string error;
    // The old content isn't a zip file at all, so the write has to replace it rather than add to
    // it.
    testing::WriteText(folder / "level.bundle", "an older, damaged download");
    ASSERT_TRUE(BundleArchive::Write(folder / "level.bundle", {{"Bundle.asset", Bytes("{}")}}, error)) << error;
    const auto archive = BundleArchive::Open(folder / "level.bundle", error);
    ASSERT_NE(archive, nullptr) << error;
    EXPECT_EQ(archive->EntryNames(), std::vector<std::string>{"Bundle.asset"});

    // A file where the folder should be: nothing can be created below it.
    testing::WriteText(folder / "blocked", "not a folder");
    error.clear();
    EXPECT_FALSE(BundleArchive::Write(folder / "blocked" / "level.bundle", {{"Bundle.asset", Bytes("{}")}}, error));
    // The error has to name the place that failed, not just say that writing did.
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

}  // namespace
}  // namespace orvia
