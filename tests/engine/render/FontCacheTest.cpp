/*
 * Loads the regular font at size 80 both upright and slanted, and checks in the rendered pixels
 * that only the slanted one leans. LeftmostInk reduces one glyph row to its first inked column,
 * and the test compares a high row with a low one for each font. The fonts stay with the cache,
 * while rendered surfaces are freed here.
 */
#include "engine/render/FontCache.h"

#include "engine/io/Resources.h"
#include "support/TestApplication.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <optional>

namespace orvia {
namespace {

// The leftmost inked column of a row of a rendered glyph, if any.
std::optional<int> LeftmostInk(SDL_Surface* surface, int row) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    std::optional<int> found;
    for (int x = 0; x < argb->w && !found; ++x) {
        // The pitch counts bytes and may include padding, so dividing by 4 gives the step in
        // 32-bit pixels; `row` must lie inside the surface.
        const Uint32 pixel = static_cast<const Uint32*>(argb->pixels)[row * (argb->pitch / 4) + x];
        // ARGB8888 keeps alpha in the top byte; the threshold passes over the faint antialiased
        // fringe.
        if ((pixel >> 24) > 128) {
            found = x;
        }
    }
    SDL_FreeSurface(argb);
    return found;
}

TEST(FontCacheTest, ASlantedFontIsOpenedApartAndItsLettersLean) {
    test::TestApplication app(64, 64);
    const auto path = Resources::FindFont(FontFace::Regular);
    ASSERT_TRUE(path);
    TTF_Font* upright = FontCache::Get(path->string(), 80);
    TTF_Font* slanted = FontCache::GetSlanted(path->string(), 80);
    ASSERT_NE(upright, nullptr);
    ASSERT_NE(slanted, nullptr);
    EXPECT_NE(upright, slanted);
    EXPECT_EQ(FontCache::Get(path->string(), 80), upright) << "kept, and the upright one stays upright";
    EXPECT_EQ(TTF_GetFontStyle(upright) & TTF_STYLE_ITALIC, 0);

    // A tall straight stroke: upright, its top and bottom start in one column; slanted, the top
    // starts further right.
    const SDL_Color black{0, 0, 0, 255};
    for (TTF_Font* font : {upright, slanted}) {
        SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, "l", black);
        ASSERT_NE(glyph, nullptr);
        // Rows count down from the surface's top and the baseline lies one ascent below it, so
        // `bottom` is just above the letter's foot.
        const int top = TTF_FontAscent(font) / 2;
        const int bottom = TTF_FontAscent(font) - 2;
        const auto topInk = LeftmostInk(glyph, top);
        const auto bottomInk = LeftmostInk(glyph, bottom);
        ASSERT_TRUE(topInk && bottomInk);
        if (font == upright) {
            EXPECT_NEAR(*topInk, *bottomInk, 1);
        } else {
            EXPECT_GT(*topInk, *bottomInk + 4) << "the letter leans to the right";
        }
        SDL_FreeSurface(glyph);
    }
}

}  // namespace
}  // namespace orvia
