#pragma once

#include "engine/core/Geometry.h"

#include <string>

namespace orvia {

// One of the maker's other games in the cross-promotion list: its icon (a glyph on a rounded
// tile of its colour, drawn by the game, so no picture file has to ship), the text keys of its
// name and description, and its store pages. Link is the page the game opens.
struct CrossPromoItem {
    std::string IconGlyph;
    Color IconColor = Color::Rgb(230, 238, 250);
    std::string NameKey;
    std::string DescriptionKey;
    std::string LinkIos;
    std::string LinkAndroid;

    const std::string& Link() const { return LinkAndroid; }
};

}  // namespace orvia
