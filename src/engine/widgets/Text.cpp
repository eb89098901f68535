/*
 * Turns a string, optionally with markup, into a picture of its glyphs and draws that picture
 * inside the node's rect. ParseMarkup splits the source into plain bytes and styles, LayOut breaks
 * them into lines of runs measured in canvas pixels, RenderTexture paints the runs onto one
 * surface, and Draw places the resulting texture. The stages are cached: EnsureLayout must have
 * run before _layout is read, and EnsureRendered before _texture is. Setters drop the stages they
 * affect, and _version does the same for the preferred sizes. Link boxes and hit tests are derived
 * from the same layout, so they follow what is drawn.
 */
#include "engine/widgets/Text.h"

#include "engine/render/Canvas.h"
#include "engine/render/FontCache.h"
#include "engine/layout/LayoutRebuilder.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Texture.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <string_view>

namespace orvia {

namespace {

// Used as the wrap width when lines must not wrap: no finite width exceeds it, so lines end at
// newlines alone.
constexpr float Unbounded = std::numeric_limits<float>::infinity();
// Rounding in the font's metrics must not push a text that fits exactly onto a second line.
constexpr float FitSlack = 0.5f;

// Reads the codepoint at index and moves index past it. The index must be inside the text, and it
// advances by at least one byte even on malformed input, so callers' loops end. A stray
// continuation byte, a broken sequence or one cut off by the end of the text yields U+FFFD. For
// example, E2 82 AC starts with 0x2, becomes 0x82 after the second byte and 0x20AC after the
// third.
char32_t DecodeUtf8(const std::string& text, std::size_t& index) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(index);
    int length = 1;
    char32_t codepoint = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
        length = 4;
        codepoint = lead & 0x07;
    } else if (lead >= 0xE0) {
        length = 3;
        codepoint = lead & 0x0F;
    } else if (lead >= 0xC0) {
        length = 2;
        codepoint = lead & 0x1F;
    } else if (lead >= 0x80) {
        ++index;
        return 0xFFFD;
    }
    if (index + length > text.size()) {
        index = text.size();
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(index + i);
        if ((next & 0xC0) != 0x80) {
            // Stops in front of the byte that broke the sequence, so that byte is decoded on its
            // own next time and a valid character after a damaged one is not lost.
            index += i;
            return 0xFFFD;
        }
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    index += length;
    return codepoint;
}

bool IsSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x3000; }
bool IsNewline(char32_t c) { return c == '\n'; }

// Characters that glue onto the emoji before them: joiners, variation selectors, skin tones,
// keycaps and tag sequences (flags of regions).
bool IsEmojiContinuation(char32_t c) {
    return c == 0x200D || c == 0xFE0F || c == 0xFE0E || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// Pictographs from the supplementary planes are emoji whenever the colour font has them; the
// older symbols (arrows, dingbats, weather) only when asked for with VS16 or when the text
// font lacks them.
bool IsEmoji(char32_t c, char32_t next, TTF_Font* textFont, TTF_Font* emojiFont) {
    // Without a colour font everything is drawn in the text font, and the callers need no further
    // check.
    if (!emojiFont) {
        return false;
    }
    if (c >= 0x1F000 && c <= 0x1FAFF) {
        return TTF_GlyphIsProvided32(emojiFont, c) != 0;
    }
    if (c >= 0x2190 && c <= 0x2BFF) {
        if (!TTF_GlyphIsProvided32(emojiFont, c)) {
            return false;
        }
        return next == 0xFE0F || !TTF_GlyphIsProvided32(textFont, c);
    }
    return false;
}

std::filesystem::path FontPath(FontFace face) {
    // Each face is looked up once: the lookup walks the font folders.
    static std::map<FontFace, std::filesystem::path> paths;
    if (auto it = paths.find(face); it != paths.end()) {
        return it->second;
    }
    // The emoji face is not a text face, so text set in it uses the regular one.
    const auto found = Resources::FindFont(face == FontFace::Emoji ? FontFace::Regular : face);
    // A failed lookup is stored as an empty path, so a missing face is not searched for again.
    return paths[face] = found.value_or(std::filesystem::path());
}

// Column and Row rely on the anchors being numbered row by row, three to a row: columns run left,
// centre, right and rows top, middle, bottom. Value 5 gives column 2 and row 1, the right end of
// the middle row. Reordering the enum would break both.
int Column(TextAnchor anchor) { return static_cast<int>(anchor) % 3; }
int Row(TextAnchor anchor) { return static_cast<int>(anchor) / 3; }

// Sizes of pieces of a line. One scratch string is reused so measuring does not allocate per
// piece.
class Measurer {
public:
    // Keeps a reference to the text, which must outlive the measurer and stay unchanged while it
    // is in use.
    Measurer(const std::string& text, TTF_Font* emoji) : _text(text), _emoji(emoji) {}

    // The bytes [begin, end) in `font`; emoji are scaled to `lineHeight` pixels.
    float Width(std::size_t begin, std::size_t end, bool emoji, TTF_Font* font, float lineHeight) {
        // An empty span, a missing text font or an emoji span without an emoji font takes no room.
        if (end <= begin || !font || (emoji && !_emoji)) {
            return 0.0f;
        }
        _scratch.assign(_text, begin, end - begin);
        int width = 0;
        int height = 0;
        if (emoji) {
            TTF_SizeUTF8(_emoji, _scratch.c_str(), &width, &height);
            return std::round(width * lineHeight / static_cast<float>(std::max(1, TTF_FontHeight(_emoji))));
        }
        TTF_SizeUTF8(font, _scratch.c_str(), &width, &height);
        return static_cast<float>(width);
    }

private:
    const std::string& _text;
    TTF_Font* _emoji;
    std::string _scratch;
};

// One codepoint with what it is, for the line breaker.
struct Glyph {
    // Byte offsets into the displayed text, end exclusive; a glyph can be up to four bytes long.
    std::size_t begin;
    std::size_t end;
    char32_t codepoint;
    bool emoji;
    // Index into _styles, taken from the glyph's first byte.
    std::uint16_t style;
};

// The position may not lie past the end of the text, since substr throws there; a text shorter
// than the prefix just compares unequal.
bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.substr(at, prefix.size()) == prefix;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Tells ParseColor that the character is no hex digit, which makes the whole colour invalid.
    return -1;
}

