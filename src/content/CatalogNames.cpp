#include "content/CatalogNames.h"

#include <array>
#include <cctype>
#include <string>

namespace orvia {

bool CatalogNames::IsSafeName(std::string_view name) {
    if (name.empty() || name.size() > MaxNameLength || name.front() == '.') {
        return false;
    }
    for (const char c : name) {
        const bool isAllowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.';
        if (!isAllowed) {
            return false;
        }
    }
    std::string stem(name.substr(0, name.find('.')));
    for (char& c : stem) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static constexpr std::array<std::string_view, 4> Reserved = {"con", "prn", "aux", "nul"};
    for (const std::string_view reserved : Reserved) {
        if (stem == reserved) {
            return false;
        }
    }
    if (stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) && stem[3] >= '1' &&
        stem[3] <= '9') {
        return false;
    }
    return true;
}

bool CatalogNames::IsSafePath(std::string_view path) {
    if (path.empty()) {
        return false;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string_view segment = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (!IsSafeName(segment)) {
            return false;
        }
        if (end == std::string_view::npos) {
            return true;
        }
        start = end + 1;
    }
}

}  // namespace orvia
