#pragma once

#include "image/Surface.h"

#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace orvia {

// Renders colour emoji glyphs from a colour emoji font (Noto Color Emoji) into surfaces. Such
// fonts hold bitmaps at one fixed strike (about 136 × 128 pixels), so the font is opened at its
// native size and the caller scales the trimmed glyph surface, never the font. The demo
// generator owns one renderer; Render locks, so worker threads may share it.
class EmojiRenderer {
public:
    static constexpr const char* DefaultFontPath = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    // The point size that selects the font's bitmap strike.
    static constexpr int NativePointSize = 109;

    explicit EmojiRenderer(const std::filesystem::path& fontPath = DefaultFontPath);
    EmojiRenderer(const EmojiRenderer&) = delete;
    EmojiRenderer& operator=(const EmojiRenderer&) = delete;
    ~EmojiRenderer();

    bool IsAvailable() const { return _font != nullptr; }
    // Why the font could not be opened, when it could not.
    const std::string& Error() const { return _error; }

    // The glyph(s) of `utf8` at the native strike, cut to their opaque bounds; empty when the
    // font is missing or renders nothing.
    Surface Render(std::string_view utf8) const;
    // Whether the font has a glyph of its own for the first character of `utf8`.
    bool Provides(std::string_view utf8) const;

private:
    TTF_Font* _font = nullptr;
    std::string _error;
    mutable std::mutex _mutex;
};

}  // namespace orvia