// "#RGB", "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> ParseColor(std::string_view value) {
    if (value.empty() || value[0] != '#') {
        return std::nullopt;
    }
    value.remove_prefix(1);
    std::vector<int> digits;
    for (const char c : value) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        digits.push_back(digit);
    }
    const auto channel = [&](std::size_t i, bool shortForm) {
        // In the short form a digit stands for itself twice, which is a multiplication by 17: 8
        // becomes 136 (0x88) and F becomes 255. In the long form two digits make one channel, so
        // "80" gives 8 * 16 + 0 = 128.
        const int v = shortForm ? digits[i] * 17 : digits[i * 2] * 16 + digits[i * 2 + 1];
        return static_cast<float>(v) / 255.0f;
    };
    if (digits.size() == 3) {
        return Color{channel(0, true), channel(1, true), channel(2, true), 1.0f};
    }
    if (digits.size() == 6 || digits.size() == 8) {
        return Color{channel(0, false), channel(1, false), channel(2, false),
                     digits.size() == 8 ? channel(3, false) : 1.0f};
    }
    // Other digit counts are no colour, and ParseMarkup then leaves the tag in the text as it was
    // typed.
    return std::nullopt;
}

// A size tag's value: a number of the node's units ("60"), or a share of the text's own size
// ("150%", "1.5em"). Sizes that are not a positive number are no size.
struct SizeValue {
    // Zero means that no absolute size was given and scale applies; FontFor tests for this.
    float size = 0.0f;
    float scale = 1.0f;
};
std::optional<SizeValue> ParseSize(std::string_view value) {
    bool isShare = false;
    float divisor = 1.0f;
    if (value.ends_with('%')) {
        value.remove_suffix(1);
        isShare = true;
        divisor = 100.0f;
    } else if (value.ends_with("em")) {
        value.remove_suffix(2);
        isShare = true;
    }
    float number = 0.0f;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The number must use up the whole value, so "60px" is refused, and so is a value with nothing
    // before its unit.
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() || !std::isfinite(number) ||
        number <= 0.0f) {
        return std::nullopt;
    }
    // "150%" becomes scale 1.5 with size 0, "1.5em" the same, and "60" becomes size 60 with scale
    // 1.
    return isShare ? SizeValue{0.0f, number / divisor} : SizeValue{number, 1.0f};
}

// The italic file beside an upright one ("NotoSans-Regular.ttf" → "NotoSans-Italic.ttf",
// "DejaVuSans-Bold.ttf" → "DejaVuSans-BoldOblique.ttf"), or nothing when none is installed.
std::filesystem::path ItalicPath(const std::filesystem::path& upright) {
    // Results are remembered per upright path, including the empty one for "none found", so the
    // disk is asked once for each font.
    static std::map<std::filesystem::path, std::filesystem::path> paths;
    if (auto it = paths.find(upright); it != paths.end()) {
        return it->second;
    }
    std::string stem = upright.stem().string();
    // The eight characters of "-Regular" are cut off so the style takes their place, while "-Bold"
    // stays and the style is joined to it without another dash.
    if (stem.ends_with("-Regular")) {
        stem.resize(stem.size() - 8);
    }
    std::vector<std::string> names;
    for (const char* style : {"Italic", "Oblique"}) {
        names.push_back(stem + (stem.ends_with("-Bold") ? "" : "-") + style);
    }
    std::filesystem::path found;
    for (const std::string& name : names) {
        std::error_code error;
        const std::filesystem::path candidate = upright.parent_path() / (name + upright.extension().string());
        // The overload with an error code reports failures through its result, so an unreadable
        // folder counts as "not there" instead of throwing. Italic comes first in the list and
        // wins when both files exist.
        if (!upright.empty() && std::filesystem::is_regular_file(candidate, error)) {
            found = candidate;
            break;
        }
    }
    return paths[upright] = found;
}

