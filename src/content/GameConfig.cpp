/*
 * Turns the text of a game configuration into a GameConfig and back into JSON, and reads date
 * strings into wall-clock times. Parse first offers the text to QuickReader, which fills a whole
 * config in one pass or gives up without a reason. After that the text becomes a JSON tree, and
 * FromDocument walks it with Reader, which records the key path and the problem of the failure
 * that stops it. Both routes demand the same keys and the same integer range. Dates stay strings
 * while a config is read; ParseDate converts one on request, moving a DateScanner through it.
 */
#include "content/GameConfig.h"

#include "engine/io/BoundedJson.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <limits>
#include <utility>

namespace orvia {

namespace {

using Json = nlohmann::json;

// Where a value sits in the document, kept as a chain on the stack and turned into text only
// when something is wrong with it.
struct KeyPath {
    // Points at the enclosing KeyPath, which must outlive this one. Name is a view as well, so the
    // characters behind it must also stay alive.
    const KeyPath* Parent = nullptr;
    std::string_view Name;
    // -1 marks a named member or the root; 0 and up mark an array element.
    std::ptrdiff_t Index = -1;

    KeyPath Child(std::string_view name) const { return {this, name, -1}; }
    KeyPath At(std::size_t index) const {
        return {this, {}, static_cast<std::ptrdiff_t>(index)};
    }

    // Builds the path from the root down by recursion, so Version of the first level in the third
    // pack reads "Packs[2].Levels[0].Version". The root has neither name nor index and gives an
    // empty text, which is why the first name gets no dot in front.
    std::string ToString() const {
        std::string text = Parent ? Parent->ToString() : std::string();
        if (Index >= 0) {
            text.push_back('[');
            text.append(std::to_string(Index));
            text.push_back(']');
        } else if (!Name.empty()) {
            if (!text.empty()) {
                text += ".";
            }
            text += Name;
        }
        return text;
    }
};

// Checked access to the JSON tree. A failing method has already filled the shared ConfigError
// through Fail, so callers just return and must not go on reading, or a later failure would
// overwrite the first.
class Reader {
public:
    explicit Reader(ConfigError& error) : _error(error) {}

    // Returns false in every case, so that a bool method can record the problem and leave in one
    // statement.
    bool Fail(const KeyPath& key, std::string message) {
        _error.Key = key.ToString();
        _error.Message = std::move(message);
        return false;
    }

    // The member `name` of `object`, which must be present; sets the error otherwise.
    const Json* Member(const Json& object, const KeyPath& objectKey, std::string_view name) {
        auto it = object.find(name);
        if (it == object.end()) {
            Fail(objectKey.Child(name), "is missing");
            return nullptr;
        }
        // The pointer leads into the tree and is good only while the tree lives unchanged.
        return &*it;
    }

    bool String(const Json& object, const KeyPath& objectKey, std::string_view name,
                std::string& out) {
        const Json* value = Member(object, objectKey, name);
        if (!value) {
            return false;
        }
        if (!value->is_string()) {
            return Fail(objectKey.Child(name), std::string("must be a string, not ") +
                                                   value->type_name());
        }
        // get_ref reads the string in place, so the single copy is the one into `out`.
        out = value->get_ref<const std::string&>();
        return true;
    }

