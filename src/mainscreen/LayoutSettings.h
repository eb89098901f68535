#pragma once

#include "engine/core/Geometry.h"

namespace orvia {

// The margins of a recycling grid. Left and Right keep the cells off the grid's sides and Space
// holds the horizontal and vertical gap between neighbouring cells; Top and Bottom are carried
// for the screens that set them but the grid does not use them (its first row sits flush with
// the top of the content).
struct Padding {
    float Top = 0.0f;
    float Bottom = 0.0f;
    float Left = 0.0f;
    float Right = 0.0f;
    Vec2 Space{0.0f, 0.0f};

    friend bool operator==(const Padding&, const Padding&) = default;
};

// How a recycling grid lays out its cells: the margins, the number of cells per row and the
// size of one cell. Each list owns one (its screen sets the values) and lends it to its recycling
// system, which reads it; the level grid rewrites Columns and CellSize when it fits the columns
// to its viewport, so a later initialisation starts from the fitted values. A plain value;
// main thread only.
struct LayoutSettings {
    orvia::Padding Padding;
    int Columns = 2;
    Vec2 CellSize{480.0f, 380.0f};

    friend bool operator==(const LayoutSettings&, const LayoutSettings&) = default;
};

}  // namespace orvia