// The value of a tag's "=..." part, without the quotes it may have.
std::string_view TagValue(std::string_view value) {
    // The length test keeps a single quote character from being taken for both the opening and the
    // closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

Text::~Text() = default;

// For changes that can alter the text's size. Besides dropping the layout and the picture it
// raises _version, which PreferredWidth and PreferredHeight compare with their cached results, and
// asks the layout system to place the node again. Changes of colour or alignment leave the
// measurements alone and clear _textureValid directly instead.
void Text::MarkChanged() {
    _layoutValid = false;
    _textureValid = false;
    ++_version;
    if (GetNode()) {
        LayoutRebuilder::MarkLayoutForRebuild(GetNode());
    }
}

void Text::SetText(std::string text) {
    if (text != _text) {
        _text = std::move(text);
        // Parsed before the change is announced, so a measurement made in response already finds
        // the new plain text and styles.
        ParseMarkup();
        MarkChanged();
    }
}

void Text::SetRichText(bool richText) {
    if (richText != _richText) {
        _richText = richText;
        ParseMarkup();
        MarkChanged();
    }
}

void Text::SetLinkColor(Color color) {
    if (color.r != _linkColor.r || color.g != _linkColor.g || color.b != _linkColor.b || color.a != _linkColor.a) {
        _linkColor = color;
        // Colour does not affect widths, so the layout stays valid and just the picture is painted
        // again.
        _textureValid = false;
    }
}

// Nothing is invalidated because the height is read afresh by each hit test and has no part in the
// layout or the picture.
void Text::SetLinkHitHeight(float height) { _linkHitHeight = std::max(height, 0.0f); }

// Rebuilds _plain and _styleOf side by side: for each byte kept in _plain, _styleOf holds the
// index of its style in _styles. Recognised tags are removed and change the current style;
// anything else in angle brackets stays as literal text. Link ids are collected in order of
// appearance, and a style refers to its link by index. With rich text off the function leaves one
// default style and empty arrays.
void Text::ParseMarkup() {
    _plain.clear();
    _styleOf.clear();
    _styles.assign(1, Style{});
    _linkIds.clear();
    if (!_richText) {
        return;
    }
    // The open spans, innermost last; the current style is their sum.
    int boldDepth = 0;
    int italicDepth = 0;
    int underlineDepth = 0;
    std::vector<Color> colors;
    std::vector<SizeValue> sizes;
    int link = -1;
    std::uint16_t current = 0;
    // Builds the style the open spans add up to and finds or adds it in _styles. Equal styles
    // share one index, so in "<b>a</b><b>b</b>" both letters carry the same one and LayOut can
    // join them into a single run.
    const auto restyle = [&] {
        Style style;
        style.bold = boldDepth > 0;
        style.italic = italicDepth > 0;
        style.underline = underlineDepth > 0;
        style.size = sizes.empty() ? 0.0f : sizes.back().size;
        style.sizeScale = sizes.empty() ? 1.0f : sizes.back().scale;
        style.hasColor = !colors.empty();
        style.color = colors.empty() ? Color{} : colors.back();
        style.link = link;
        for (std::size_t i = 0; i < _styles.size(); ++i) {
            const Style& known = _styles[i];
            // The colour is compared only if there is one; otherwise its value means nothing and
            // must not make two styles differ.
            if (known.bold == style.bold && known.italic == style.italic && known.underline == style.underline &&
                known.size == style.size && known.sizeScale == style.sizeScale && known.hasColor == style.hasColor &&
                known.link == style.link &&
                (!style.hasColor || (known.color.r == style.color.r && known.color.g == style.color.g &&
                                     known.color.b == style.color.b && known.color.a == style.color.a))) {
                current = static_cast<std::uint16_t>(i);
                return;
            }
        }
        _styles.push_back(style);
        current = static_cast<std::uint16_t>(_styles.size() - 1);
    };
    const std::string_view text = _text;
    _plain.reserve(text.size());
    _styleOf.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            const std::size_t close = text.find('>', i + 1);
            // An opening bracket that is never closed gives an empty tag, which matches nothing
            // below, so the bracket is kept as a character.
            const std::string_view tag =
                close == std::string_view::npos ? std::string_view() : text.substr(i + 1, close - i - 1);
            bool known = true;
            if (tag == "b") {
                ++boldDepth;
            } else if (tag == "/b") {
                // Depth stops at zero, so a closing tag too many is swallowed and does not cancel
                // a later opening one.
                boldDepth = std::max(0, boldDepth - 1);
            } else if (tag == "i") {
                ++italicDepth;
            } else if (tag == "/i") {
                italicDepth = std::max(0, italicDepth - 1);
            } else if (tag == "/size") {
                if (!sizes.empty()) {
                    // Sizes and colours are stacks: closing the inner span brings back the value
                    // of the one around it. Bold, italic and underline need just a depth because
                    // they carry no value.
                    sizes.pop_back();
                }
            } else if (StartsWith(tag, 0, "size=")) {
                const std::optional<SizeValue> size = ParseSize(TagValue(tag.substr(5)));
                known = size.has_value();
                if (known) {
                    sizes.push_back(*size);
                }
            } else if (tag == "u") {
                ++underlineDepth;
            } else if (tag == "/u") {
                underlineDepth = std::max(0, underlineDepth - 1);
            } else if (tag == "/color") {
                if (!colors.empty()) {
                    colors.pop_back();
                }
            } else if (tag == "/link") {
                // Links do not nest. A closing tag ends whichever link is open, and opening
                // another one replaces it.
                link = -1;
            } else if (StartsWith(tag, 0, "color=")) {
                const std::optional<Color> color = ParseColor(TagValue(tag.substr(6)));
                known = color.has_value();
                if (known) {
                    colors.push_back(*color);
                }
            } else if (StartsWith(tag, 0, "link=")) {
                const std::string_view id = TagValue(tag.substr(5));
                known = !id.empty();
                if (known) {
                    // Each opening tag gets its own entry, even when the id has appeared before.
                    _linkIds.emplace_back(id);
                    link = static_cast<int>(_linkIds.size() - 1);
                }
            } else {
                known = false;
            }
            if (known) {
                restyle();
                // Continues after the closing bracket without writing anything, which is what
                // keeps tags out of _plain and its byte offsets.
                i = close + 1;
                continue;
            }
        }
        _plain.push_back(text[i]);
        _styleOf.push_back(current);
        ++i;
    }
}

void Text::SetFontFace(FontFace face) {
    if (face != _face) {
        _face = face;
        MarkChanged();
    }
}

void Text::SetFontSize(float size) {
    // Clamping before the comparison means that a request for 0 on a text already at size 1
    // changes nothing. It also keeps the size usable as the divisor in FontFor.
    size = std::max(size, 1.0f);
    if (size != _fontSize) {
        _fontSize = size;
        MarkChanged();
    }
}

void Text::SetAlignment(TextAnchor alignment) {
    if (alignment != _alignment) {
        _alignment = alignment;
        // Lines are aligned inside the rendered picture.
        _textureValid = false;
    }
}

void Text::SetHorizontalOverflow(HorizontalWrapMode mode) {
    if (mode != _horizontalOverflow) {
        _horizontalOverflow = mode;
        MarkChanged();
    }
}

void Text::SetVerticalOverflow(VerticalWrapMode mode) {
    if (mode != _verticalOverflow) {
        _verticalOverflow = mode;
        MarkChanged();
    }
}

void Text::SetBestFit(bool bestFit) {
    if (bestFit != _bestFit) {
        _bestFit = bestFit;
        MarkChanged();
    }
}

void Text::SetBestFitMinSize(float size) {
    size = std::max(size, 1.0f);
    if (size != _bestFitMinSize) {
        _bestFitMinSize = size;
        MarkChanged();
    }
}

void Text::SetLineSpacing(float spacing) {
    if (spacing != _lineSpacing) {
        _lineSpacing = spacing;
        MarkChanged();
    }
}

// Canvas pixels per unit of the node. Without a node, or with a scale near zero or below, it
// answers 1, so callers can divide by it.
float Text::PixelScale() const {
    const Node* node = GetNode();
    const float scale = node ? Canvas::ScaleFactorOf(*node) : 1.0f;
    return scale > 1e-4f ? scale : 1.0f;
}

