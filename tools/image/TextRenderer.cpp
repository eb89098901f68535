/*
 * Opens one bold font face through SDL_ttf and turns lines of UTF-8 text into trimmed surfaces.
 * The constructor settles whether there is a font path, and without one Render gives back an empty
 * surface. RenderFitting builds on Render, which holds the mutex while it finds the font and
 * draws, then trims the result after letting go.
 */
#include "image/TextRenderer.h"

#include "engine/io/Resources.h"
#include "image/ImageOps.h"

#include <SDL_ttf.h>

#include <algorithm>

namespace orvia {

TextRenderer::TextRenderer() {
    if (TTF_Init() != 0) {
        return;
    }
    _isTtfStarted = true;
    if (const auto path = Resources::FindFont(FontFace::Bold)) {
        _fontPath = path->string();
    }
}

TextRenderer::~TextRenderer() {
    for (auto& [size, font] : _fonts) {
        TTF_CloseFont(font);
    }
    if (_isTtfStarted) {
        TTF_Quit();
    }
}

// The caller must hold _mutex, because a newly opened font is appended to the shared _fonts list.
// A size that fails to open is not stored, so the next request tries it again.
TTF_Font* TextRenderer::FontFor(int size) const {
    for (const auto& [openSize, font] : _fonts) {
        if (openSize == size) {
            return font;
        }
    }
    TTF_Font* font = TTF_OpenFont(_fontPath.c_str(), size);
    if (font) {
        _fonts.emplace_back(size, font);
    }
    return font;
}

Surface TextRenderer::Render(std::string_view utf8, int pixelHeight, Rgba colour) const {
    if (_fontPath.empty() || utf8.empty()) {
        return {};
    }
    SDL_Surface* raw = nullptr;
    {
        std::lock_guard lock(_mutex);
        TTF_Font* font = FontFor(std::max(4, pixelHeight));
        if (!font) {
            return {};
        }
        // SDL_ttf wants a terminated C string, which a string_view does not promise.
        const std::string text(utf8);
        raw = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{colour.R, colour.G, colour.B, colour.A});
    }
    if (!raw) {
        return {};
    }
    Surface line(raw);
    if (ImageOps::OpaqueBounds(line).IsEmpty()) {
        return {};
    }
    return ImageOps::Trim(line);
}

Surface TextRenderer::RenderFitting(std::string_view utf8, int pixelHeight, int maxWidth, Rgba colour) const {
    Surface line = Render(utf8, pixelHeight, colour);
    if (line && line.Width() > maxWidth) {
        return ImageOps::FitInside(line, maxWidth, line.Height());
    }
    return line;
}

}  // namespace orvia
