/*
 * Runs the save service against real files: records, JSON and pictures go through pool workers
 * while the test waits with Await, Finish or Settle. A Note passes a shared Gate when it is
 * encoded, so a test can hold one write on its worker and see what else moves meanwhile. The gate
 * outlives the single test, so the fixture resets it before each one and opens it before the
 * teardown. Failures are checked from two sides, by the state of the returned task and by what is
 * left on the disk.
 */
#include "save/SaveManager.h"

#include "save/LevelProgressData.h"
#include "save/SaveTestSupport.h"
#include "tasks/Awaitables.h"
#include "tasks/MainThreadHelper.h"
#include "tasks/ThreadPool.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvia {
namespace {

namespace fs = std::filesystem;

// Holds named encodings on their worker until the test lets them go, and records the order in
// which they arrived: the way to see which operations overlap without timing anything.
class Gate {
public:
    // Call this before starting the save: an encoding that has already passed is not stopped.
    // Names that are not held pass at once.
    void Hold(const std::string& name) {
        std::lock_guard lock(_mutex);
        _held.insert(name);
    }
    void Release(const std::string& name) {
        std::lock_guard lock(_mutex);
        _held.erase(name);
        // All waiters share one condition variable whatever name they wait for, so waking just one
        // could wake the wrong worker and leave the released one asleep.
        _changed.notify_all();
    }
    // Keeps the record of arrivals, unlike Reset().
    void ReleaseAll() {
        std::lock_guard lock(_mutex);
        _held.clear();
        _changed.notify_all();
    }
    void Pass(const std::string& name) {
        std::unique_lock lock(_mutex);
        // The arrival is noted before the wait, so HasEntered() is already true while the worker
        // is still held.
        _entered.push_back(name);
        // Waiting gives up the mutex, which lets Release() in. The condition is tested again at
        // each wake-up, so a release of another name changes nothing here.
        _changed.wait(lock, [&] { return !_held.contains(name); });
    }
    bool HasEntered(const std::string& name) const {
        std::lock_guard lock(_mutex);
        return std::find(_entered.begin(), _entered.end(), name) != _entered.end();
    }
    std::vector<std::string> Entered() const {
        std::lock_guard lock(_mutex);
        // Returns a copy made under the lock, since workers may still be adding names.
        return _entered;
    }
    void Reset() {
        std::lock_guard lock(_mutex);
        _held.clear();
        _entered.clear();
        _changed.notify_all();
    }

private:
    // Mutable because the const queries have to lock it as well.
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::set<std::string> _held;
    // In order of arrival, with repeats: a name that passes twice is listed twice.
    std::vector<std::string> _entered;
};

// ToFields() takes no argument that could carry a gate, so the tests and the workers meet at this
// single one.
Gate& TheGate() {
    static Gate gate;
    return gate;
}

// Written on workers and read by the test thread, hence atomic. Each flag tells only about the
// latest encoding or decoding, and the fixture does not reset it.
std::atomic<bool> g_encodedOffMainThread{false};
std::atomic<bool> g_decodedOffMainThread{false};

// A small record for the tests; its encoding passes the gate with its text.
struct Note {
    // Goes into the file as "Type", beside the fields, and is what tells a Note from another
    // record.
    static constexpr std::string_view TypeName = "Note";

    std::string Text;
    std::int32_t Number = 0;

    nlohmann::ordered_json ToFields() const {
        g_encodedOffMainThread = ThreadPool::IsWorkerThread() && !MainThreadHelper::IsMainThread();
        // The text doubles as the gate's name. While that name is held, this call blocks its
        // worker and the save cannot get as far as writing.
        TheGate().Pass(Text);
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        fields["Text"] = Text;
        fields["Number"] = Number;
        return fields;
    }

    static std::optional<Note> FromFields(const nlohmann::ordered_json& fields, std::string& error) {
        g_decodedOffMainThread = ThreadPool::IsWorkerThread() && !MainThreadHelper::IsMainThread();
        Note note;
        // The checks stop at the first field that cannot be read, so the error text is about that
        // field.
        if (!BinaryRecord::ReadString(fields, "Text", note.Text, error) ||
            !BinaryRecord::ReadInt32(fields, "Number", note.Number, error)) {
            return std::nullopt;
        }
        return note;
    }

