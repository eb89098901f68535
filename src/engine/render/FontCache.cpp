/*
 * Opens SDL_ttf fonts on demand and keeps them in one shared state until Clear. Get and GetSlanted
 * both go through Open, which looks up path, size and slant before touching the file. The emoji
 * font is held apart, with its own lazily found path and a single attempt at opening it. Returned
 * pointers belong to the cache and dangle once Clear closes the fonts.
 */
#include "engine/render/FontCache.h"

#include "engine/core/Log.h"
#include "engine/io/Resources.h"

#include <SDL_ttf.h>

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace orvia {

namespace {

struct FontState {
    std::map<std::tuple<std::string, int, bool>, TTF_Font*> fonts;
    // Paths whose failure was already logged. It only silences repeats: Open still tries the file
    // again on each call.
    std::set<std::string> failed;
    TTF_Font* emoji = nullptr;
    bool emojiTried = false;
    std::string emojiPath;
    // Tells a lookup that found nothing from one not made yet, as both leave the path empty.
    bool emojiPathSet = false;
};

FontState& State() {
    static FontState state;
    return state;
}

std::string FindEmojiFont() {
    const auto path = Resources::FindFont(FontFace::Emoji);
    return path ? path->string() : std::string();
}

}  // namespace

TTF_Font* FontCache::Get(const std::string& path, int pixelSize) { return Open(path, pixelSize, false); }

TTF_Font* FontCache::GetSlanted(const std::string& path, int pixelSize) { return Open(path, pixelSize, true); }

TTF_Font* FontCache::Open(const std::string& path, int pixelSize, bool slanted) {
    auto& state = State();
    if (path.empty() || pixelSize <= 0 || !TTF_WasInit()) {
        return nullptr;
    }
    // Slant is part of the key because the style is set on the font object itself; a shared one
    // would slant the upright text too.
    const auto key = std::make_tuple(path, pixelSize, slanted);
    if (auto it = state.fonts.find(key); it != state.fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        if (state.failed.insert(path).second) {
            Log::Error("[Fonts] Can't open {}: {}", path, TTF_GetError());
        }
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    if (slanted) {
        TTF_SetFontStyle(font, TTF_STYLE_ITALIC);
    }
    state.fonts.emplace(key, font);
    return font;
}

const std::string& FontCache::EmojiPath() {
    auto& state = State();
    if (!state.emojiPathSet) {
        state.emojiPath = FindEmojiFont();
        state.emojiPathSet = true;
    }
    return state.emojiPath;
}

void FontCache::SetEmojiPath(std::string path) {
    auto& state = State();
    if (state.emoji) {
        TTF_CloseFont(state.emoji);
        state.emoji = nullptr;
    }
    state.emojiTried = false;
    // Must be read before the move below empties `path`. An empty path leaves the flag false, so
    // EmojiPath searches again.
    state.emojiPathSet = !path.empty();
    state.emojiPath = std::move(path);
}

TTF_Font* FontCache::Emoji() {
    auto& state = State();
    // Returning before `emojiTried` is set means a call made before SDL_ttf starts doesn't use up
    // the attempt.
    if (state.emoji || state.emojiTried || !TTF_WasInit()) {
        return state.emoji;
    }
    state.emojiTried = true;
    const std::string& path = EmojiPath();
    if (path.empty()) {
        Log::Warning("[Fonts] No colour emoji font found; emoji show as missing glyphs");
        return nullptr;
    }
    // A bitmap-only font takes the size as the index of its strike: 0 is its one strike.
    state.emoji = TTF_OpenFont(path.c_str(), 0);
    if (!state.emoji) {
        Log::Error("[Fonts] Can't open {}: {}", path, TTF_GetError());
    }
    return state.emoji;
}

void FontCache::Clear() {
    auto& state = State();
    // Fonts may only be closed while SDL_ttf is running; after that the pointers are just dropped.
    if (TTF_WasInit()) {
        for (auto& [key, font] : state.fonts) {
            TTF_CloseFont(font);
        }
        if (state.emoji) {
            TTF_CloseFont(state.emoji);
        }
    }
    state.fonts.clear();
    state.failed.clear();
    state.emoji = nullptr;
    // Allows a new attempt, while the emoji path is kept and needs no second search.
    state.emojiTried = false;
}

}  // namespace orvia
