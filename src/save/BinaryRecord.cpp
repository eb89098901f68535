/*
 * Packs a record's fields into a MessagePack envelope, checks and opens such an envelope, and
 * reads single values out of the opened fields. Unwrap tests size, encoding, top-level map, type
 * name and field map in that order, and the first failure ends it with a reason. What it returns
 * is the object the field readers search. They look the key up through FindField, and ReadInt32
 * gets there by way of ReadInt64.
 */
#include "save/BinaryRecord.h"

#include "engine/io/BoundedJson.h"

#include <limits>

namespace orvia {

namespace {

using Json = nlohmann::ordered_json;

// Finds a field; false with the reason when a required one is missing. `found` is null when an
// optional field is missing.
bool FindField(const Json& fields, std::string_view key, const Json*& found, std::string& error,
               BinaryRecord::Presence presence) {
    found = nullptr;
    const auto it = fields.find(key);
    if (it == fields.end()) {
        if (presence == BinaryRecord::Presence::Required) {
            error = "field \"" + std::string(key) + "\" is missing";
            return false;
        }
        // Success with `found` still null: the readers then return true without touching `value`,
        // so the caller's default survives.
        return true;
    }
    // Points into `fields`, so it is valid only while that object is alive and unchanged.
    found = &*it;
    return true;
}

// The result is false every time, so a reader can set the reason and fail in one return statement.
bool WrongKind(std::string_view key, std::string_view expected, std::string& error) {
    error = "field \"" + std::string(key) + "\" is not " + std::string(expected);
    return false;
}

}  // namespace

std::string BinaryRecord::Wrap(std::string_view typeName, const nlohmann::ordered_json& fields) {
    Json record = Json::object();
    // An ordered object keeps insertion order, so the type name comes before the fields in the
    // bytes.
    record[std::string(TypeKey)] = typeName;
    record[std::string(FieldsKey)] = fields;
    std::string bytes;
    Json::to_msgpack(record, bytes);
    return bytes;
}

std::optional<nlohmann::ordered_json> BinaryRecord::Unwrap(std::span<const std::uint8_t> bytes,
                                                           std::string_view typeName, std::string& error) {
    // Tested before parsing, so an oversized input costs no decoding. Decode has the same test,
    // but Unwrap can also be called directly.
    if (bytes.size() > MaxRecordBytes) {
        error = "record of " + std::to_string(bytes.size()) + " bytes is too large";
        return std::nullopt;
    }
    std::optional<Json> parsed = BoundedJson::ParseMessagePack<Json>(bytes, error);
    if (!parsed) {
        return std::nullopt;
    }
    Json record = std::move(*parsed);
    if (!record.is_object()) {
        error = "not a record (no map at the top)";
        return std::nullopt;
    }
    const auto type = record.find(TypeKey);
    // The string test must come before get_ref below, which throws on a value of another kind.
    if (type == record.end() || !type->is_string()) {
        error = "record without a \"Type\"";
        return std::nullopt;
    }
    if (type->get_ref<const std::string&>() != typeName) {
        error = "holds a \"" + type->get<std::string>() + "\" record, not \"" + std::string(typeName) + "\"";
        return std::nullopt;
    }
    const auto fields = record.find(FieldsKey);
    if (fields == record.end() || !fields->is_object()) {
        error = "record without \"Fields\"";
        return std::nullopt;
    }
    return std::move(*fields);
}

bool BinaryRecord::ReadInt64(const nlohmann::ordered_json& fields, std::string_view key, std::int64_t& value,
                             std::string& error, Presence presence) {
    const Json* field = nullptr;
    if (!FindField(fields, key, field, error, presence)) {
        return false;
    }
    if (!field) {
        return true;
    }
    // MessagePack packs non-negative integers as unsigned, whatever type they had.
    if (field->is_number_unsigned()) {
        const auto wide = field->get<std::uint64_t>();
        // 9223372036854775807 still fits; 9223372036854775808 would turn negative in the cast, so
        // it is refused.
        if (wide > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            error = "field \"" + std::string(key) + "\" is out of range";
            return false;
        }
        value = static_cast<std::int64_t>(wide);
        return true;
    }
    // This test is also true for unsigned numbers, so the range check above has to come first.
    // Floats match neither and are refused.
    if (field->is_number_integer()) {
        value = field->get<std::int64_t>();
        return true;
    }
    return WrongKind(key, "an integer", error);
}

bool BinaryRecord::ReadInt32(const nlohmann::ordered_json& fields, std::string_view key, std::int32_t& value,
                             std::string& error, Presence presence) {
    std::int64_t wide = 0;
    // ReadInt64 also returns true for a missing optional field and leaves `wide` at 0. Without
    // this separate test that 0 would overwrite the caller's default.
    const bool present = fields.contains(key);
    if (!ReadInt64(fields, key, wide, error, presence)) {
        return false;
    }
    if (!present) {
        return true;
    }
    // 2147483648 passes ReadInt64 but is refused here, before `value` is written.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
        error = "field \"" + std::string(key) + "\" is out of range";
        return false;
    }
    value = static_cast<std::int32_t>(wide);
    return true;
}

bool BinaryRecord::ReadBool(const nlohmann::ordered_json& fields, std::string_view key, bool& value,
                            std::string& error, Presence presence) {
    const Json* field = nullptr;
    if (!FindField(fields, key, field, error, presence)) {
        return false;
    }
    if (!field) {
        return true;
    }
    // There is no conversion from numbers: a stored 1 is refused, not read as true.
    if (!field->is_boolean()) {
        return WrongKind(key, "a boolean", error);
    }
    value = field->get<bool>();
    return true;
}

bool BinaryRecord::ReadString(const nlohmann::ordered_json& fields, std::string_view key, std::string& value,
                              std::string& error, Presence presence) {
    const Json* field = nullptr;
    if (!FindField(fields, key, field, error, presence)) {
        return false;
    }
    if (!field) {
        return true;
    }
    if (!field->is_string()) {
        return WrongKind(key, "a text", error);
    }
    value = field->get<std::string>();
    return true;
}

}  // namespace orvia
