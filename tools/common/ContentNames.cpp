/*
 * Passes the name checks on to the game's CatalogNames and cuts level names out of paths.
 */
#include "common/ContentNames.h"

#include "content/CatalogNames.h"

namespace orvia {

bool ContentNames::IsSafeFileName(std::string_view name) { return CatalogNames::IsSafeName(name); }

bool ContentNames::IsSafeRelativePath(std::string_view path) { return CatalogNames::IsSafePath(path); }

// The result points into the caller's text. "levels/garden.v2.bundle" gives "garden.v2"; ".bundle"
// gives an empty name.
std::string_view ContentNames::StemOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

}  // namespace orvia
