#pragma once

#include "image/Surface.h"

#include <mutex>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace orvia {

// Renders lines of text in the game's own typeface (Noto Sans, else DejaVu Sans, bold), so the
// art the tools draw reads like the game's screens. Fonts are opened per size on first use and
// kept. Render locks, so worker threads may share one renderer.
class TextRenderer {
public:
    TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;
    ~TextRenderer();

    bool IsAvailable() const { return !_fontPath.empty(); }

    // One line in `colour` at `pixelHeight` (the font's point size), cut to its opaque bounds;
    // empty when no font is installed or the text renders nothing.
    Surface Render(std::string_view utf8, int pixelHeight, Rgba colour) const;
    // The same, shrunk to fit `maxWidth` when it is wider.
    Surface RenderFitting(std::string_view utf8, int pixelHeight, int maxWidth, Rgba colour) const;

private:
    TTF_Font* FontFor(int size) const;

    std::string _fontPath;
    bool _isTtfStarted = false;
    mutable std::mutex _mutex;
    mutable std::vector<std::pair<int, TTF_Font*>> _fonts;
};

}  // namespace orvia
