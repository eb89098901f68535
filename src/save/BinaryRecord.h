#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// A record whose fields SaveManager wraps: it names its type and turns its fields into a JSON
// object (in declaration order) and back. FromFields returns nothing and says in `error` which
// field was wrong.
template <typename T>
concept FieldRecord = requires(const T& record, const nlohmann::ordered_json& fields, std::string& error) {
    { T::TypeName } -> std::convertible_to<std::string_view>;
    { record.ToFields() } -> std::convertible_to<nlohmann::ordered_json>;
    { T::FromFields(fields, error) } -> std::same_as<std::optional<T>>;
};

// A record that encodes its whole file itself (the level progress record does), in the same
// layout as BinaryRecord writes.
template <typename T>
concept EncodedRecord = requires(const T& record, std::span<const std::uint8_t> bytes, std::string& error) {
    { record.ToRecord() } -> std::same_as<std::vector<std::uint8_t>>;
    { T::FromRecord(bytes, error) } -> std::same_as<std::optional<T>>;
};

template <typename T>
concept BinaryRecordType = std::copy_constructible<T> && (FieldRecord<T> || EncodedRecord<T>);

// The byte layout of the game's record files ("PlayerData.bytes", "config.bin", the level
// progress files): one MessagePack map that names the record's type and holds each field by name,
//   { "Type": "PlayerDataProgress", "Fields": { "HintCount": 3 } }
// so that a file of one record type is never mistaken for another, and a record that gains a
// field can still read its old files. Decoding trusts nothing it reads: a file that is too large,
// truncated, of another type or with a field of the wrong kind is refused with the reason.
// Stateless; callable from any thread.
class BinaryRecord {
public:
    // No record of ours comes near this; anything larger is not one of them.
    static constexpr std::size_t MaxRecordBytes = 4u * 1024u * 1024u;

    static constexpr std::string_view TypeKey = "Type";
    static constexpr std::string_view FieldsKey = "Fields";

    // Whether a reader may do without a field (it then keeps the record's default).
    enum class Presence { Required, Optional };

    template <BinaryRecordType T>
    static std::string Encode(const T& record) {
        if constexpr (EncodedRecord<T>) {
            const std::vector<std::uint8_t> bytes = record.ToRecord();
            return std::string(bytes.begin(), bytes.end());
        } else {
            return Wrap(T::TypeName, record.ToFields());
        }
    }

    // Nothing, with the reason in `error`, when the bytes are not a record of type T.
    template <BinaryRecordType T>
    static std::optional<T> Decode(std::span<const std::uint8_t> bytes, std::string& error) {
        if (bytes.size() > MaxRecordBytes) {
            error = "record of " + std::to_string(bytes.size()) + " bytes is too large";
            return std::nullopt;
        }
        if constexpr (EncodedRecord<T>) {
            return T::FromRecord(bytes, error);
        } else {
            auto fields = Unwrap(bytes, T::TypeName, error);
            if (!fields) {
                return std::nullopt;
            }
            return T::FromFields(*fields, error);
        }
    }

    // The field readers for FromFields. Each returns false with the field named in `error` when
    // the field is there but holds the wrong kind of value, or is required and missing; `value`
    // is only written on success.
    static bool ReadInt32(const nlohmann::ordered_json& fields, std::string_view key, std::int32_t& value,
                          std::string& error, Presence presence = Presence::Required);
    static bool ReadInt64(const nlohmann::ordered_json& fields, std::string_view key, std::int64_t& value,
                          std::string& error, Presence presence = Presence::Required);
    static bool ReadBool(const nlohmann::ordered_json& fields, std::string_view key, bool& value,
                         std::string& error, Presence presence = Presence::Required);
    static bool ReadString(const nlohmann::ordered_json& fields, std::string_view key, std::string& value,
                           std::string& error, Presence presence = Presence::Required);

    // The envelope alone, for records that build their fields by hand.
    static std::string Wrap(std::string_view typeName, const nlohmann::ordered_json& fields);
    // The fields of a record of `typeName`, or nothing with the reason in `error`.
    static std::optional<nlohmann::ordered_json> Unwrap(std::span<const std::uint8_t> bytes,
                                                        std::string_view typeName, std::string& error);
};

}  // namespace orvia