    bool operator==(const Note&) const = default;
};

// Another record type, to check that one is never read as the other.
struct Other {
    static constexpr std::string_view TypeName = "Other";
    std::int32_t Number = 0;
    // nlohmann/json takes a list of pairs that start with a string as an object, so Other{7} gives
    // {"Number": 7}.
    nlohmann::ordered_json ToFields() const { return {{"Number", Number}}; }
    static std::optional<Other> FromFields(const nlohmann::ordered_json& fields, std::string& error) {
        Other other;
        if (!BinaryRecord::ReadInt32(fields, "Number", other.Number, error)) {
            return std::nullopt;
        }
        return other;
    }
};

// Not a record: it has no type name and no field functions, and goes through the JSON calls by way
// of the conversions generated below.
struct Profile {
    std::string Name;
    int Level = 0;
    std::vector<int> Scores;
    bool operator==(const Profile&) const = default;
};
// The generated reader requires each listed key: a missing key or a value of the wrong kind throws
// instead of leaving the default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Profile, Name, Level, Scores)

class SaveManagerTest : public testing::SaveFixture {
protected:
    void SetUp() override {
        // The base comes first, because root is used right after it.
        SaveFixture::SetUp();
        TheGate().Reset();
        // Saving does not create missing folders, so the folder has to exist before a test writes
        // into it.
        fs::create_directories(root / "Data");
    }
    void TearDown() override {
        // Workers held at the gate must be let go before the loop joins them.
        TheGate().ReleaseAll();
        SaveFixture::TearDown();
    }

    fs::path File(const std::string& name) const { return root / "Data" / name; }
};

TEST_F(SaveManagerTest, RecordsAreWrittenAndReadOnWorkersAndTheCallerContinuesOnTheMainThread) {
    const fs::path path = File("note.bytes");
    std::vector<bool> onMain;
    std::optional<Note> read;
    // The coroutine reaches its captures through this lambda object, so the lambda is kept in a
    // variable that outlives the task.
    auto flow = [&]() -> Task<> {
        // A named record: GCC 12 relocates braced temporaries inside a co_await expression
        // bytewise, which breaks the strings in them.
        const Note note{"hello", 42};
        co_await SaveManager::SaveAsync(path, note);
        onMain.push_back(MainThreadHelper::IsMainThread());
        read = co_await SaveManager::ReadAsync<Note>(path);
        onMain.push_back(MainThreadHelper::IsMainThread());
    };
    Task<> task = flow();
    EXPECT_FALSE(task.IsCompleted());  // nothing on the disk happens on the caller's stack
    Await(task);

    // One entry for each co_await: the caller is back on the main thread after the save and again
    // after the read.
    EXPECT_EQ(onMain, (std::vector<bool>{true, true}));
    EXPECT_TRUE(g_encodedOffMainThread);
    EXPECT_TRUE(g_decodedOffMainThread);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Note{"hello", 42}));
}

TEST_F(SaveManagerTest, ARecordFileNamesItsTypeAndEachField) {
    const fs::path path = File("note.bytes");
    Await(SaveManager::SaveAsync(path, Note{"text", -3}));
    const std::string bytes = ReadBytes(path);
    const auto document = nlohmann::ordered_json::from_msgpack(bytes);
    // ordered_json keeps keys as they were inserted, so this also fixes their order: Type before
    // Fields, Text before Number.
    EXPECT_EQ(document.dump(), R"({"Type":"Note","Fields":{"Text":"text","Number":-3}})");
}