// Picks the font for one style at a given base size in pixels. LayOut and RenderTexture both go
// through here, so rich text is drawn with the fonts it was measured in. The result has no font,
// and zero metrics, when nothing could be opened.
Text::RunFont Text::FontFor(const Style& style, int pixelSize) const {
    RunFont result;
    // An absolute size is turned into a ratio to the text's own size, so it shrinks along when
    // best fit lowers the base. With a font size of 40, a span of 60 has factor 1.5: at a base of
    // 20 pixels it gets 30.
    const float factor = style.size > 0.0f ? style.size / _fontSize : style.sizeScale;
    result.pixelSize = factor == 1.0f ? pixelSize : std::max(1, static_cast<int>(std::lround(pixelSize * factor)));
    const std::filesystem::path upright = FontPath(style.bold ? FontFace::Bold : _face);
    if (style.italic) {
        const std::filesystem::path italic = ItalicPath(upright);
        // Without an italic file the upright face is requested in its slanted form instead.
        result.font = italic.empty() ? FontCache::GetSlanted(upright.string(), result.pixelSize)
                                     : FontCache::Get(italic.string(), result.pixelSize);
    } else {
        result.font = FontCache::Get(upright.string(), result.pixelSize);
    }
    if (!result.font && (style.bold || style.italic)) {
        // A face that is not installed: the text's own, upright.
        result.font = FontCache::Get(FontPath(_face).string(), result.pixelSize);
    }
    if (result.font) {
        result.ascent = static_cast<float>(TTF_FontAscent(result.font));
        result.height = static_cast<float>(TTF_FontHeight(result.font));
        result.lineSkip = static_cast<float>(TTF_FontLineSkip(result.font));
    }
    return result;
}

