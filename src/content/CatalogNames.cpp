#include "content/CatalogNames.h"

#include "engine/io/FileUtil.h"

namespace orvia {

bool CatalogNames::IsSafeName(std::string_view name) {
    return name.size() <= MaxNameLength && FileUtil::IsSafeFileName(name);
}

bool CatalogNames::IsSafePath(std::string_view path) {
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            return false;
        }
    }
    if (!FileUtil::IsSafeRelativePath(path)) {
        return false;
    }
    // Each segment must also leave room for the extensions a cached file gets.
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::size_t length = (end == std::string_view::npos ? path.size() : end) - start;
        if (length > MaxNameLength) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace orvia