TEST_F(SaveManagerTest, MissingFilesReadAsNothing) {
    // A missing file is an ordinary answer and not damage: the read succeeds with nothing, logs no
    // error and sets no file aside.
    EXPECT_FALSE(Await(SaveManager::ReadAsync<Note>(File("none.bytes"))));
    EXPECT_FALSE(Await(SaveManager::ReadJson<Profile>(File("none.json"))));
    const auto image = SaveManager::LoadTexture(File("none.png"));
    ASSERT_TRUE(Finish(image));
    EXPECT_EQ(image.Result(), nullptr);
    EXPECT_TRUE(log->Messages(spdlog::level::err).empty());
    EXPECT_FALSE(fs::exists(File("none.bytes.corrupt")));
}

// A valid record of ours, to cut and spoil.
std::string ValidRecord() { return BinaryRecord::Wrap("Note", {{"Text", "abc"}, {"Number", 5}}); }

TEST_F(SaveManagerTest, DamagedRecordsAreSetAsideLoggedAndReadAsNothing) {
    const std::string valid = ValidRecord();
    nlohmann::ordered_json badField = {{"Text", "abc"}, {"Number", "five"}};
    // 1 << 40 is 1,099,511,627,776, far above the int32 limit of 2,147,483,647. Cut to its low 32
    // bits it would read as a believable 0, so it has to be refused.
    nlohmann::ordered_json outOfRange = {{"Text", "abc"}, {"Number", 1LL << 40}};
    // Each case is a label and the raw bytes of the file. Some break the encoding and others are
    // sound MessagePack with the wrong content. The trailing garbage follows a complete record, so
    // only a reader that insists on reaching the end of the file notices it.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty file", ""},
        {"cut after one byte", valid.substr(0, 1)},
        {"cut in the middle", valid.substr(0, valid.size() / 2)},
        {"last byte missing", valid.substr(0, valid.size() - 1)},
        {"trailing garbage", valid + "xyz"},
        {"not MessagePack", "{\"Text\": \"abc\"}"},
        {"another record type", BinaryRecord::Encode(Other{7})},
        {"field of the wrong kind", BinaryRecord::Wrap("Note", badField)},
        {"field out of range", BinaryRecord::Wrap("Note", outOfRange)},
        {"no fields", BinaryRecord::Wrap("Note", nlohmann::ordered_json::array())},
        {"too large", std::string(BinaryRecord::MaxRecordBytes + 1, '\x90')},
        // A stack of nested one-element arrays, deeper than any reader's stack.
        {"nested a million deep", std::string(1'000'000, '\x91') + '\x01'},
        {"a byte string for a field", BinaryRecord::Wrap("Note", {{"Text", nlohmann::ordered_json::binary({1})}, {"Number", 5}})},
    };
    const fs::path path = File("note.bytes");
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The log and the file set aside by the previous case are cleared, so the single error and
        // the .corrupt file found below belong to this case.
        log->Clear();
        fs::remove(File("note.bytes.corrupt"));
        WriteBytes(path, bytes);

        // Without CorruptRecord::Fail the task still succeeds, and the damage shows only as an
        // empty result.
        EXPECT_FALSE(Await(SaveManager::ReadAsync<Note>(path)));
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(fs::exists(File("note.bytes.corrupt")));
        // The bytes set aside must be exactly the damaged ones, so nothing that might be recovered
        // by hand is lost.
        EXPECT_EQ(ReadBytes(File("note.bytes.corrupt")), bytes);
        const auto errors = log->Messages(spdlog::level::err);
        // An assertion, because the lines below index the first message.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("note.bytes"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Note"), std::string::npos) << errors[0];

        // The next save starts afresh where the damaged file was.
        Await(SaveManager::SaveAsync(path, Note{"new", 1}));
        EXPECT_EQ(Await(SaveManager::ReadAsync<Note>(path)), (Note{"new", 1}));
    }
}

