/*
 * Keeps one category's levels, sorts them for display and supplies its localized texts. Levels are
 * appended with AddLevel and put in order by a later Init, so the order is settled only after that
 * call. Texts come through one lookup shared by all categories, and Preload walks a copy of the
 * ordered list.
 */
#include "content/Category.h"

#include "content/Level.h"
#include "tasks/TasksUtils.h"

#include <algorithm>

namespace orvia {

namespace {

// Empty until SetTextLookup installs a function; until then Localized answers with the id.
Category::TextLookup& Lookup() {
    static Category::TextLookup lookup;
    return lookup;
}

// Changes ASCII letters only, so the bytes of multi-byte characters pass through intact.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Category::Category(std::string id) : _id(std::move(id)) {}

// The level must not be null, since Init dereferences each entry, and a repeated level is not
// noticed here.
void Category::AddLevel(std::shared_ptr<Level> level) { _levels.push_back(std::move(level)); }

void Category::Init() {
    // The keys sit side by side so the sort does not chase every level through its pointer.
    struct Key {
        IClock::WallTime Date;
        const std::string* Name;
        std::size_t Index;
    };
    std::vector<Key> keys;
    keys.reserve(_levels.size());
    for (std::size_t i = 0; i < _levels.size(); ++i) {
        keys.push_back({_levels[i]->AccessDate(), &_levels[i]->Name(), i});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        if (a.Date != b.Date) {
            return a.Date > b.Date;
        }
        return CompareNames(*a.Name, *b.Name) < 0;
    });
    std::vector<std::shared_ptr<Level>> sorted;
    sorted.reserve(_levels.size());
    for (const auto& key : keys) {
        // Each index occurs in just one key, so no level is moved out twice.
        sorted.push_back(std::move(_levels[key.Index]));
    }
    _levels = std::move(sorted);
}

std::string Category::Name() const { return Localized("CategoryName_"); }

std::string Category::Description() const { return Localized("CategoryDescription_"); }

std::string Category::Localized(std::string_view prefix) const {
    const auto& lookup = Lookup();
    if (lookup) {
        if (auto text = lookup(std::string(prefix) + _id)) {
            return *text;
        }
    }
    return _id;
}

void Category::Preload(int count) { TasksUtils::AvoidUnobserved(InitLevels(_levels, count)); }

Task<> Category::InitLevels(std::vector<std::shared_ptr<Level>> levels, int count) {
    for (const auto& level : levels) {
        Task<> init = level->Init();
        co_await init;
        // Counted after the await, so a count of 3 stops after the third level and 0 still
        // initialises one.
        if (--count <= 0) {
            co_return;
        }
    }
}

void Category::SetTextLookup(TextLookup lookup) { Lookup() = std::move(lookup); }

int Category::CompareNames(std::string_view a, std::string_view b) {
    // A stand-in for a culture-aware comparison: case is a lesser difference than letters, as
    // a reader expects ("apple" < "Banana" < "cherry"), without depending on installed locales.
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char x = Lower(a[i]);
        const char y = Lower(b[i]);
        if (x != y) {
            // Compared as unsigned, so bytes above 127 sort after ASCII letters even where char is
            // signed.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y) ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            // Same letter in another case: lower case first.
            return a[i] >= 'a' && a[i] <= 'z' ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace orvia
