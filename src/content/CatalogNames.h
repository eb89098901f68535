#pragma once

#include <cstddef>
#include <string_view>

namespace orvia {

// The one rule for names and paths that travel from content files into file names and server
// addresses: level names, tags, preview and bundle paths. The game checks the catalogue with it
// and the content tools (validate, pack) check with it too, so a level the validator passes is
// a level the game plays, and the other way round.
//
// Deliberately narrow: ASCII letters, digits, "-", "_" and "." inside a name, so that a name is
// valid on every file system the game runs on and never needs escaping in an address. The
// configuration comes from the network, so a level name such as "../PlayerData/PlayerData" must
// not be able to reach outside the folder it is meant for. Pure functions; any thread.
class CatalogNames {
public:
    // Longest name accepted; leaves ample room for the extensions added to it within the usual
    // 255-byte limit of a file name.
    static constexpr std::size_t MaxNameLength = 100;

    // One name: 1..MaxNameLength characters from [A-Za-z0-9_.-], not starting with "." (no hidden
    // files, no "." or "..") and not a device name Windows reserves whatever the extension (con,
    // prn, aux, nul, com1..com9, lpt1..lpt9, in any case).
    static bool IsSafeName(std::string_view name);

    // A relative path of safe names joined by "/" ("previews/level_12.jpg").
    static bool IsSafePath(std::string_view path);
};

}  // namespace orvia