TEST_F(SaveManagerTest, DamagedRecordsCanFailInsteadAndStayInPlace) {
    const fs::path path = File("note.bytes");
    WriteBytes(path, "garbage");
    // With Fail the caller gets the error, and the file must be neither moved nor changed.
    const auto read = SaveManager::ReadAsync<Note>(path, SaveManager::CorruptRecord::Fail);
    ASSERT_TRUE(Finish(read));
    ASSERT_TRUE(read.IsFaulted());
    try {
        read.Result();
        FAIL() << "no error";
    } catch (const SaveFileError& error) {
        EXPECT_NE(std::string(error.what()).find("note.bytes"), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(path), "garbage");
    EXPECT_FALSE(fs::exists(File("note.bytes.corrupt")));
}

TEST_F(SaveManagerTest, AFailedWriteFailsOnlyItsOwnTaskAndKeepsTheOldFile) {
    // Not waited for here, so its failure is pending while the later saves are started and must
    // not spill over to them.
    const auto missingFolder = SaveManager::SaveAsync(root / "NoSuchFolder" / "a.bytes", Note{"a", 1});
    const fs::path path = File("note.bytes");
    Await(SaveManager::SaveAsync(path, Note{"old", 1}));
    // A folder where the file should be: the replace fails, the folder stays.
    fs::create_directories(File("blocked.bytes") / "inside");
    const auto blocked = SaveManager::SaveAsync(File("blocked.bytes"), Note{"b", 2});
    const auto fine = SaveManager::SaveAsync(path, Note{"new", 2});

    ASSERT_TRUE(Finish(missingFolder) && Finish(blocked) && Finish(fine));
    EXPECT_TRUE(missingFolder.IsFaulted() && missingFolder.Exception());
    EXPECT_TRUE(blocked.IsFaulted() && blocked.Exception());
    EXPECT_TRUE(fine.IsCompletedSuccessfully());
    EXPECT_TRUE(fs::is_directory(File("blocked.bytes")));
    EXPECT_EQ(Await(SaveManager::ReadAsync<Note>(path)), (Note{"new", 2}));
    // No temporary file is left next to the saves.
    for (const auto& entry : fs::directory_iterator(root / "Data")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "note.bytes" || name == "blocked.bytes") << name;
    }
}

TEST_F(SaveManagerTest, AFailedWriteIsToldOnTheMainThreadAndKeptUntilARetrySucceeds) {
    std::vector<SaveManager::WriteFailure> told;
    const auto subscription = SaveManager::WriteFailed().Subscribe([&](SaveManager::WriteFailure reason) {
        EXPECT_TRUE(MainThreadHelper::IsMainThread());
        told.push_back(reason);
    });
    const fs::path folder = root / "Gone";
    const fs::path path = folder / "note.bytes";
    const auto first = SaveManager::SaveAsync(path, Note{"first", 1});
    // Two writes to one path fail, so two failures are told, but only the newer state is worth
    // keeping for the retry.
    const auto second = SaveManager::SaveAsync(path, Note{"second", 2});
    ASSERT_TRUE(Finish(first) && Finish(second));
    EXPECT_TRUE(first.IsFaulted() && second.IsFaulted());
    // The tasks can be complete before the handler has been called, so the loop runs until both
    // notices are in.
    EXPECT_TRUE(loop->Settle([&] { return told.size() == 2; }));
    EXPECT_TRUE(SaveManager::HasFailedWrites());

    // Nothing changed: the retry fails again and the write stays kept.
    EXPECT_TRUE(SaveManager::RetryFailedWrites());
    // The count goes from 2 to 3 and not to 4: of the two failed writes to this path, just one was
    // kept.
    EXPECT_TRUE(loop->Settle([&] { return told.size() == 3; }));
    EXPECT_TRUE(SaveManager::HasFailedWrites());

    // Room again: the retry writes the latest state, once.
    fs::create_directories(folder);
    EXPECT_TRUE(SaveManager::RetryFailedWrites());
    // The read queues behind the retry on the same path, so awaiting it also waits for the retry
    // to finish.
    EXPECT_EQ(Await(SaveManager::ReadAsync<Note>(path)), (Note{"second", 2}));
    EXPECT_FALSE(SaveManager::HasFailedWrites());
    // With nothing kept there is nothing to start, which the return value tells.
    EXPECT_FALSE(SaveManager::RetryFailedWrites());
    // The handler refers to the local vector, so it is removed before that vector goes away.
    SaveManager::WriteFailed().Unsubscribe(subscription);
}