    // Takes JSON integers only: 2.0 is stored as a floating-point number and is refused, even
    // though its value is whole. `out` is left alone on failure.
    bool Integer(const Json& object, const KeyPath& objectKey, std::string_view name,
                 std::int32_t& out) {
        const Json* value = Member(object, objectKey, name);
        if (!value) {
            return false;
        }
        if (!value->is_number_integer()) {
            return Fail(objectKey.Child(name), std::string("must be an integer, not ") +
                                                   value->type_name());
        }
        // The parser stores non-negative integers as unsigned 64-bit values, and these are
        // compared unsigned because one above the signed 64-bit maximum would turn negative if
        // read as signed. So 3000000000 is refused in the first branch and -3000000000 in the
        // second. The second also tests the upper limit, since a tree built in code may hold
        // positive numbers as signed.
        const bool fits = value->is_number_unsigned()
                              ? value->get<std::uint64_t>() <=
                                    std::uint64_t(std::numeric_limits<std::int32_t>::max())
                              : value->get<std::int64_t>() >=
                                        std::numeric_limits<std::int32_t>::min() &&
                                    value->get<std::int64_t>() <=
                                        std::numeric_limits<std::int32_t>::max();
        if (!fits) {
            return Fail(objectKey.Child(name), "is out of the 32-bit range");
        }
        out = value->get<std::int32_t>();
        return true;
    }

    // Returns nullptr both for a missing member and for one of another type, with the error
    // already set.
    const Json* Array(const Json& object, const KeyPath& objectKey, std::string_view name) {
        const Json* value = Member(object, objectKey, name);
        if (value && !value->is_array()) {
            Fail(objectKey.Child(name), std::string("must be an array, not ") +
                                            value->type_name());
            return nullptr;
        }
        return value;
    }

    // Appends to `out`, so it expects an empty vector. On a bad element the ones before it stay
    // there; the error names the position, as in "CategoryOrder[3]".
    bool Strings(const Json& object, const KeyPath& objectKey, std::string_view name,
                 std::vector<std::string>& out) {
        const Json* array = Array(object, objectKey, name);
        if (!array) {
            return false;
        }
        // Kept in a named variable because the paths made by At point back to it.
        const KeyPath key = objectKey.Child(name);
        out.reserve(array->size());
        for (std::size_t i = 0; i < array->size(); ++i) {
            const Json& item = (*array)[i];
            if (!item.is_string()) {
                return Fail(key.At(i), std::string("must be a string, not ") + item.type_name());
            }
            out.push_back(item.get_ref<const std::string&>());
        }
        return true;
    }

    bool Object(const Json& value, const KeyPath& key) {
        return value.is_object() ||
               Fail(key, std::string("must be an object, not ") + value.type_name());
    }

private:
    ConfigError& _error;
};

// The && chain stops at the first failure, so the error names the first bad key in this order. The
// object check comes first; otherwise a value of the wrong type would be reported as having a
// missing "Title".
bool ReadBanner(Reader& reader, const Json& json, const KeyPath& key, CategoryConfig& banner) {
    return reader.Object(json, key) && reader.String(json, key, "Title", banner.Title) &&
           reader.String(json, key, "Path", banner.Path) &&
           reader.String(json, key, "Tag", banner.Tag) &&
           reader.Integer(json, key, "Version", banner.Version);
}

bool ReadLevel(Reader& reader, const Json& json, const KeyPath& key, LevelConfig& level) {
    return reader.Object(json, key) && reader.Strings(json, key, "Tags", level.Tags) &&
           reader.String(json, key, "PreviewPath", level.PreviewPath) &&
           reader.String(json, key, "DataPath", level.DataPath) &&
           reader.Integer(json, key, "Version", level.Version);
}

// Fills one pack and its levels in document order, and stops at the first level that fails. An
// empty "Levels" array is accepted.
bool ReadPack(Reader& reader, const Json& json, const KeyPath& key, PackConfig& pack) {
    if (!reader.Object(json, key) || !reader.String(json, key, "Date", pack.Date)) {
        return false;
    }
    const Json* levels = reader.Array(json, key, "Levels");
    if (!levels) {
        return false;
    }
    const KeyPath levelsKey = key.Child("Levels");
    // Sized up front so that each level is read straight into its final place.
    pack.Levels.resize(levels->size());
    for (std::size_t i = 0; i < levels->size(); ++i) {
        if (!ReadLevel(reader, (*levels)[i], levelsKey.At(i), pack.Levels[i])) {
            return false;
        }
    }
    return true;
}

// ---- The quick reader ----

// Reads a configuration of exactly the catalogue's shape in one pass over the text, without
// building a JSON tree first: ten thousand levels take a few milliseconds instead of the tree's
// tens. It takes only what it is sure of: plain strings (printable ASCII, no escapes), integers,
// every key known and present once. Anything else, well-formed or not, makes it give up, and the
// full reader takes the document (and names what is wrong with it).
class QuickReader {
public:
    // Keeps a view, so the text must outlive the reader. One reader serves one Read, as the
    // position is not reset.
    explicit QuickReader(std::string_view text) : _text(text) {}

