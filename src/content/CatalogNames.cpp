/*
 * Judges names and slash-joined paths by their characters alone, without touching the file system.
 * The path check cuts its input into segments and puts each through the name check, so a path is
 * refused as soon as one segment fails.
 */
#include "content/CatalogNames.h"

#include <array>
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
    // The device names of some file systems, whatever the case and extension. The catalogue
    // checks every name of thousands of levels, so only a stem of their length is looked at.
    const std::string_view stem = name.substr(0, name.find('.'));
    // A name without a dot is its own stem. "console.png" has a stem of seven characters and
    // passes here, while "Con.tar.gz" gives "Con", which is folded to "con" and refused below.
    if (stem.size() != 3 && stem.size() != 4) {
        return true;
    }
    std::array<char, 4> lower{};
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        lower[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const std::string_view folded(lower.data(), stem.size());
    static constexpr std::array<std::string_view, 4> Reserved = {"con", "prn", "aux", "nul"};
    for (const std::string_view reserved : Reserved) {
        if (folded == reserved) {
            return false;
        }
    }
    // The size test comes first because a three-character stem such as "com" has no folded[3].
    if (folded.size() == 4 && (folded.starts_with("com") || folded.starts_with("lpt")) && folded[3] >= '1' &&
        folded[3] <= '9') {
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
        // A leading, trailing or doubled slash yields an empty segment, which IsSafeName refuses:
        // "a//b" fails on its second segment.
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