TEST_F(SaveManagerTest, ALaterGoodWriteMakesAKeptFailureMoot) {
    const fs::path path = File("note.bytes");
    // A folder with something in it stands where the file should go, so the write cannot replace
    // it.
    fs::create_directories(path / "blocked");
    ASSERT_TRUE(Finish(SaveManager::SaveAsync(path, Note{"old", 1})));
    EXPECT_TRUE(SaveManager::HasFailedWrites());
    fs::remove_all(path);
    Await(SaveManager::SaveAsync(path, Note{"new", 2}));
    EXPECT_FALSE(SaveManager::HasFailedWrites());
    // A retry started now must not bring the older state back.
    SaveManager::RetryFailedWrites();
    // The read queues behind any write the retry might have started, so an old state brought back
    // would show up here as {"old", 1}.
    EXPECT_EQ(Await(SaveManager::ReadAsync<Note>(path)), (Note{"new", 2}));
}

// A plain mapping from error code to reason, so it needs neither the fixture nor any files.
TEST(SaveManagerWriteFailureTest, SystemErrorsReadAsWhatThePlayerCanDoAboutThem) {
    using Failure = SaveManager::WriteFailure;
    const std::vector<std::pair<std::errc, Failure>> cases{
        {std::errc::no_space_on_device, Failure::DiskFull},
        {std::errc::file_too_large, Failure::DiskFull},
        {std::errc::permission_denied, Failure::NoPermission},
        {std::errc::read_only_file_system, Failure::NoPermission},
        {std::errc::operation_not_permitted, Failure::NoPermission},
        {std::errc::io_error, Failure::Other},
        {std::errc::no_such_file_or_directory, Failure::Other},
    };
    for (const auto& [code, failure] : cases) {
        EXPECT_EQ(SaveManager::ClassifyWriteError(std::make_error_code(code)), failure)
            << std::make_error_code(code).message();
    }
    // std::errc has no name for an exceeded disk quota, so the code is built from the errno value.
    EXPECT_EQ(SaveManager::ClassifyWriteError(std::error_code(EDQUOT, std::generic_category())), Failure::DiskFull);
}

TEST_F(SaveManagerTest, OperationsOnOnePathRunOneAtATimeInOrderWhileOtherPathsGoOn) {
    const fs::path a = File("a.bytes");
    // Held before the save starts; otherwise a1 might be through before the test could stop it.
    TheGate().Hold("a1");
    const auto a1 = SaveManager::SaveAsync(a, Note{"a1", 1});
    // Another spelling of the same file joins the same queue.
    const auto a2 = SaveManager::SaveAsync(root / "Data" / "." / "a.bytes", Note{"a2", 2});
    const auto readA = SaveManager::ReadAsync<Note>(a);
    const auto b1 = SaveManager::SaveAsync(File("b.bytes"), Note{"b1", 1});

    // b1 finishes while a1 is stuck on its worker: different files do not wait for each other.
    ASSERT_TRUE(loop->Settle([&] { return TheGate().HasEntered("a1") && b1.IsCompleted(); }));
    EXPECT_TRUE(b1.IsCompletedSuccessfully());
    // a2 and the read wait behind a1 although a worker is free.
    Idle();
    EXPECT_FALSE(TheGate().HasEntered("a2"));
    EXPECT_FALSE(a1.IsCompleted() || a2.IsCompleted() || readA.IsCompleted());

    TheGate().Release("a1");
    // The read is the last in the queue of this path, so once it is done both saves before it are
    // done too.
    ASSERT_TRUE(Finish(readA));
    EXPECT_TRUE(a1.IsCompletedSuccessfully());
    EXPECT_TRUE(a2.IsCompletedSuccessfully());
    EXPECT_EQ(readA.Result(), (Note{"a2", 2}));
    const auto entered = TheGate().Entered();
    // The read adds no entry, since only encoding passes the gate. a1 and b1 may arrive in either
    // order, so just the last place is checked.
    ASSERT_EQ(entered.size(), 3u);
    EXPECT_EQ(entered.back(), "a2");
}