// Breaks the displayed text into lines and runs at one font size, with widths and positions in
// canvas pixels and y growing downwards from the top. It writes to the layout passed in and not to
// _layout, so EnsureLayout can probe sizes and the preferred sizes can be measured without
// disturbing what is drawn. It returns false, with the layout emptied, when the text's font can't
// be opened.
bool Text::LayOut(Layout& layout, int pixelSize, float wrapWidth) const {
    layout.runs.clear();
    layout.lines.clear();
    layout.pixelSize = pixelSize;
    layout.width = 0.0f;
    layout.height = 0.0f;
    layout.brokeWords = false;
    layout.droppedLines = false;
    TTF_Font* font = FontCache::Get(FontPath(_face).string(), pixelSize);
    if (!font) {
        return false;
    }
    TTF_Font* emoji = FontCache::Emoji();
    // Each style's font at this size; a style whose face can't open is measured in the text's own.
    RunFont own;
    own.font = font;
    own.pixelSize = pixelSize;
    own.ascent = static_cast<float>(TTF_FontAscent(font));
    own.height = static_cast<float>(TTF_FontHeight(font));
    own.lineSkip = static_cast<float>(TTF_FontLineSkip(font));
    std::vector<RunFont> fonts;
    fonts.reserve(_styles.size());
    for (std::size_t i = 0; i < _styles.size(); ++i) {
        RunFont styled = i == 0 && !_richText ? own : FontFor(_styles[i], pixelSize);
        // Keeps the list parallel to _styles, with a usable font at each index, so the code below
        // can index it by style without checking.
        fonts.push_back(styled.font ? styled : own);
    }
    layout.lineHeight = own.height;
    const std::string& text = DisplayedText();
    Measurer measure(text, emoji);

    // Classify every codepoint once.
    std::vector<Glyph> glyphs;
    glyphs.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t begin = i;
        const char32_t c = DecodeUtf8(text, i);
        if (c == '\r') {
            continue;
        }
        std::size_t peek = i;
        // Looks one codepoint ahead without consuming it, because a variation selector after a
        // symbol decides whether that symbol is an emoji.
        const char32_t next = i < text.size() ? DecodeUtf8(text, peek) : 0;
        bool isEmoji = IsEmoji(c, next, font, emoji);
        // Keeps sequences in one emoji run so the font can shape them as one picture. The
        // codepoint after a joiner belongs to the cluster whatever it is, so a symbol that would
        // be text on its own stays with the emoji before it.
        if (!isEmoji && !glyphs.empty() && glyphs.back().emoji &&
            (IsEmojiContinuation(c) || glyphs.back().codepoint == 0x200D)) {
            isEmoji = true;  // part of the cluster before it
        }
        glyphs.push_back({begin, i, c, isEmoji, StyleAt(begin)});
    }
    // The one test for where a run ends. finishLine and spanWidth both use it, and if they
    // disagreed, lines would be wrapped by other widths than they are drawn with.
    const auto sameRun = [&](const Glyph& a, const Glyph& b) { return a.emoji == b.emoji && a.style == b.style; };
    const auto pieceWidth = [&](std::size_t begin, std::size_t end, const Glyph& glyph) {
        const RunFont& runFont = fonts[glyph.style];
        return measure.Width(begin, end, glyph.emoji, runFont.font, runFont.height);
    };
    // The line skip of each line, for the distance between baselines.
    std::vector<float> skips;

    // A line is a span of glyphs; its runs are cut where the font or the style changes.
    auto finishLine = [&](std::size_t first, std::size_t last) {
        Line line;
        line.firstRun = layout.runs.size();
        float x = 0.0f;
        std::size_t i = first;
        while (i < last) {
            const bool isEmoji = glyphs[i].emoji;
            std::size_t j = i;
            while (j < last && sameRun(glyphs[j], glyphs[i])) {
                ++j;
            }
            Run run;
            run.begin = glyphs[i].begin;
            run.end = glyphs[j - 1].end;
            run.emoji = isEmoji;
            run.style = glyphs[i].style;
            run.x = x;
            // The run is measured as a whole and not glyph by glyph, so spacing the font applies
            // between letters is included.
            run.width = pieceWidth(run.begin, run.end, glyphs[i]);
            run.height = fonts[run.style].height;
            x += run.width;
            layout.runs.push_back(run);
            i = j;
        }
        line.runCount = layout.runs.size() - line.firstRun;
        line.width = x;
        // Letters of every size stand on one baseline; an empty line is as tall as the text's own.
        float depth = 0.0f;
        float skip = 0.0f;
        for (std::size_t r = line.firstRun; r < layout.runs.size(); ++r) {
            const RunFont& runFont = fonts[layout.runs[r].style];
            line.ascent = std::max(line.ascent, runFont.ascent);
            depth = std::max(depth, runFont.height - runFont.ascent);
            skip = std::max(skip, runFont.lineSkip);
        }
        if (line.runCount == 0) {
            line.ascent = own.ascent;
            depth = own.height - own.ascent;
            skip = own.lineSkip;
        }
        line.height = line.ascent + depth;
        // Lowers smaller letters onto the shared baseline: with ascents of 30 and 20 in one line,
        // the tops are 0 and 10.
        for (std::size_t r = line.firstRun; r < layout.runs.size(); ++r) {
            layout.runs[r].top = line.ascent - fonts[layout.runs[r].style].ascent;
        }
        // Must be added once per line, in step with layout.lines, because the baseline loop at the
        // end reads both by the same index.
        skips.push_back(skip);
        layout.width = std::max(layout.width, x);
        layout.lines.push_back(line);
    };
    // Width of a span as finishLine would cut it into runs, without creating a line. The wrapping
    // below uses it to try out how far a line may reach.
    auto spanWidth = [&](std::size_t first, std::size_t last) {
        float width = 0.0f;
        std::size_t i = first;
        while (i < last) {
            std::size_t j = i;
            while (j < last && sameRun(glyphs[j], glyphs[i])) {
                ++j;
            }
            width += pieceWidth(glyphs[i].begin, glyphs[j - 1].end, glyphs[i]);
            i = j;
        }
        return width;
    };

    // Greedy wrapping: words are added to the open line while they fit. Spaces do not move lineEnd
    // by themselves, so those at the end of a line are left out of its width, which matters for
    // centred and right-aligned text. They are counted once a further word joins, since the span
    // measured then runs from lineStart across them.
    const std::size_t count = glyphs.size();
    std::size_t lineStart = 0;  // first glyph of the open line
    std::size_t lineEnd = 0;    // one past its last glyph that counts
    bool lineOpen = false;      // the line has content (or began after a newline)
    std::size_t i = 0;
    bool atParagraphStart = true;
    while (i < count) {
        if (IsNewline(glyphs[i].codepoint)) {
            // If no line is open, the newline itself makes an empty one, so two newlines in a row
            // leave a blank line between the texts.
            finishLine(lineStart, lineOpen ? lineEnd : lineStart);
            ++i;
            lineStart = lineEnd = i;
            lineOpen = false;
            atParagraphStart = true;
            continue;
        }
        if (IsSpace(glyphs[i].codepoint)) {
            std::size_t j = i;
            while (j < count && IsSpace(glyphs[j].codepoint)) {
                ++j;
            }
            if (!lineOpen && atParagraphStart) {
                // Indentation at the start of a paragraph is kept; spaces at a wrap are not.
                lineStart = i;
                lineEnd = j;
                lineOpen = true;
            }
            i = j;
            continue;
        }
        std::size_t j = i;
        while (j < count && !IsSpace(glyphs[j].codepoint) && !IsNewline(glyphs[j].codepoint)) {
            ++j;
        }
        const float wordWidth = spanWidth(i, j);
        if (lineOpen) {
            // With a wrap width of 100, words of 60 and 50 and a space of 10 join to 120, so the
            // first word's line is finished and the second starts a new one. The whole line is
            // measured again because the new word may continue its last run.
            const float joined = spanWidth(lineStart, j);
            if (joined <= wrapWidth + FitSlack) {
                lineEnd = j;
                i = j;
                continue;
            }
            finishLine(lineStart, lineEnd);
            lineOpen = false;
        }
        atParagraphStart = false;
        if (wordWidth <= wrapWidth + FitSlack) {
            lineStart = i;
            lineEnd = j;
            lineOpen = true;
            i = j;
            continue;
        }
        // A word wider than the rect: break it between characters, keeping at least one per line.
        layout.brokeWords = true;
        // Each piece grows until one more glyph would not fit. With glyphs 30 wide and a wrap
        // width of 70, five of them become pieces of two, two and one. The first glyph of a piece
        // is accepted without a test, so the loop makes progress even at a width of zero.
        std::size_t pieceStart = i;
        for (std::size_t k = i + 1; k <= j; ++k) {
            if (k < j && spanWidth(pieceStart, k + 1) <= wrapWidth + FitSlack) {
                continue;
            }
            if (k == j) {
                // The last piece is not finished here but stays the open line, so the words that
                // follow can still join it.
                break;
            }
            finishLine(pieceStart, k);
            pieceStart = k;
        }
        lineStart = pieceStart;
        lineEnd = j;
        lineOpen = true;
        i = j;
    }
    // Closes the line left open at the end. A text ending in a newline gets one more, empty line,
    // so "a" plus a newline counts two; an empty text has none.
    if (lineOpen || (count > 0 && IsNewline(glyphs[count - 1].codepoint))) {
        finishLine(lineStart, lineOpen ? lineEnd : lineStart);
    }
    // Baselines are a line skip apart, the larger of the two lines' (times the spacing).
    float baseline = 0.0f;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        Line& line = layout.lines[i];
        // With ascents of 30, line skips of 40 and a spacing of 1.5, the baselines are 30 and 30 +
        // 60 = 90. The step is rounded so that lines are a whole number of pixels apart.
        baseline = i == 0 ? line.ascent : baseline + std::round(std::max(skips[i - 1], skips[i]) * _lineSpacing);
        line.top = baseline - line.ascent;
        // The maximum is needed because with tight spacing an earlier line with large letters can
        // reach lower than the last one.
        layout.height = std::max(layout.height, line.top + line.height);
    }
    return true;
}