    // Returns a complete config or nothing; a half-filled one is dropped along with the reason.
    std::optional<GameConfig> Read() {
        GameConfig config;
        bool hasOrder = false;
        bool hasBanners = false;
        bool hasPacks = false;
        const bool read = Object([&](std::string_view key) {
            if (key == "CategoryOrder") {
                return Once(hasOrder) && Strings(config.CategoryOrder);
            }
            if (key == "Banners") {
                return Once(hasBanners) && Array([&] { return Banner(config.Banners.emplace_back()); });
            }
            if (key == "Packs") {
                return Once(hasPacks) && Array([&] { return Pack(config.Packs.emplace_back()); });
            }
            // An unknown key ends the quick attempt. The tree reader looks up just the keys it
            // needs, so such a document can still load there.
            return false;
        });
        SkipSpace();
        // The flags prove that the three top-level keys were present, and the position test
        // refuses text after the closing brace. The spaces skipped just before let a final newline
        // through.
        if (!read || !hasOrder || !hasBanners || !hasPacks || _at != _text.size()) {
            return std::nullopt;
        }
        return config;
    }

private:
    // True the first time and false on a repeat, setting the flag either way. The same flags later
    // show whether a required key was seen.
    static bool Once(bool& seen) { return !std::exchange(seen, true); }

    bool Banner(CategoryConfig& banner) {
        bool title = false, path = false, tag = false, version = false;
        return Object([&](std::string_view key) {
                   if (key == "Title") {
                       return Once(title) && String(banner.Title);
                   }
                   if (key == "Path") {
                       return Once(path) && String(banner.Path);
                   }
                   if (key == "Tag") {
                       return Once(tag) && String(banner.Tag);
                   }
                   if (key == "Version") {
                       return Once(version) && Integer(banner.Version);
                   }
                   return false;
               }) &&
               title && path && tag && version;
    }

    // emplace_back hands out a reference to the new element, which would dangle if its vector
    // grew. That holds here because an element is read to its end before the next one is added,
    // and reading it grows only vectors inside it.
    bool Pack(PackConfig& pack) {
        bool date = false, levels = false;
        return Object([&](std::string_view key) {
                   if (key == "Date") {
                       return Once(date) && String(pack.Date);
                   }
                   if (key == "Levels") {
                       return Once(levels) && Array([&] { return Level(pack.Levels.emplace_back()); });
                   }
                   return false;
               }) &&
               date && levels;
    }

    bool Level(LevelConfig& level) {
        bool tags = false, preview = false, data = false, version = false;
        return Object([&](std::string_view key) {
                   if (key == "Tags") {
                       return Once(tags) && Strings(level.Tags);
                   }
                   if (key == "PreviewPath") {
                       return Once(preview) && String(level.PreviewPath);
                   }
                   if (key == "DataPath") {
                       return Once(data) && String(level.DataPath);
                   }
                   if (key == "Version") {
                       return Once(version) && Integer(level.Version);
                   }
                   return false;
               }) &&
               tags && preview && data && version;
    }

    bool Strings(std::vector<std::string>& out) {
        return Array([&] { return String(out.emplace_back()); });
    }