TEST_F(SaveManagerTest, EveryReadSeesTheSaveStartedJustBeforeIt) {
    const fs::path path = File("count.bytes");
    std::vector<Task<std::optional<Note>>> reads;
    std::vector<Task<>> saves;
    // Each round queues two saves and a read on one path without waiting, 200 saves and 100 reads
    // in all.
    for (int i = 0; i < 100; ++i) {
        saves.push_back(SaveManager::SaveAsync(path, Note{"n", i}));
        // The record is copied at the call: changing the source afterwards does not matter.
        Note changing{"n", i};
        saves.push_back(SaveManager::SaveAsync(path, changing));
        changing.Number = -1;
        reads.push_back(SaveManager::ReadAsync<Note>(path));
    }
    // Two hundred flushed writes: on a machine whose disk is busy with other work they can take
    // seconds, so the guard against a hang is generous.
    ASSERT_TRUE(loop->Settle([&] { return reads.back().IsCompleted(); }, 40'000'000));
    // Waiting for the last read was enough, because operations on one path finish in the order
    // they were started.
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(reads[i].IsCompletedSuccessfully());
        ASSERT_TRUE(reads[i].Result());
        // In round 5 the read must give 5: a -1 would mean the save used the caller's changed
        // record, and a 6 that a later save overtook the read.
        EXPECT_EQ(reads[i].Result()->Number, i);
    }
}

TEST_F(SaveManagerTest, OtherRecordLayoutsGoThroughTheSameService) {
    // The level progress record encodes itself; the save manager only moves its bytes.
    LevelProgressData progress({"cup", "key", "owl"}, 3);
    // One entry is set, so the record that comes back must carry this change and cannot pass as a
    // freshly built one.
    progress.Set("key", true);
    const fs::path path = File("tower.bytes");
    Await(SaveManager::SaveAsync(path, progress));
    EXPECT_EQ(Await(SaveManager::ReadAsync<LevelProgressData>(path)), progress);
}

TEST_F(SaveManagerTest, JsonFilesUseFieldNamesAsKeys) {
    const fs::path path = root / "Config.json";
    const Profile profile{"Ann", 4, {1, 2, 3}};
    Await(SaveManager::SaveJson(path, profile));
    const auto text = nlohmann::json::parse(ReadBytes(path));
    // Compared as parsed documents, so spacing and key order in the file do not matter here.
    EXPECT_EQ(text, nlohmann::json({{"Name", "Ann"}, {"Level", 4}, {"Scores", {1, 2, 3}}}));
    EXPECT_EQ(Await(SaveManager::ReadJson<Profile>(path)), profile);

    // Documents themselves, keeping their key order.
    nlohmann::ordered_json document = {{"Packs", nlohmann::ordered_json::array()}, {"CategoryOrder", {"a"}}};
    Await(SaveManager::SaveJson(path, document));
    // The text form shows the key order: a document type that sorts its keys would put
    // CategoryOrder before Packs.
    EXPECT_EQ(Await(SaveManager::ReadJson<nlohmann::ordered_json>(path))->dump(), document.dump());
}

