#pragma once

#include <string>
#include <string_view>

typedef struct _TTF_Font TTF_Font;

namespace orvia {

// Opened fonts by file and pixel size, shared by every Text: opening a face is slow and a
// screen uses a handful of sizes. The colour emoji font is special: it only has one fixed
// bitmap strike, so it is opened once at that strike and its glyphs are scaled to the line.
// Fonts stay open until Clear (the application calls it before SDL_ttf shuts down).
// Main thread only (SDL_ttf is not thread-safe).
class FontCache {
public:
    // The font at `pixelSize` pixels per em, or nullptr (logged once per file) if it can't open.
    static TTF_Font* Get(const std::string& path, int pixelSize);
    // The same font with its letters slanted by the renderer, for a face that has no italic file.
    // Opened apart from the upright one, which keeps its own style.
    static TTF_Font* GetSlanted(const std::string& path, int pixelSize);
    // The colour emoji font at its native strike, or nullptr when it is not installed.
    static TTF_Font* Emoji();
    // Where the colour emoji font was found (empty when it was not).
    static const std::string& EmojiPath();
    // Sets the emoji font file (tests, or a platform with its own); empty restores the lookup.
    static void SetEmojiPath(std::string path);

    static void Clear();

private:
    static TTF_Font* Open(const std::string& path, int pixelSize, bool slanted);
};

}  // namespace orvia
