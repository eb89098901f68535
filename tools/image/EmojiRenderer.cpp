/*
 * Opens one emoji font and renders text with it into trimmed surfaces, pairing each successful
 * TTF_Init with one TTF_Quit, either in the constructor branch that fails or in the destructor
 * when a font is held.
 */
#include "image/EmojiRenderer.h"

#include "image/ImageOps.h"

#include <SDL_ttf.h>

namespace orvia {

EmojiRenderer::EmojiRenderer(const std::filesystem::path& fontPath) {
    if (TTF_Init() != 0) {
        _error = std::string("SDL_ttf cannot start: ") + TTF_GetError();
        return;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fontPath, ec)) {
        _error = "no emoji font at " + fontPath.string();
        TTF_Quit();
        return;
    }
    _font = TTF_OpenFont(fontPath.string().c_str(), NativePointSize);
    if (!_font) {
        _error = std::string("cannot open the emoji font: ") + TTF_GetError();
        TTF_Quit();
    }
}

EmojiRenderer::~EmojiRenderer() {
    if (_font) {
        TTF_CloseFont(_font);
        TTF_Quit();
    }
}

Surface EmojiRenderer::Render(std::string_view utf8) const {
    if (!_font) {
        return {};
    }
    SDL_Surface* raw = nullptr;
    {
        std::lock_guard lock(_mutex);
        const std::string text(utf8);
        raw = TTF_RenderUTF8_Blended(_font, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!raw) {
        return {};
    }
    Surface glyph(raw);
    // Trim hands back a full copy when nothing is opaque, so a blank rendering has to become an
    // empty surface here.
    if (ImageOps::OpaqueBounds(glyph).IsEmpty()) {
        return {};
    }
    return ImageOps::Trim(glyph);
}

}  // namespace orvia