// Brings _layout up to date for the present scale, rect and settings. Call it before reading
// _layout, _appliedSize, _layoutScale or _hasEmoji; it returns at once when nothing relevant
// changed. Without a node it does nothing and the earlier values stay.
void Text::EnsureLayout() {
    const Node* node = GetNode();
    if (!node) {
        return;
    }
    const float scale = PixelScale();
    const Vec2 size = node->LocalRect().Size();
    const bool wraps = _horizontalOverflow == HorizontalWrapMode::Wrap;
    const bool usesHeight = _bestFit || _verticalOverflow == VerticalWrapMode::Truncate;
    // Only the sides of the rect the layout depends on count.
    const Vec2 relevant(wraps || _bestFit ? size.x : -1.0f, usesHeight ? size.y : -1.0f);
    if (_layoutValid && scale == _layoutScale && relevant == _layoutRectSize) {
        return;
    }
    _layoutValid = true;
    // The picture shows the old layout, so it has to be painted again whenever the layout is
    // redone.
    _textureValid = false;
    _layoutScale = scale;
    _layoutRectSize = relevant;

    const float wrapWidth = wraps ? size.x * scale : Unbounded;
    const float maxHeight = size.y * scale;
    const int largest = std::max(1, static_cast<int>(std::lround(_fontSize * scale)));
    int pixelSize = largest;
    if (_bestFit) {
        // The floor is limited to the normal size, so a minimum above it does not enlarge the
        // text.
        const int smallest = std::clamp(static_cast<int>(std::lround(_bestFitMinSize * scale)), 1, largest);
        auto fits = [&](int candidate) {
            if (!LayOut(_layout, candidate, wrapWidth)) {
                // A font that can't be opened would fail at the other sizes too, so the search
                // ends here.
                return true;
            }
            // A size at which a word had to be split does not count as fitting, even if the pieces
            // are inside the rect.
            return !_layout.brokeWords && _layout.width <= size.x * scale + FitSlack &&
                   _layout.height <= maxHeight + FitSlack;
        };
        if (!fits(largest)) {
            // The largest size that fits, by bisection: [low fits or is the floor, high does not].
            int low = smallest;
            int high = largest;
            // From 10 to 20 with 13 the largest that fits, the probes are 15 (no), 12 (yes), 13
            // (yes) and 14 (no), which leaves 13. If not even the smallest size fits, it is used
            // nevertheless.
            while (high - low > 1) {
                const int middle = (low + high) / 2;
                if (fits(middle)) {
                    low = middle;
                } else {
                    high = middle;
                }
            }
            pixelSize = low;
        }
    }
    // Repeated because each probe overwrote _layout and the last one tried need not be the size
    // chosen.
    LayOut(_layout, pixelSize, wrapWidth);
    if (_verticalOverflow == VerticalWrapMode::Truncate && !_layout.lines.empty()) {
        std::size_t keep = 0;
        // Keeps the lines from the top down to the first one whose lower edge passes the rect.
        // That can be none, in which case nothing is drawn.
        while (keep < _layout.lines.size() &&
               _layout.lines[keep].top + _layout.lines[keep].height <= maxHeight + FitSlack) {
            ++keep;
        }
        if (keep < _layout.lines.size()) {
            _layout.droppedLines = true;
            _layout.lines.resize(keep);
            // The extent is measured again from the kept lines, since the picture's size and its
            // place in the rect depend on it.
            _layout.width = 0.0f;
            _layout.height = 0.0f;
            for (const Line& line : _layout.lines) {
                _layout.width = std::max(_layout.width, line.width);
                _layout.height = std::max(_layout.height, line.top + line.height);
            }
        }
    }
    // Back in the node's units: 30 pixels at a scale of 2 are a font size of 15.
    _appliedSize = static_cast<float>(pixelSize) / scale;
    _hasEmoji = std::any_of(_layout.runs.begin(), _layout.runs.end(), [](const Run& run) { return run.emoji; });
}

// Alpha is not compared because Draw applies it to the finished picture, so fading a text does not
// paint it again. A missing texture counts as up to date, as there may be nothing to show, while a
// texture that is no longer valid is made anew from the layout.
void Text::EnsureRendered() {
    EnsureLayout();
    const Color color = GetColor();
    const bool sameColor = _textureColor.r == color.r && _textureColor.g == color.g && _textureColor.b == color.b;
    if (_textureValid && sameColor && (!_texture || _texture->IsValid())) {
        return;
    }
    RenderTexture();
}

