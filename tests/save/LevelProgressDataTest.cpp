/*
 * Checks the data of one level's progress and its MessagePack record. The first tests cover
 * building the entry list from item ids, marking items and resetting them. The next ones send a
 * sample through ToRecord and FromRecord, and also decode the bytes with the JSON library, so a
 * change that alters both directions alike is still noticed. The parameterized test hands
 * FromRecord a list of broken records and expects each to be refused with a message that points at
 * the cause.
 */
#include "save/LevelProgressData.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>

namespace orvia {
namespace {

using Json = nlohmann::ordered_json;

// The ids are deliberately out of alphabetical order, so a record that sorted its keys would fail
// the order checks. Only "apple" is found, and the date has a millisecond part that rounding to
// seconds would lose.
LevelProgressData Sample() {
    LevelProgressData data({"zebra", "apple", "mango"}, 7);
    data.Set("apple", true);
    data.DateStarted = IClock::WallTime(std::chrono::milliseconds(1'700'000'000'123));
    return data;
}

TEST(LevelProgressDataTest, OneEntryPerItemAllNotFoundRepeatedIdsOnce) {
    // The second "b" is dropped and the first keeps its place, which leaves b, a, c.
    LevelProgressData data({"b", "a", "b", "c"}, 3);
    ASSERT_EQ(data.Map.size(), 3u);
    EXPECT_EQ(data.Map[0], (LevelProgressEntry{"b", false}));
    EXPECT_EQ(data.Map[1], (LevelProgressEntry{"a", false}));
    EXPECT_EQ(data.Map[2], (LevelProgressEntry{"c", false}));
    EXPECT_EQ(data.ContentVersion, 3);

    data.Set("a", true);
    // Setting an id that is not in the list appends it. Reset then clears the marks but keeps the
    // entry, so the list stays at four.
    data.Set("new", true);
    data.Reset();
    ASSERT_EQ(data.Map.size(), 4u);
    EXPECT_EQ(data.Map[3].Id, "new");
    for (const auto& entry : data.Map) {
        EXPECT_FALSE(entry.IsFound) << entry.Id;
    }
}

TEST(LevelProgressDataTest, RecordRoundTripKeepsEntryOrderAndEveryField) {
    const LevelProgressData data = Sample();
    std::string error;
    auto back = LevelProgressData::FromRecord(data.ToRecord(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, data);
    EXPECT_EQ(back->Map[0].Id, "zebra");
    EXPECT_EQ(back->Map[2].Id, "mango");
}

TEST(LevelProgressDataTest, RecordNamesItsTypeAndEachField) {
    const auto bytes = Sample().ToRecord();
    const Json record = Json::from_msgpack(bytes);
    EXPECT_EQ(record.at("Type"), "LevelProgressData");
    const Json& fields = record.at("Fields");
    EXPECT_EQ(fields.at("ContentVersion"), 7);
    EXPECT_EQ(fields.at("DateStarted"), 1'700'000'000'123);
    // The ordered JSON type keeps keys as they were written, so this text also fixes the order of
    // the items in the record.
    EXPECT_EQ(fields.at("Map").dump(), R"({"zebra":false,"apple":true,"mango":false})");
}

// What becomes part of the test's name, so it has to be unique and made of letters and digits.
// ErrorPart is a piece of the expected message.
struct BadRecord {
    const char* What;
    std::vector<std::uint8_t> Bytes;
    const char* ErrorPart;
};

std::vector<std::uint8_t> Pack(const Json& json) { return Json::to_msgpack(json); }

// Wraps the fields in a record of the right type, so that a refusal comes from the fields and not
// from the type check.
Json Fields(Json fields) { return Json{{"Type", "LevelProgressData"}, {"Fields", std::move(fields)}}; }

class LevelProgressDataBadRecordTest : public ::testing::TestWithParam<BadRecord> {};

TEST_P(LevelProgressDataBadRecordTest, IsRefusedWithTheReason) {
    std::string error;
    EXPECT_FALSE(LevelProgressData::FromRecord(GetParam().Bytes, error));
    EXPECT_NE(error.find(GetParam().ErrorPart), std::string::npos) << error;
}

// A hundred thousand nested one-element arrays: a reader that recurses per level runs out of stack.
std::vector<std::uint8_t> DeeplyNested() {
    // Each 0x91 opens an array of one element, so the nesting is as deep as there are such bytes;
    // the last byte is the innermost value.
    std::vector<std::uint8_t> bytes(1'000'000, 0x91);
    bytes.push_back(0x01);
    return bytes;
}

std::vector<std::uint8_t> Truncated() {
    auto bytes = Sample().ToRecord();
    // Half of a valid record begins correctly and ends in the middle, unlike the garbage case,
    // which is wrong from its first byte.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

// The cases go from bytes that do not decode, through a wrong or missing type, to single bad
// fields. In most field cases the rest of the record is valid, so the expected text names the
// field at fault. For example, 1ll << 40 is an integer but needs more than 32 bits, so
// ContentVersion is refused for its range and not its kind. MapNestedInMap has to fail on depth
// before its entry is judged as a value that is not a bool.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelProgressDataBadRecordTest,
    ::testing::Values(
        BadRecord{"Empty", {}, "MessagePack"},
        BadRecord{"Garbage", {0xC1, 0x00, 0xFF}, "MessagePack"},
        BadRecord{"Truncated", Truncated(), "MessagePack"},
        BadRecord{"NotAnObject", Pack(Json::array({1, 2})), "no object"},
        BadRecord{"NoType", Pack(Json{{"Fields", Json::object()}}), "\"Type\""},
        BadRecord{"OtherType",
                  Pack(Json{{"Type", "PlayerDataProgress"}, {"Fields", {{"HintCount", 3}}}}),
                  "PlayerDataProgress"},
        BadRecord{"NoFields", Pack(Json{{"Type", "LevelProgressData"}}), "Fields"},
        BadRecord{"MapMissing", Pack(Fields({{"ContentVersion", 1}})), "Map"},
        BadRecord{"MapEntryNotBool",
                  Pack(Fields({{"Map", {{"a", true}, {"b", 1}}}, {"ContentVersion", 1}})),
                  "entry \"b\""},
        BadRecord{"VersionMissing", Pack(Fields({{"Map", Json::object()}})), "ContentVersion"},
        BadRecord{"VersionOutOfRange",
                  Pack(Fields({{"Map", Json::object()}, {"ContentVersion", 1ll << 40}})),
                  "ContentVersion"},
        BadRecord{"DateNotInteger",
                  Pack(Fields({{"Map", Json::object()}, {"ContentVersion", 1}, {"DateStarted", "x"}})),
                  "DateStarted"},
        BadRecord{"NestedDeep", DeeplyNested(), "nested deeper"},
        BadRecord{"MapNestedInMap",
                  Pack(Fields({{"Map", {{"a", {{"b", {{"c", true}}}}}}}, {"ContentVersion", 1}})),
                  "nested deeper"},
        BadRecord{"ByteString",
                  Pack(Fields({{"Map", Json::object()}, {"ContentVersion", Json::binary({1, 2, 3})}})),
                  "byte string"},
        // Inside 64 bits of milliseconds, but past what the clock can hold in its own units.
        BadRecord{"DateBeyondTheClock",
                  Pack(Fields({{"Map", Json::object()}, {"ContentVersion", 1},
                               {"DateStarted", 1ll << 52}})),
                  "DateStarted"},
        BadRecord{"DateOutOfRange",
                  Pack(Fields({{"Map", Json::object()}, {"ContentVersion", 1},
                               {"DateStarted", 1ll << 60}})),
                  "DateStarted"}),
    [](const auto& info) { return std::string(info.param.What); });

}  // namespace
}  // namespace orvia
