#pragma once

#include <string_view>

namespace orvia {

// The checks every name and path from the content configuration passes before it becomes part
// of a file name or a server address. The configuration comes from the network, so a level name
// such as "../PlayerData/PlayerData" must not be able to reach outside the folder it is meant
// for. Pure functions; any thread.
class CatalogNames {
public:
    // Longest name accepted; leaves room for the extensions added to it within the usual
    // 255-byte limit of a file name.
    static constexpr std::size_t MaxNameLength = 200;

    // A plain file name (FileUtil::IsSafeFileName) of at most MaxNameLength bytes.
    static bool IsSafeName(std::string_view name);

    // A relative path of plain names joined by "/" ("previews/level_12.jpg",
    // FileUtil::IsSafeRelativePath) with none of "%", "?" or "#", which would change what the
    // path means once it is part of a web address.
    static bool IsSafePath(std::string_view path);
};

}  // namespace orvia
