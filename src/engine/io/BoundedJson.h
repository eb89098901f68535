#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvia {

// Reads JSON text and MessagePack documents that come from outside (the content server, the
// device's files) without trusting their shape. A document nested deeper than the caller allows
// is refused while it is read, before anything is built from it: the library's readers and the
// code that walks a document recurse once per level, and a file of a hundred thousand nested
// arrays would otherwise exhaust the stack of whichever thread reads it. MessagePack byte strings
// (which no document of ours holds) are refused too.
//
// Every reader answers nothing with the reason in `error` instead of throwing. Stateless;
// callable from any thread.
class BoundedJson {
public:
    // Deep enough for every document the game reads (the catalogue nests five levels), shallow
    // enough that walking one never comes near a worker's stack.
    static constexpr std::size_t DocumentDepth = 32;
    // The record files are a map of fields holding at most one more map.
    static constexpr std::size_t RecordDepth = 4;

    template <typename Json = nlohmann::json>
    static std::optional<Json> ParseText(std::string_view text, std::string& error,
                                         std::size_t maxDepth = DocumentDepth) {
        Json result;
        Reader<Json> reader(result, maxDepth);
        const bool parsed = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::json::input_format_t::json);
        if (!parsed || reader.IsFailed()) {
            error = reader.Reason(text.empty() ? "the document is empty" : "not valid JSON");
            return std::nullopt;
        }
        return result;
    }

    template <typename Json = nlohmann::json>
    static std::optional<Json> ParseMessagePack(std::span<const std::uint8_t> bytes, std::string& error,
                                                std::size_t maxDepth = RecordDepth) {
        Json result;
        Reader<Json> reader(result, maxDepth);
        const bool parsed =
            Json::sax_parse(bytes.begin(), bytes.end(), &reader, nlohmann::json::input_format_t::msgpack);
        if (!parsed || reader.IsFailed()) {
            error = reader.Reason(bytes.empty() ? "the file is empty" : "not a MessagePack record (truncated or damaged)");
            return std::nullopt;
        }
        return result;
    }

private:
    // Builds the document through the library's own builder and stops it at the first level too
    // deep, or at a value kind a document of ours never holds.
    template <typename Json>
    class Reader {
    public:
        using Builder = nlohmann::detail::json_sax_dom_parser<Json>;
        using number_integer_t = typename Json::number_integer_t;
        using number_unsigned_t = typename Json::number_unsigned_t;
        using number_float_t = typename Json::number_float_t;
        using string_t = typename Json::string_t;
        using binary_t = typename Json::binary_t;

        Reader(Json& result, std::size_t maxDepth) : _builder(result, false), _maxDepth(maxDepth) {}

        bool null() { return _builder.null(); }
        bool boolean(bool value) { return _builder.boolean(value); }
        bool number_integer(number_integer_t value) { return _builder.number_integer(value); }
        bool number_unsigned(number_unsigned_t value) { return _builder.number_unsigned(value); }
        bool number_float(number_float_t value, const string_t& text) { return _builder.number_float(value, text); }
        bool string(string_t& value) { return _builder.string(value); }
        bool binary(binary_t&) { return Refuse("holds a byte string"); }
        bool key(string_t& value) { return _builder.key(value); }
        bool start_object(std::size_t size) { return Enter() && _builder.start_object(size); }
        bool end_object() {
            --_depth;
            return _builder.end_object();
        }
        bool start_array(std::size_t size) { return Enter() && _builder.start_array(size); }
        bool end_array() {
            --_depth;
            return _builder.end_array();
        }
        bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& ex) {
            _parseError = ex.what();
            _failed = true;
            return false;
        }

        bool IsFailed() const { return _failed || _builder.is_errored(); }
        std::string Reason(std::string_view fallback) const {
            if (!_refusal.empty()) {
                return _refusal;
            }
            if (!_parseError.empty()) {
                return std::string(fallback) + ": " + _parseError;
            }
            return std::string(fallback);
        }

    private:
        bool Enter() {
            if (++_depth > _maxDepth) {
                return Refuse("is nested deeper than " + std::to_string(_maxDepth) + " levels");
            }
            return true;
        }
        bool Refuse(std::string reason) {
            _refusal = std::move(reason);
            _failed = true;
            return false;
        }

        Builder _builder;
        std::size_t _maxDepth;
        std::size_t _depth = 0;
        bool _failed = false;
        std::string _refusal;
        std::string _parseError;
    };
};

}  // namespace orvia