void Text::RenderTexture() {
    // Set before the work begins, so a failure further down leaves the text without a picture
    // until something changes, and is not repeated each frame.
    _textureValid = true;
    _textureColor = GetColor();
    _texture.reset();
    const int width = static_cast<int>(std::ceil(_layout.width));
    const int height = static_cast<int>(std::ceil(_layout.height));
    if (_layout.lines.empty() || width <= 0 || height <= 0) {
        return;
    }
    TTF_Font* font = FontCache::Get(FontPath(_face).string(), _layout.pixelSize);
    TTF_Font* emoji = FontCache::Emoji();
    if (!font) {
        return;
    }
    const std::string& text = DisplayedText();
    SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas) {
        Log::Error("[Text] Can't make a {}x{} surface: {}", width, height, SDL_GetError());
        return;
    }
    ++_renderCount;
    const auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // The text's own ink is opaque, since its alpha is applied when the picture is drawn. Colours
    // from tags and the link colour keep their own alpha, which is then multiplied by it.
    const SDL_Color ink{byte(_textureColor.r), byte(_textureColor.g), byte(_textureColor.b), 255};
    const SDL_Color white{255, 255, 255, 255};
    const auto toSdl = [&](Color c) { return SDL_Color{byte(c.r), byte(c.g), byte(c.b), byte(c.a)}; };
    const SDL_Color linkInk = toSdl(_linkColor);
    const int column = Column(_alignment);
    std::string piece;
    // Drawn once the glyphs are in: a glyph's picture is copied whole, blank pixels included.
    std::vector<std::pair<SDL_Rect, Uint32>> underlines;
    for (std::size_t lineIndex = 0; lineIndex < _layout.lines.size(); ++lineIndex) {
        const Line& line = _layout.lines[lineIndex];
        // Aligns the line within the picture, which is as wide as the widest line. Draw aligns the
        // picture within the rect by the same column, and the two together place the line.
        const float offset = column == 0 ? 0.0f : (column == 1 ? (width - line.width) * 0.5f : width - line.width);
        const int y = static_cast<int>(std::lround(line.top));
        const int baseline = static_cast<int>(std::lround(line.top + line.ascent));
        for (std::size_t r = 0; r < line.runCount; ++r) {
            const Run& run = _layout.runs[line.firstRun + r];
            const Style& style = StyleOf(run);
            const bool isLink = style.link >= 0;
            // A link's colour takes precedence over a colour tag around or inside it.
            const SDL_Color runInk = isLink ? linkInk : (style.hasColor ? toSdl(style.color) : ink);
            RunFont runFont = _richText ? FontFor(style, _layout.pixelSize) : RunFont{};
            // The same fallback as in LayOut, so a run whose face can't be opened is drawn in the
            // font it was measured with.
            if (!runFont.font) {
                runFont.font = font;
                runFont.pixelSize = _layout.pixelSize;
            }
            if ((isLink || style.underline) && !run.emoji) {
                // Just below the baseline, a twelfth of the run's size thick.
                const int underlineHeight = std::max(1, static_cast<int>(std::lround(runFont.pixelSize / 12.0f)));
                SDL_Rect bar{static_cast<int>(std::lround(offset + run.x)), baseline + std::max(1, runFont.pixelSize / 14),
                             static_cast<int>(std::lround(run.width)), underlineHeight};
                // The picture ends with the lowest line's box, so a bar reaching past it is
                // shortened, or left out when nothing remains.
                bar.h = std::min(bar.h, height - bar.y);
                if (bar.h > 0) {
                    underlines.push_back({bar, SDL_MapRGBA(canvas->format, runInk.r, runInk.g, runInk.b, runInk.a)});
                }
            }
            piece.assign(text, run.begin, run.end - run.begin);
            SDL_Surface* rendered =
                TTF_RenderUTF8_Blended(run.emoji ? emoji : runFont.font, piece.c_str(), run.emoji ? white : runInk);
            if (!rendered) {
                continue;  // a run of spaces renders as nothing
            }
            SDL_Rect target{static_cast<int>(std::lround(offset + run.x)), y + static_cast<int>(std::lround(run.top)),
                            rendered->w, rendered->h};
            SDL_Surface* source = rendered;
            SDL_Surface* scaled = nullptr;
            if (run.emoji) {
                // The colour font has one bitmap strike: scale its picture to the line.
                const float factor = run.height / static_cast<float>(std::max(1, rendered->h));
                const int scaledWidth = std::max(1, static_cast<int>(std::lround(rendered->w * factor)));
                const int scaledHeight = std::max(1, static_cast<int>(std::lround(run.height)));
                // The stretch needs both surfaces in the same 32-bit format, so other formats are
                // converted first.
                SDL_Surface* argb = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                                        ? rendered
                                        : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
                scaled = SDL_CreateRGBSurfaceWithFormat(0, scaledWidth, scaledHeight, 32, SDL_PIXELFORMAT_ARGB8888);
                // If a surface is missing or the stretch fails, source stays the unscaled picture
                // and the emoji is drawn at its own size.
                if (argb && scaled && SDL_SoftStretchLinear(argb, nullptr, scaled, nullptr) == 0) {
                    source = scaled;
                    target.w = scaledWidth;
                    target.h = scaledHeight;
                }
                // Freed only if the conversion made a new surface; otherwise argb is the rendered
                // one, which is freed further down.
                if (argb && argb != rendered) {
                    SDL_FreeSurface(argb);
                }
            }
            // Copy, not blend: blending onto the transparent canvas would darken the edges.
            SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(source, nullptr, canvas, &target);
            if (scaled) {
                SDL_FreeSurface(scaled);
            }
            SDL_FreeSurface(rendered);
        }
    }
    // Filling overwrites pixels instead of blending, so where a bar crosses a letter's descender
    // the bar's colour remains.
    for (const auto& [bar, pixel] : underlines) {
        SDL_FillRect(canvas, &bar, pixel);
    }
    _texture = Texture::FromSurface(canvas);
    SDL_FreeSurface(canvas);
}

void Text::Draw(RenderContext& context) {
    const Node* node = GetNode();
    if (!node || _text.empty()) {
        return;
    }
    EnsureRendered();
    if (!_texture) {
        return;
    }
    const Rect rect = node->LocalRect();
    // The scale the picture was made for, taken from the layout, converts its pixels back to the
    // node's units.
    const float scale = _layoutScale;
    const Vec2 size(_texture->Width() / scale, _texture->Height() / scale);
    const int column = Column(_alignment);
    const int row = Row(_alignment);
    // A picture larger than the rect gives a negative difference, so centred text spills over on
    // both sides evenly and right-aligned text on the left.
    const float x = column == 0 ? rect.x : (column == 1 ? rect.x + (rect.width - size.x) * 0.5f : rect.x + rect.width - size.x);
    const float y = row == 0 ? rect.y + rect.height - size.y
                             : (row == 1 ? rect.y + (rect.height - size.y) * 0.5f : rect.y);
    // Snap the block to whole pixels of the canvas so the glyphs stay sharp.
    const float snappedX = std::round(x * scale) / scale;
    const float snappedY = std::round(y * scale) / scale;
    const Rect source{0.0f, 0.0f, static_cast<float>(_texture->Width()), static_cast<float>(_texture->Height())};
    // White leaves the colours painted into the picture as they are; the text's alpha fades
    // everything together, emoji and links included.
    context.DrawTexture(*node, *_texture, source, {snappedX, snappedY, size.x, size.y},
                        Color{1.0f, 1.0f, 1.0f, GetColor().a});
}

// Counts the lines that are shown, without those cut off by truncation.
int Text::LineCount() {
    EnsureLayout();
    return static_cast<int>(_layout.lines.size());
}

float Text::AppliedFontSize() {
    EnsureLayout();
    return _appliedSize;
}

// Extent of the laid-out lines in the node's units, after best fit and truncation. The fallback to
// 1 guards the division when no layout has set a scale yet.
Vec2 Text::TextSize() {
    EnsureLayout();
    return Vec2(_layout.width, _layout.height) / (_layoutScale > 0.0f ? _layoutScale : 1.0f);
}

bool Text::IsClipped() {
    EnsureLayout();
    const Node* node = GetNode();
    if (!node || _text.empty()) {
        return false;
    }
    if (_layout.droppedLines) {
        return true;
    }
    // A line's box is taller than its letters: a single line a little taller than its rect loses
    // nothing, so the height counts only past a quarter of a line.
    const Vec2 rect = node->LocalRect().Size() * _layoutScale;
    return _layout.width > rect.x + FitSlack || _layout.height > rect.y + std::max(FitSlack, 0.25f * _layout.lineHeight);
}

