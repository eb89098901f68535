#pragma once

#include "content/CatalogNames.h"

#include <string_view>

namespace orvia {

// The rules for names and paths that travel from content files into file names and request
// addresses: level names, tags, server paths, source file names. They are the game's own rule
// (CatalogNames), so that the tools refuse exactly what the game refuses. Stateless; any thread.
class ContentNames {
public:
    static constexpr std::size_t MaxNameLength = CatalogNames::MaxNameLength;

    // One file name (CatalogNames::IsSafeName): 1..MaxNameLength characters from [A-Za-z0-9_.-],
    // not starting with "." and not a reserved device name (con, nul, com1, ...).
    static bool IsSafeFileName(std::string_view name);

    // A relative path of safe file names joined by "/" ("levels/pack1/garden.bundle").
    static bool IsSafeRelativePath(std::string_view path);

    // The name a server path gives a level: the text after the last "/" up to its last ".".
    static std::string_view StemOf(std::string_view path);
};

}  // namespace orvia
