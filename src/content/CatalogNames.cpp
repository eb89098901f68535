#include "content/CatalogNames.h"

namespace orvia {

// FIXME: once the engine's FileUtil::IsSafeFileName exists, IsSafeName should delegate to it so
// the game has one definition of a safe file name.
bool CatalogNames::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNameLength || name == "." || name == "..") {
        return false;
    }
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\' || c == ':') {
            return false;
        }
    }
    return true;
}

bool CatalogNames::IsSafePath(std::string_view path) {
    if (path.empty() || path.front() == '/') {
        return false;
    }
    if (path.find_first_of("%?#") != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        const std::string_view segment =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!IsSafeName(segment)) {
            return false;
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return true;
}

}  // namespace orvia
