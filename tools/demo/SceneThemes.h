#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvia {

// One object a scene can show: a colour emoji and its family. Two objects of one family (a fish
// and a tropical fish) look alike to a player, so an item's family never appears among the
// decoys of its scene.
struct SceneGlyph {
    const char* Id;
    const char* Text;
    const char* Family = nullptr;  // nullptr: the id

    std::string_view FamilyName() const { return Family ? Family : Id; }
};

// A themed set of objects for the scenes of one category: a garden for nature, a kitchen for the
// city, a menagerie for animals, a traveller's clutter for places, a treasure hoard for rare
// finds, and an attic mix for levels without a category.
struct SceneTheme {
    const char* Name;
    std::span<const SceneGlyph> Glyphs;
};

class SceneThemes {
public:
    static std::span<const SceneTheme> All();
    // The theme of a level with these tags (the first tag decides; none gives the attic).
    static const SceneTheme& ForTags(const std::vector<std::string>& tags);
    // The theme of that name; the attic when there is none.
    static const SceneTheme& Named(std::string_view name);
};

}  // namespace orvia