    // `{` key `:` value, ... `}`; `member` reads the value of each key.
    template <typename Member>
    bool Object(Member&& member) {
        // The braces and commas are handled here, while `member` must consume exactly one value.
        // Keys may come in any order.
        if (!Accept('{')) {
            return false;
        }
        // An empty object passes at this level; the callers' presence flags then refuse it.
        if (Accept('}')) {
            return true;
        }
        // After a comma another key must follow, so a trailing comma as in {"Version":1,} fails in
        // Plain at the closing brace.
        do {
            std::string_view key;
            if (!Plain(key) || !Accept(':') || !member(key)) {
                return false;
            }
        } while (Accept(','));
        return Accept('}');
    }

    // `[` element, ... `]`; `element` reads each one.
    template <typename Element>
    bool Array(Element&& element) {
        if (!Accept('[')) {
            return false;
        }
        // An empty array is valid and leaves the target list empty.
        if (Accept(']')) {
            return true;
        }
        do {
            if (!element()) {
                return false;
            }
        } while (Accept(','));
        return Accept(']');
    }

    bool String(std::string& out) {
        std::string_view text;
        if (!Plain(text)) {
            return false;
        }
        // Plain yields a view into the source text, so the characters are copied for the config to
        // own.
        out.assign(text);
        return true;
    }

    // A string of printable ASCII without escapes, as the text between its quotes.
    bool Plain(std::string_view& out) {
        if (!Accept('"')) {
            return false;
        }
        const std::size_t start = _at;
        while (_at < _text.size()) {
            const auto c = static_cast<unsigned char>(_text[_at]);
            if (c == '"') {
                out = _text.substr(start, _at - start);
                ++_at;
                return true;
            }
            // A backslash would need decoding, raw control characters are not allowed in JSON
            // strings, and bytes from 0x7f up would need a UTF-8 check. A title with an accented
            // letter therefore goes to the full reader.
            if (c == '\\' || c < 0x20 || c >= 0x7f) {
                return false;
            }
            ++_at;
        }
        return false;
    }

    // An integer written the JSON way (no leading zeros, no fraction or exponent) that fits 32
    // bits.
    bool Integer(std::int32_t& out) {
        SkipSpace();
        // The minus sign is stepped over and kept as a flag; the digits are gathered as a positive
        // number in 64 bits.
        const bool negative = _at < _text.size() && _text[_at] == '-';
        if (negative) {
            ++_at;
        }
        const std::size_t start = _at;
        std::int64_t value = 0;
        while (_at < _text.size() && _text[_at] >= '0' && _text[_at] <= '9') {
            value = value * 10 + (_text[_at] - '0');
            // Checking after every digit keeps `value` from overflowing however long the number
            // is. The limit is one above the 32-bit maximum, so that 2147483648 survives until the
            // sign is applied: with a minus it is the smallest valid value, without one the range
            // check below refuses it.
            if (value > std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1) {
                return false;
            }
            ++_at;
        }
        const std::size_t digits = _at - start;
        // Refuses a lone "-" and numbers such as "007", while a single "0" passes.
        if (digits == 0 || (digits > 1 && _text[start] == '0')) {
            return false;
        }
        // Without this, "1.5" would be taken as 1 and the failure would surface only at the next
        // token.
        if (_at < _text.size() && (_text[_at] == '.' || _text[_at] == 'e' || _text[_at] == 'E')) {
            return false;
        }
        value = negative ? -value : value;
        if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        out = static_cast<std::int32_t>(value);
        return true;
    }

    // Skips white space first, then consumes `c` if it comes next. On a mismatch only the white
    // space has been consumed.
    bool Accept(char c) {
        SkipSpace();
        if (_at < _text.size() && _text[_at] == c) {
            ++_at;
            return true;
        }
        return false;
    }

    // These four characters are the white space JSON allows; std::isspace would let others
    // through.
    void SkipSpace() {
        while (_at < _text.size() &&
               (_text[_at] == ' ' || _text[_at] == '\n' || _text[_at] == '\r' || _text[_at] == '\t')) {
            ++_at;
        }
    }

