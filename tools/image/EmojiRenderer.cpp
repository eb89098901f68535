/*
 * Opens an emoji font through SDL_ttf, tells whether it has a given character and draws text into
 * trimmed surfaces. A failed start leaves the font null and a reason in the error text, and later
 * calls then return false or an empty surface. One mutex guards the font calls of both methods.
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

// A non-null font means one TTF_Init is still open; the constructor's failure paths have already
// closed theirs.
EmojiRenderer::~EmojiRenderer() {
    if (_font) {
        TTF_CloseFont(_font);
        TTF_Quit();
    }
}

bool EmojiRenderer::Provides(std::string_view utf8) const {
    if (!_font || utf8.empty()) {
        return false;
    }
    // Decode the first UTF-8 sequence.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
    std::uint32_t code = byte(0);
    std::size_t length = 1;
    if (code >= 0xF0 && utf8.size() >= 4) {
        // For 🌸 the bytes F0 9F 8C B8 give 0x1F000 + 0x300 + 0x38 = 0x1F338.
        code = ((code & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu);
        length = 4;
    } else if (code >= 0xE0 && utf8.size() >= 3) {
        code = ((code & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
        length = 3;
    } else if (code >= 0xC0 && utf8.size() >= 2) {
        code = ((code & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
        length = 2;
    }
    (void)length;
    std::lock_guard lock(_mutex);
    return TTF_GlyphIsProvided32(_font, code) != 0;
}

Surface EmojiRenderer::Render(std::string_view utf8) const {
    if (!_font) {
        return {};
    }
    SDL_Surface* raw = nullptr;
    {
        std::lock_guard lock(_mutex);
        // The copy adds the terminating null that a string_view does not promise.
        const std::string text(utf8);
        raw = TTF_RenderUTF8_Blended(_font, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!raw) {
        return {};
    }
    Surface glyph(raw);
    // Trim would return a blank image whole, so it is caught first.
    if (ImageOps::OpaqueBounds(glyph).IsEmpty()) {
        return {};
    }
    return ImageOps::Trim(glyph);
}

}  // namespace orvia
