/*
 * Checks that BoundedJson reads text and MessagePack back unchanged, and that input too deep or
 * damaged gives an empty result with a reason. Each test hands a parser its input and an error
 * string, then looks at the result and at a fragment of the message. Nested builds text of an
 * exact depth, so the limit can be tried from both sides.
 */
#include "engine/io/BoundedJson.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using Json = nlohmann::ordered_json;

std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The span only views the vector, which must outlive it. A temporary passed here lasts until the
// end of the full expression, long enough for a parse call in that same expression.
std::span<const std::uint8_t> Bytes(const std::vector<std::uint8_t>& bytes) { return bytes; }

TEST(BoundedJsonTest, DocumentsWithinTheDepthReadAsTheyStand) {
    std::string error;
    const auto document = BoundedJson::ParseText<Json>(R"({"b": [1, {"c": "x"}], "a": null})", error);
    ASSERT_TRUE(document) << error;
    EXPECT_EQ(document->dump(), R"({"b":[1,{"c":"x"}],"a":null})");

    const auto record = BoundedJson::ParseMessagePack<Json>(
        Bytes(Json::to_msgpack(Json{{"Type", "T"}, {"Fields", {{"Map", {{"a", true}}}}}})), error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->dump(), R"({"Type":"T","Fields":{"Map":{"a":true}}})");

    // Exactly DocumentDepth levels still parse. The next test adds one level and is refused, so
    // the limit is inclusive.
    EXPECT_TRUE(BoundedJson::ParseText(Nested(BoundedJson::DocumentDepth), error)) << error;
}

TEST(BoundedJsonTest, DeeperDocumentsAreRefusedBeforeTheyAreBuilt) {
    std::string error;
    EXPECT_FALSE(BoundedJson::ParseText(Nested(BoundedJson::DocumentDepth + 1), error));
    EXPECT_NE(error.find("nested deeper than 32"), std::string::npos) << error;

    // Far deeper than any stack: refused at the first level too many, not after.
    error.clear();
    EXPECT_FALSE(BoundedJson::ParseText(Nested(2'000'000), error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;

    // Each of these bytes opens an array holding just the next value, so two million bytes make
    // two million levels.
    std::vector<std::uint8_t> arrays(2'000'000, 0x91);
    arrays.push_back(0xC0);
    error.clear();
    EXPECT_FALSE(BoundedJson::ParseMessagePack(Bytes(arrays), error));
    EXPECT_NE(error.find("nested deeper than 4"), std::string::npos) << error;

    std::vector<std::uint8_t> maps;
    for (int i = 0; i < 200'000; ++i) {
        maps.insert(maps.end(), {0x81, 0xA1, 'k'});
    }
    maps.push_back(0x01);
    // The message about the arrays also contains "nested deeper", so without this the last check
    // could pass on old text.
    error.clear();
    EXPECT_FALSE(BoundedJson::ParseMessagePack(Bytes(maps), error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

TEST(BoundedJsonTest, BrokenInputIsRefusedWithTheReasonNeverThrown) {
    const std::vector<std::pair<std::string, std::string>> texts{
        {"", "empty"},
        {"{\"a\": ", "not valid JSON"},
        {"[1, 2", "not valid JSON"},
        {"{} trailing", "not valid JSON"},
        {"\"\\ud800\"", "not valid JSON"},
    };
    for (const auto& [text, reason] : texts) {
        std::string error;
        EXPECT_FALSE(BoundedJson::ParseText(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << ": " << error;
    }
    const std::vector<std::pair<std::vector<std::uint8_t>, std::string>> packs{
        {{}, "empty"},
        {{0x92, 0x01}, "truncated or damaged"},
        {{0xC1}, "truncated or damaged"},
        {{0xC4, 0x02, 0x01, 0x02}, "byte string"},
        {{0x81, 0xA1, 'k', 0xC4, 0x01, 0x00}, "byte string"},
    };
    for (const auto& [bytes, reason] : packs) {
        std::string error;
        EXPECT_FALSE(BoundedJson::ParseMessagePack(Bytes(bytes), error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace orvia
