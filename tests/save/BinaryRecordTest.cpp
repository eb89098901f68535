/*
 * Checks that records survive the trip through MessagePack and that other input is refused with a
 * reason. A record is a map with a "Type" name and a map of "Fields". Encode writes one from a
 * struct, Wrap builds one from loose fields so that a test can put in wrong ones, and Decode gives
 * back the struct, or an empty optional and a text in the error argument. The tests go from a full
 * round trip over cut and spoiled bytes to wrong shapes and missing fields.
 */
#include "save/BinaryRecord.h"

#include "app/FirebaseConfig.h"
#include "save/PlayerDataProgress.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <span>
#include <string>

namespace orvia {
namespace {

using ConfigData = FirebaseConfig::ConfigData;
using Json = nlohmann::ordered_json;

// The span is a view and copies nothing, so the string has to outlive it. A temporary passed
// inside a Decode call is fine, as it lives until the end of that full expression.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Mixes a negative number, a zero, both booleans and 2,000,000,000, which is close to the 32-bit
// limit of 2,147,483,647.
ConfigData Custom() {
    ConfigData data;
    data.StartHints = -5;
    data.PromoHintInterval = 2'000'000'000;
    data.IsPromoHintEnabled = false;
    data.InterstitialDelay = 0;
    data.InterstitialStartLevel = 12;
    data.InterstitialEndLevel = true;
    return data;
}

TEST(BinaryRecordTest, RecordsKeepTheirFieldsInDeclarationOrder) {
    const std::string bytes = BinaryRecord::Encode(Custom());
    // Parsed as ordered_json because the plain json type sorts its keys, which would hide the
    // order in which the fields were written.
    EXPECT_EQ(Json::from_msgpack(bytes).dump(),
              R"({"Type":"ConfigData","Fields":{"StartHints":-5,"PromoHintInterval":2000000000,)"
              R"("IsPromoHintEnabled":false,"InterstitialDelay":0,"InterstitialStartLevel":12,)"
              R"("InterstitialEndLevel":true}})");
    std::string error;
    EXPECT_EQ(BinaryRecord::Decode<ConfigData>(Bytes(bytes), error), Custom()) << error;
}

TEST(BinaryRecordTest, EveryTruncationOfARecordIsRefused) {
    const std::string bytes = BinaryRecord::Encode(Custom());
    // Runs from no bytes up to one less than the full length; the complete record is left out
    // because it is valid.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::string error;
        EXPECT_FALSE(BinaryRecord::Decode<ConfigData>(Bytes(bytes.substr(0, length)), error)) << length;
        EXPECT_FALSE(error.empty());
    }
}

TEST(BinaryRecordTest, FlippedBytesNeverCrashAndNeverPassUnnoticedAsAnotherShape) {
    const std::string bytes = BinaryRecord::Encode(Custom());
    // The fixed seed gives the same sequence on each run, so a failing trial number can be
    // reproduced.
    std::mt19937 random(1234);
    for (int trial = 0; trial < 3000; ++trial) {
        std::string spoiled = bytes;
        // Cycles through 1 to 4 changes: trial 0 makes one, trial 3 makes four and trial 4 starts
        // again with one. A random byte can equal the one it replaces, so a trial may leave the
        // record intact.
        const int flips = 1 + trial % 4;
        for (int i = 0; i < flips; ++i) {
            spoiled[random() % spoiled.size()] = static_cast<char>(random());
        }
        std::string error;
        const auto decoded = BinaryRecord::Decode<ConfigData>(Bytes(spoiled), error);
        // Either refused with a reason, or still a well-formed record of the type.
        EXPECT_TRUE(decoded.has_value() != !error.empty()) << trial;
    }
}

// Packs a document as it stands, without the frame that Wrap adds, so records lacking a "Type" or
// "Fields" can be built.
std::string Pack(const Json& document) {
    std::string bytes;
    Json::to_msgpack(document, bytes);
    return bytes;
}

TEST(BinaryRecordTest, ShapesThatAreNotOurRecordsAreRefusedWithTheReason) {
    // The number is the part of the message that has to appear. For the range, 1LL << 31 is
    // 2147483648, one above the largest 32-bit value, and -(1LL << 31) - 1 is -2147483649, one
    // below the smallest. Types are not converted: "3" is no integer and 1 is no boolean.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "empty"},
        {Pack(Json::array({1, 2})), "no map at the top"},
        {Pack({{"Fields", Json::object()}}), "without a \"Type\""},
        {Pack({{"Type", 5}, {"Fields", Json::object()}}), "without a \"Type\""},
        {Pack({{"Type", "PlayerDataProgress"}, {"Fields", {{"HintCount", 1}}}}), "holds a \"PlayerDataProgress\""},
        {Pack({{"Type", "ConfigData"}}), "without \"Fields\""},
        {Pack({{"Type", "ConfigData"}, {"Fields", "x"}}), "without \"Fields\""},
        {BinaryRecord::Wrap("ConfigData", {{"StartHints", "3"}}), "\"StartHints\" is not an integer"},
        {BinaryRecord::Wrap("ConfigData", {{"StartHints", 1LL << 31}}), "\"StartHints\" is out of range"},
        {BinaryRecord::Wrap("ConfigData", {{"StartHints", -(1LL << 31) - 1}}), "\"StartHints\" is out of range"},
        {BinaryRecord::Wrap("ConfigData", {{"IsPromoHintEnabled", 1}}), "\"IsPromoHintEnabled\" is not a boolean"},
    };
    for (const auto& [bytes, reason] : cases) {
        SCOPED_TRACE(reason);
        std::string error;
        EXPECT_FALSE(BinaryRecord::Decode<ConfigData>(Bytes(bytes), error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(BinaryRecordTest, OptionalFieldsMayBeMissingRequiredOnesMayNot) {
    std::string error;
    // A cache from a version that knew fewer settings keeps the defaults of the others.
    const auto config = BinaryRecord::Decode<ConfigData>(Bytes(BinaryRecord::Wrap("ConfigData", {{"StartHints", 8}})), error);
    ASSERT_TRUE(config) << error;
    ConfigData expected;
    expected.StartHints = 8;
    EXPECT_EQ(*config, expected);

    // The type name matches and the map of fields is present but has no entries, so the refusal
    // comes from the required field alone.
    EXPECT_FALSE(BinaryRecord::Decode<PlayerDataProgress>(
        Bytes(BinaryRecord::Wrap("PlayerDataProgress", Json::object())), error));
    EXPECT_NE(error.find("\"HintCount\" is missing"), std::string::npos) << error;

    // The extremes of the range survive.
    for (const std::int32_t count : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
        // Complements the out-of-range cases above: the last value on either side is still
        // accepted and comes back unchanged.
        const auto back = BinaryRecord::Decode<PlayerDataProgress>(Bytes(BinaryRecord::Encode(PlayerDataProgress{count})), error);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->HintCount, count);
    }
}

}  // namespace
}  // namespace orvia
