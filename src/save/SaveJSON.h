#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string_view>
#include <type_traits>

namespace orvia {

// Writes authoring files (level descriptions) as JSON text, but only where no file exists yet:
// a level author's hand-edited file must never be replaced by a generated one. The check and the
// creation are one step (a new file is linked into place, which fails if a file appeared
// meanwhile), and a crash never leaves a half-written file behind that would then block every
// later attempt. Used by the content tools, not by the game. Stateless; any thread.
class SaveJSON {
public:
    // True when the file was written; false when one already existed (left untouched) or the write
    // failed (logged).
    template <typename T>
    static bool SaveFileJSON(const std::filesystem::path& path, const T& obj) {
        if constexpr (std::is_same_v<T, nlohmann::json> || std::is_same_v<T, nlohmann::ordered_json>) {
            return WriteNew(path, obj.dump(2));
        } else {
            const nlohmann::json document = obj;
            return WriteNew(path, document.dump(2));
        }
    }

private:
    static bool WriteNew(const std::filesystem::path& path, std::string_view text);
};

}  // namespace orvia