    std::string_view _text;
    std::size_t _at = 0;
};

// ---- Dates ----

class DateScanner {
public:
    explicit DateScanner(std::string_view text) : _text(text) {}

    bool AtEnd() const { return _at == _text.size(); }
    // Gives '\0' at the end of the text, so callers can compare without a bounds check of their
    // own.
    char Peek() const { return AtEnd() ? '\0' : _text[_at]; }
    bool Accept(char c) {
        if (Peek() != c) {
            return false;
        }
        ++_at;
        return true;
    }
    // Reads between `min` and `max` decimal digits; returns the count read (0 on failure).
    int Digits(int min, int max, int& value) {
        value = 0;
        int count = 0;
        // Takes as many digits as it can up to `max` and does not step back on failure. Digits(1,
        // 4) on "06/15/2021" returns 2 with the value 6. The cast is needed because std::isdigit
        // is undefined for negative char values.
        while (count < max && !AtEnd() && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (_text[_at] - '0');
            ++_at;
            ++count;
        }
        return count >= min ? count : 0;
    }
    std::size_t Position() const { return _at; }

private:
    std::string_view _text;
    std::size_t _at = 0;
};

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Needs a month from 1 to 12, as it indexes the table directly.
int DaysInMonth(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(int year, int month, int day) {
    // Counts years from March, so that the leap day falls at the very end of a year and does not
    // shift the months. January and February belong to the year before.
    year -= month <= 2;
    // An era is 400 years, or 146097 days. Negative years are lowered by 399 first because integer
    // division rounds toward zero.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 the year becomes 1969, so era is 4, yoe 369, doy 306 and doe 135080. Then 4 *
    // 146097 + 135080 = 719468, and taking off 719468 gives day 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// "HH:mm[:ss[.fffffff]]" after the date.
bool ScanTime(DateScanner& scan, int& hour, int& minute, int& second, std::int64_t& nanos) {
    // The hour may have one digit, as in "9:05"; minutes and seconds need two.
    if (!scan.Digits(1, 2, hour) || !scan.Accept(':') || !scan.Digits(2, 2, minute)) {
        return false;
    }
    second = 0;
    nanos = 0;
    if (scan.Accept(':')) {
        if (!scan.Digits(2, 2, second)) {
            return false;
        }
        if (scan.Accept('.')) {
            int digit = 0;
            std::int64_t scale = 100'000'000;
            int count = 0;
            // Each digit weighs a tenth of the one before: ".25" gives 200,000,000 + 50,000,000
            // nanoseconds. Digits beyond the ninth are still consumed but add nothing, so that
            // whatever follows them can be read as an offset.
            while (scan.Digits(1, 1, digit)) {
                if (count < 9) {
                    nanos += digit * scale;
                    scale /= 10;
                }
                ++count;
            }
            if (count == 0) {
                return false;
            }
        }
    }
    // A leap second written as 60 and an hour of 24 are refused.
    return hour <= 23 && minute <= 59 && second <= 59;
}

// "Z", "+HH:mm", "-HHmm" or "+HH"; the offset in minutes east of UTC.
bool ScanOffset(DateScanner& scan, int& offsetMinutes) {
    offsetMinutes = 0;
    if (scan.Accept('Z')) {
        return true;
    }
    int sign = 0;
    if (scan.Accept('+')) {
        sign = 1;
    } else if (scan.Accept('-')) {
        sign = -1;
    } else {
        // No offset means UTC. Nothing is consumed here, so the caller must check for leftover
        // text itself.
        return true;
    }
    int hours = 0;
    int minutes = 0;
    if (!scan.Digits(2, 2, hours)) {
        return false;
    }
    if (scan.Accept(':')) {
        if (!scan.Digits(2, 2, minutes)) {
            return false;
        }
    } else if (!scan.AtEnd()) {
        // Reached when something other than a colon follows the hours: "-0800" reads as 8 and 0,
        // and "+02" has already ended.
        if (!scan.Digits(2, 2, minutes)) {
            return false;
        }
    }
    if (hours > 14 || minutes > 59) {
        return false;
    }
    // The sign covers the minutes too: "+05:30" gives 330 and "-03:30" gives -210.
    offsetMinutes = sign * (hours * 60 + minutes);
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// An empty key means that the problem concerns the document as a whole, so the message stands
// alone.
std::string ConfigError::ToString() const {
    if (Key.empty()) {
        return Message;
    }
    return "\"" + Key + "\" " + Message;
}

// `error` is written only when nothing is returned, so it says nothing about a successful parse.
std::optional<GameConfig> GameConfig::Parse(std::string_view text, ConfigError& error) {
    // A quick failure is no verdict on the document, so `error` is left untouched and the text is
    // read again from the start.
    if (auto config = QuickReader(text).Read()) {
        return config;
    }
    std::string reason;
    const std::optional<Json> root = BoundedJson::ParseText<Json>(text, reason);
    if (!root) {
        error.Key.clear();
        error.Message = "is not usable JSON: " + reason;
        return std::nullopt;
    }
    return FromDocument(*root, error);
}

// Reads "CategoryOrder", "Banners" and "Packs" in that order and stops at the first problem. Keys
// beyond the expected ones are not looked at.
std::optional<GameConfig> GameConfig::FromDocument(const nlohmann::json& root, ConfigError& error) {
    Reader reader(error);
    const KeyPath top;
    if (!reader.Object(root, top)) {
        // Replaces the general wording from Reader. The key is already empty, as `top` has no
        // name.
        error.Message = "must hold a JSON object at the top, not " +
                        std::string(root.type_name());
        return std::nullopt;
    }

    GameConfig config;
    if (!reader.Strings(root, top, "CategoryOrder", config.CategoryOrder)) {
        return std::nullopt;
    }

    const Json* banners = reader.Array(root, top, "Banners");
    if (!banners) {
        return std::nullopt;
    }
    // Must be a named variable: the path of each element points to it while the element is read.
    const KeyPath bannersKey = top.Child("Banners");
    config.Banners.resize(banners->size());
    for (std::size_t i = 0; i < banners->size(); ++i) {
        if (!ReadBanner(reader, (*banners)[i], bannersKey.At(i), config.Banners[i])) {
            return std::nullopt;
        }
    }

    const Json* packs = reader.Array(root, top, "Packs");
    if (!packs) {
        return std::nullopt;
    }
    const KeyPath packsKey = top.Child("Packs");
    config.Packs.resize(packs->size());
    for (std::size_t i = 0; i < packs->size(); ++i) {
        if (!ReadPack(reader, (*packs)[i], packsKey.At(i), config.Packs[i])) {
            return std::nullopt;
        }
    }
    return config;
}

// Written without line breaks or indentation. dump throws if a string is not valid UTF-8.
std::string GameConfig::ToJson() const { return ToDocument().dump(); }

// Uses the ordered variant so that keys keep the order they are added in; plain nlohmann::json
// would sort them by name. It writes the keys that both readers require.
nlohmann::ordered_json GameConfig::ToDocument() const {
    using Ordered = nlohmann::ordered_json;
    Ordered root = Ordered::object();
    root["CategoryOrder"] = CategoryOrder;
    // Starts as an explicit array so that an empty list is written as [] and not as null, which
    // the readers refuse.
    Ordered banners = Ordered::array();
    for (const auto& banner : Banners) {
        Ordered entry = Ordered::object();
        entry["Title"] = banner.Title;
        entry["Path"] = banner.Path;
        entry["Tag"] = banner.Tag;
        entry["Version"] = banner.Version;
        // Moved, since the entry is not used again and a copy would duplicate its strings.
        banners.push_back(std::move(entry));
    }
    root["Banners"] = std::move(banners);
    Ordered packs = Ordered::array();
    for (const auto& pack : Packs) {
        Ordered entry = Ordered::object();
        entry["Date"] = pack.Date;
        Ordered levels = Ordered::array();
        for (const auto& level : pack.Levels) {
            Ordered item = Ordered::object();
            item["Tags"] = level.Tags;
            item["PreviewPath"] = level.PreviewPath;
            item["DataPath"] = level.DataPath;
            item["Version"] = level.Version;
            levels.push_back(std::move(item));
        }
        entry["Levels"] = std::move(levels);
        packs.push_back(std::move(entry));
    }
    root["Packs"] = std::move(packs);
    return root;
}

// Accepts a year-first or a month-first date, then an optional time and an optional offset, with
// white space around the whole. Nothing is returned if a part is out of range or text is left
// over.
std::optional<IClock::WallTime> GameConfig::ParseDate(std::string_view text) {
    DateScanner scan(Trim(text));
    int first = 0;
    int year = 0;
    int month = 0;
    int day = 0;
    // The number of leading digits picks the form: four mean a year, one or two a month. Three
    // digits, or none, are refused.
    const int firstDigits = scan.Digits(1, 4, first);
    if (firstDigits == 4) {
        // Year first: 2021-06-15 or 2021/06/15.
        year = first;
        const char separator = scan.Peek();
        // The separator is checked before it is accepted, because Peek gives '\0' at the end of
        // the text. The same character must come again before the day, so "2021-06/15" is refused.
        if ((separator != '-' && separator != '/') || !scan.Accept(separator) ||
            !scan.Digits(1, 2, month) || !scan.Accept(separator) || !scan.Digits(1, 2, day)) {
            return std::nullopt;
        }
    } else if (firstDigits == 1 || firstDigits == 2) {
        // The invariant culture's month-first form: 06/15/2021.
        month = first;
        if (!scan.Accept('/') || !scan.Digits(1, 2, day) || !scan.Accept('/') ||
            scan.Digits(4, 4, year) != 4) {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // The month range is tested before DaysInMonth uses the month as an index. This also refuses
    // 2021-02-29, while 2020-02-29 passes.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }

    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t nanos = 0;
    int offsetMinutes = 0;
    if (!scan.AtEnd()) {
        // A date may also be followed directly by an offset, as in "2021-06-15Z"; the time then
        // stays at midnight.
        if (scan.Accept('T') || scan.Accept(' ')) {
            if (!ScanTime(scan, hour, minute, second, nanos)) {
                return std::nullopt;
            }
        }
        if (!ScanOffset(scan, offsetMinutes) || !scan.AtEnd()) {
            return std::nullopt;
        }
    }

    // The offset is subtracted because it counts minutes east of UTC: 12:00+02:00 is 10:00 UTC.
    // The day count is 64-bit, so the product does not overflow for distant years.
    const std::int64_t seconds = DaysFromCivil(year, month, day) * 86'400 + hour * 3'600 +
                                 minute * 60 + second - std::int64_t{offsetMinutes} * 60;
    // The clock counts nanoseconds in 64 bits (about 1678 to 2262); dates beyond that are read
    // as the earliest or latest time it can hold, which keeps "9999-12-31" meaning "never".
    using Duration = IClock::WallTime::duration;
    // One second is held back at each end, so that neither the conversion to Duration nor the
    // added fraction can overflow.
    constexpr std::int64_t MaxSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(Duration::max()).count() - 1;
    constexpr std::int64_t MinSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(Duration::min()).count() + 1;
    if (seconds >= MaxSeconds) {
        return IClock::WallTime::max();
    }
    if (seconds <= MinSeconds) {
        return IClock::WallTime::min();
    }
    // Seconds and fraction are converted separately and then added; `nanos` is below one second.
    // Before 1970 the seconds are negative, and the fraction still moves the time forward.
    return IClock::WallTime(std::chrono::duration_cast<Duration>(std::chrono::seconds(seconds)) +
                            std::chrono::duration_cast<Duration>(std::chrono::nanoseconds(nanos)));
}

}  // namespace orvia