// One box per run that belongs to a link, in the node's local space. A link that wraps or changes
// style inside therefore yields several boxes with the same id.
std::vector<Text::LinkBox> Text::LinkBoxes() {
    std::vector<LinkBox> boxes;
    const Node* node = GetNode();
    if (!node || !_richText || _linkIds.empty()) {
        return boxes;
    }
    EnsureLayout();
    const float scale = _layoutScale > 0.0f ? _layoutScale : 1.0f;
    // The block is placed as Draw places the rendered picture.
    const Rect rect = node->LocalRect();
    // Rounded up like the picture's size in RenderTexture, so that centred and right-aligned lines
    // get the same offsets here as there.
    const float blockWidth = std::ceil(_layout.width);
    const Vec2 size(blockWidth / scale, std::ceil(_layout.height) / scale);
    const int column = Column(_alignment);
    const int row = Row(_alignment);
    const float left = column == 0 ? rect.x : (column == 1 ? rect.x + (rect.width - size.x) * 0.5f : rect.x + rect.width - size.x);
    const float bottom = row == 0 ? rect.y + rect.height - size.y
                                  : (row == 1 ? rect.y + (rect.height - size.y) * 0.5f : rect.y);
    const float top = bottom + size.y;
    for (std::size_t lineIndex = 0; lineIndex < _layout.lines.size(); ++lineIndex) {
        const Line& line = _layout.lines[lineIndex];
        const float offset =
            column == 0 ? 0.0f : (column == 1 ? (blockWidth - line.width) * 0.5f : blockWidth - line.width);
        for (std::size_t r = 0; r < line.runCount; ++r) {
            const Run& run = _layout.runs[line.firstRun + r];
            const int link = StyleOf(run).link;
            if (link < 0 || run.width <= 0.0f) {
                continue;
            }
            const float x = left + (offset + run.x) / scale;
            // The layout counts y downwards from the top while the node counts it upwards. With
            // the top at 100, a scale of 2, a run starting 10 pixels down and 40 high, y is 100 -
            // 50 / 2 = 75 and the box reaches up to 95.
            const float y = top - (line.top + run.top + run.height) / scale;
            boxes.push_back({_linkIds[static_cast<std::size_t>(link)], Rect{x, y, run.width / scale, run.height / scale}});
        }
    }
    return boxes;
}

// Outside the rect the text is hit just where a link's enlarged tap area reaches, so the space
// around it stays free for what lies behind. With a link hit height of zero the rect alone
// decides.
bool Text::Raycast(Vec2 worldPoint) const {
    if (Graphic::Raycast(worldPoint)) {
        return true;
    }
    // A link's tap area may reach past the rect (a single line of small type).
    const Node* node = GetNode();
    if (!node || !_richText || _linkIds.empty() || _linkHitHeight <= 0.0f) {
        return false;
    }
    // Laying out is a cache fill, not a change of what the text shows.
    return const_cast<Text*>(this)->LinkAt(node->WorldToLocalPoint(worldPoint)).has_value();
}

// Finds the link under a point in the node's local space. Areas of links on neighbouring lines can
// overlap once they are raised to _linkHitHeight, so the box closest to the point is chosen and
// not the first that contains it.
std::optional<std::string> Text::LinkAt(Vec2 localPoint) {
    const std::vector<LinkBox> boxes = LinkBoxes();
    if (boxes.empty()) {
        return std::nullopt;
    }
    // A little room beside the letters, far less than the gap of a word between two links.
    const float slack = AppliedFontSize() * 0.15f;
    const LinkBox* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (const LinkBox& box : boxes) {
        const float height = std::max(box.rect.height, _linkHitHeight);
        const float centerY = box.rect.y + box.rect.height * 0.5f;
        // The height is spread evenly around the box's centre: a box 20 high centred at 50 with a
        // hit height of 44 takes points from 28 to 72.
        const bool inside = localPoint.x >= box.rect.x - slack && localPoint.x <= box.rect.x + box.rect.width + slack &&
                            std::abs(localPoint.y - centerY) <= height * 0.5f;
        if (!inside) {
            continue;
        }
        // Zero when the point is within the box's width, otherwise the distance to the nearer
        // side; dy works likewise. A point on the letters thus has distance 0 and beats a
        // neighbour's enlarged area. On a tie the earlier box stays.
        const float dx = std::max({box.rect.x - localPoint.x, 0.0f, localPoint.x - (box.rect.x + box.rect.width)});
        const float dy = std::max({box.rect.y - localPoint.y, 0.0f, localPoint.y - (box.rect.y + box.rect.height)});
        const float distance = dx * dx + dy * dy;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &box;
        }
    }
    return best ? std::optional<std::string>(best->id) : std::nullopt;
}

bool Text::HasEmoji() {
    EnsureLayout();
    return _hasEmoji;
}

// Brings the picture up to date first. The pointer is null when there is nothing to show or the
// picture could not be made.
const std::shared_ptr<Texture>& Text::RenderedTexture() {
    EnsureRendered();
    return _texture;
}

// Width of the text in the node's units when nothing but newlines breaks it. It uses the set font
// size and not the one best fit would choose. The result is cached until the text's version or the
// canvas scale changes.
float Text::PreferredWidth() const {
    const float scale = PixelScale();
    if (_preferredWidth.version == _version && _preferredWidth.scale == scale) {
        return _preferredWidth.width;
    }
    // A layout of its own, because overwriting _layout would replace the wrapped lines that Draw
    // relies on.
    Layout layout;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * scale)));
    const bool ok = LayOut(layout, pixelSize, Unbounded);
    _preferredWidth = {_version, scale, -1.0f, ok ? layout.width / scale : 0.0f, ok ? layout.height / scale : 0.0f};
    return _preferredWidth.width;
}

// Height of the text when wrapped to the node's present width, so the width has to be assigned
// before the height is asked for. That width is part of the cache key, and a new one leads to a
// new measurement.
float Text::PreferredHeight() const {
    const float scale = PixelScale();
    const Node* node = GetNode();
    const float rectWidth = node ? node->LocalRect().width : 0.0f;
    if (_preferredHeight.version == _version && _preferredHeight.scale == scale &&
        _preferredHeight.rectWidth == rectWidth) {
        return _preferredHeight.height;
    }
    Layout layout;
    const int pixelSize = std::max(1, static_cast<int>(std::lround(_fontSize * scale)));
    const float wrapWidth = _horizontalOverflow == HorizontalWrapMode::Wrap ? rectWidth * scale : Unbounded;
    const bool ok = LayOut(layout, pixelSize, wrapWidth);
    // Sizes are stored in the node's units; a font that can't be opened gives zero, which is
    // cached like other results.
    _preferredHeight = {_version, scale, rectWidth, ok ? layout.width / scale : 0.0f, ok ? layout.height / scale : 0.0f};
    return _preferredHeight.height;
}

}  // namespace orvia
