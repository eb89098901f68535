#pragma once

#include "tasks/Task.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

class Level;

// One category of the main screen: an id (a level tag, or "all") and the levels listed under
// it, newest pack first. The catalogue (DataMap) owns the categories and fills them; the levels
// are shared with the other categories that list them. Main thread only.
class Category {
public:
    // Looks a localization key up, answering nothing when the table lacks it.
    using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;

    explicit Category(std::string id);

    const std::string& Id() const { return _id; }
    const std::vector<std::shared_ptr<Level>>& Levels() const { return _levels; }

    void AddLevel(std::shared_ptr<Level> level);

    // Orders the levels: newer release first, then by name; keeps the file order of levels
    // that compare equal.
    void Init();

    // The localized "CategoryName_<id>" and "CategoryDescription_<id>", or the id itself when
    // the table has no such text.
    std::string Name() const;
    std::string Description() const;

    // Starts initialising the first levels in order, one after another (each Level::Init awaited
    // before the next starts), until `count` of them have been (at least one), and returns at
    // once. A failing level ends the walk; the failure goes to the log.
    void Preload(int count);

    // The localization table installs its lookup here, keeping the catalogue free of it.
    static void SetTextLookup(TextLookup lookup);

    // How two level names compare when their release dates are equal: letters without regard
    // to case first, lower case before upper case on a tie, then byte order.
    static int CompareNames(std::string_view a, std::string_view b);

private:
    // The levels are passed in, so the walk keeps them even if the catalogue is rebuilt meanwhile.
    static Task<> InitLevels(std::vector<std::shared_ptr<Level>> levels, int count);
    std::string Localized(std::string_view prefix) const;

    std::string _id;
    std::vector<std::shared_ptr<Level>> _levels;
};

}  // namespace orvia