TEST_F(SaveManagerTest, MalformedJsonFailsTheReadNamingTheFile) {
    const fs::path path = root / "Config.json";
    // The brackets balance, so this text is well-formed; its depth and the array in place of a
    // name are what make it fail. The depth must end in an error and not in an overflowing stack.
    const std::string deep = "{\"Name\": " + std::string(500'000, '[') + std::string(500'000, ']') + "}";
    // Two texts cut short, a name of the wrong kind, an empty file and the deep one. An empty file
    // is an error here, whereas a missing one reads as nothing.
    for (const char* text : {"{\"Name\": ", "[1, 2", "{\"Name\": 5, \"Level\": 1, \"Scores\": []}", "", deep.c_str()}) {
        SCOPED_TRACE(text);
        WriteBytes(path, text);
        const auto read = SaveManager::ReadJson<Profile>(path);
        ASSERT_TRUE(Finish(read));
        ASSERT_TRUE(read.IsFaulted());
        try {
            read.Result();
        } catch (const SaveFileError& error) {
            EXPECT_NE(std::string(error.what()).find("Config.json"), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadBytes(path), text);  // a JSON file is never moved away
    }
}

// The pattern depends only on the size, so a second call gives an identical picture to compare
// with. Its channels follow different formulas, which makes swapped channels or axes visible.
SurfacePtr MakePicture(int width, int height) {
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < height; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond width * 4 bytes.
        auto* row = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x) {
            // RGBA32 puts the bytes in the order R, G, B, A on any machine. At 37 by 21 nothing
            // wraps: red ends at 36 * 7 = 252, green at 20 * 11 = 220, and alpha falls only to
            // 219.
            row[x * 4 + 0] = static_cast<std::uint8_t>(x * 7);
            row[x * 4 + 1] = static_cast<std::uint8_t>(y * 11);
            row[x * 4 + 2] = static_cast<std::uint8_t>(x ^ y);
            row[x * 4 + 3] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return surface;
}

bool SamePixels(SDL_Surface* a, SDL_Surface* b) {
    // Size and format come first: without them the byte comparison could run past a row or compare
    // different channel orders.
    if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) {
        return false;
    }
    for (int y = 0; y < a->h; ++y) {
        // Compares only the pixels of a row, 37 * 4 = 148 bytes for the test picture, because
        // padding up to the pitch may differ. The factor 4 holds for 32-bit formats only.
        if (std::memcmp(static_cast<std::uint8_t*>(a->pixels) + y * a->pitch,
                        static_cast<std::uint8_t*>(b->pixels) + y * b->pitch, static_cast<std::size_t>(a->w) * 4) != 0) {
            return false;
        }
    }
    return true;
}

TEST_F(SaveManagerTest, PicturesAreSavedAsPngAndLoadedBackIntoSurfaces) {
    const fs::path path = root / "Banners" / "forest.png";
    fs::create_directories(path.parent_path());
    SurfacePtr picture = MakePicture(37, 21);
    const auto save = SaveManager::SavePng(path, picture.get());
    // The service took its own copy: the caller's picture may change at once.
    SurfacePtr original = MakePicture(37, 21);
    // Cleared while the save may still be under way; a service that kept the caller's pointer
    // would write blank pixels.
    std::memset(picture->pixels, 0, static_cast<std::size_t>(picture->pitch) * picture->h);
    Await(save);
    // A PNG file starts with one non-text byte followed by these three letters, so the check
    // begins at offset 1.
    EXPECT_EQ(ReadBytes(path).substr(1, 3), "PNG");

    const auto load = SaveManager::LoadTexture(path);
    ASSERT_TRUE(Finish(load));
    ASSERT_NE(load.Result(), nullptr);
    EXPECT_TRUE(SamePixels(load.Result().get(), original.get()));
}

TEST_F(SaveManagerTest, AFileThatIsNotAPictureLoadsAsNothingWithTheReasonLogged) {
    const fs::path path = root / "Banners" / "broken.jpg";
    WriteBytes(path, "this is not a JPEG");
    const auto load = SaveManager::LoadTexture(path);
    ASSERT_TRUE(Finish(load));
    // Unlike broken JSON, a broken picture does not fault the task: the caller gets a null surface
    // and the log names the file.
    EXPECT_TRUE(load.IsCompletedSuccessfully());
    EXPECT_EQ(load.Result(), nullptr);
    EXPECT_TRUE(log->Contains("broken.jpg"));

    const auto none = SaveManager::SavePng(path, nullptr);
    // The null picture is reported through the task and not thrown at the call, and the task is
    // already faulted when it is returned, so no wait is needed.
    EXPECT_TRUE(none.IsFaulted() && none.Exception());
}

}  // namespace
}  // namespace orvia
