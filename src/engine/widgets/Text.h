#pragma once

#include "engine/render/Graphic.h"
#include "engine/layout/ILayoutElement.h"
#include "engine/io/Resources.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct _TTF_Font TTF_Font;

namespace orvia {

class Texture;

// Where a text block sits in its rect.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

enum class HorizontalWrapMode {
    Wrap,      // lines break between words to fit the rect's width
    Overflow,  // lines only break at '\n' and may stick out
};

enum class VerticalWrapMode {
    Truncate,  // lines that do not fit the rect's height are left out
    Overflow,  // every line shows, even below the rect
};

// A UTF-8 text drawn with SDL_ttf (FreeType and HarfBuzz shaping) in a face of the game's font
// (Resources::FindFont). Sizes are in the node's units (canvas units in a canvas), but the
// text is rasterised at the size it has on screen, so it stays crisp on every screen. Lines wrap
// between words within the rect's width, align to one of nine anchors, and can shrink to fit
// (best fit, down to a minimum size). Emoji are drawn from the colour emoji font; that font only
// has one fixed bitmap strike, so its glyphs are rendered at their native size and scaled to the
// line height. The colour's alpha is applied when drawing; the picture is rendered again only
// when the text, its size, face, colour, spacing or the rect's width change. As a layout element
// it asks for its unwrapped width and its wrapped height.
//
// A rich text (SetRichText) reads markup in its text and lays the marked spans out with the rest:
// <b>bold</b>, <i>italic</i>, <u>underlined</u>, <color=#RRGGBB>coloured</color> (also #RGB and
// #RRGGBBAA, the value may be quoted), <size=60>sized</size> (in the node's units like FontSize,
// or "150%" and "1.5em" of FontSize; best fit scales them with the rest) and <link="id">links</link>
// (also <link=id>). Italic spans use the face's italic file where one is installed and slanted
// upright letters otherwise. Spans of another size share the line's baseline, and a line is as
// tall as its largest letters. Links are drawn in the link
// colour and underlined; LinkAt tells which link lies under a point, from the laid-out runs, with
// a tap area at least LinkHitHeight tall so a finger finds a link on one line of small type. A tag
// the text element does not know, or a malformed one, stays in the text as written. Main thread
// only.
class Text : public Graphic, public ILayoutElement {
public:
    Text() = default;
    explicit Text(std::string text) : _text(std::move(text)) {}
    ~Text() override;

    const std::string& GetText() const { return _text; }
    void SetText(std::string text);
    FontFace GetFontFace() const { return _face; }
    void SetFontFace(FontFace face);
    // The em size in the node's units.
    float FontSize() const { return _fontSize; }
    void SetFontSize(float size);
    TextAnchor Alignment() const { return _alignment; }
    void SetAlignment(TextAnchor alignment);
    HorizontalWrapMode HorizontalOverflow() const { return _horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return _verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    // Best fit shrinks the font, from FontSize down to BestFitMinSize, until the text fits the rect.
    bool IsBestFit() const { return _bestFit; }
    void SetBestFit(bool bestFit);
    float BestFitMinSize() const { return _bestFitMinSize; }
    void SetBestFitMinSize(float size);
    // A multiple of the font's own line distance.
    float LineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float spacing);

    // --- Rich text --------------------------------------------------------------------------
    bool IsRichText() const { return _richText; }
    void SetRichText(bool richText);
    // What is drawn: the text without its markup (the text itself when it is not rich).
    const std::string& DisplayedText() const { return _richText ? _plain : _text; }
    Color LinkColor() const { return _linkColor; }
    void SetLinkColor(Color color);
    // The least height of a link's tap area, in the node's units (centred on its line).
    float LinkHitHeight() const { return _linkHitHeight; }
    void SetLinkHitHeight(float height);
    // The id of the link under `localPoint` (the node's local coordinates); nothing between or
    // beside links. Where tap areas overlap, the link whose letters are nearest wins.
    std::optional<std::string> LinkAt(Vec2 localPoint);
    // One laid-out piece of a link: its id and where its letters are, in local coordinates (a
    // link broken over two lines has two).
    struct LinkBox {
        std::string id;
        Rect rect;
    };
    std::vector<LinkBox> LinkBoxes();

    // --- What the last layout produced (laid out on demand) -------------------------------
    int LineCount();
    // The font size used after best fit, in the node's units.
    float AppliedFontSize();
    // The size of the text block, in the node's units.
    Vec2 TextSize();
    // Whether the text had to be cut to its rect: lines were left out (Truncate), or the block
    // runs past the rect's sides (the overflow modes, or best fit stopped at its smallest size).
    bool IsClipped();
    // Whether the text contains emoji drawn from the colour font.
    bool HasEmoji();
    // The rendered picture (nullptr for an empty text).
    const std::shared_ptr<Texture>& RenderedTexture();
    // How many times the picture was rendered, for tests of the cache.
    int RenderCount() const { return _renderCount; }

    void Draw(RenderContext& context) override;
    // The rect, and the tap areas of its links where they reach past it.
    bool Raycast(Vec2 worldPoint) const override;

    float PreferredWidth() const override;
    float PreferredHeight() const override;

private:
    // How a span of a rich text looks; style 0 is the text's own look.
    struct Style {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        float size = 0.0f;       // in the node's units; 0 for the text's own (times sizeScale)
        float sizeScale = 1.0f;  // of the text's own size, when no size is given
        bool hasColor = false;
        Color color{};
        int link = -1;  // index in _linkIds
    };
    struct Run {
        std::size_t begin = 0;  // byte range in the displayed text
        std::size_t end = 0;
        bool emoji = false;
        std::uint16_t style = 0;
        float x = 0.0f;  // pixels from the line's start
        float width = 0.0f;
        float top = 0.0f;     // pixels from the line's top to the top of the run's letters
        float height = 0.0f;  // of the run's font, pixels
    };
    struct Line {
        std::size_t firstRun = 0;
        std::size_t runCount = 0;
        float width = 0.0f;   // pixels
        float top = 0.0f;     // pixels from the block's top
        float ascent = 0.0f;  // from the line's top to its baseline
        float height = 0.0f;
    };
    // The font a style is drawn in at a layout's size, and its metrics in pixels.
    struct RunFont {
        TTF_Font* font = nullptr;
        int pixelSize = 0;
        float ascent = 0.0f;
        float height = 0.0f;
        float lineSkip = 0.0f;
    };
    struct Layout {
        int pixelSize = 0;
        float lineHeight = 0.0f;   // of the text's own font, pixels
        float width = 0.0f;        // widest line, pixels
        float height = 0.0f;       // block, pixels
        bool brokeWords = false;  // a word wider than the wrap width was split
        bool droppedLines = false;  // Truncate left lines out
        std::vector<Run> runs;
        std::vector<Line> lines;
    };

    // Screen pixels per node unit the text is rasterised for.
    float PixelScale() const;
    void MarkChanged();
    // Lays out (and, when drawing, renders) if anything it depends on changed.
    void EnsureLayout();
    void EnsureRendered();
    // Breaks the text into lines no wider than wrapWidth pixels (unbounded for Overflow).
    // False when the font can't be opened.
    bool LayOut(Layout& layout, int pixelSize, float wrapWidth) const;
    // The font of `style` when the text's own size is `pixelSize` pixels; no font when it can't open.
    RunFont FontFor(const Style& style, int pixelSize) const;
    void RenderTexture();
    // Splits _text into _plain and the styles of its bytes.
    void ParseMarkup();
    std::uint16_t StyleAt(std::size_t byte) const { return byte < _styleOf.size() ? _styleOf[byte] : 0; }
    const Style& StyleOf(const Run& run) const { return _styles[run.style]; }

    std::string _text;
    FontFace _face = FontFace::Regular;
    float _fontSize = 40.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode _horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode _verticalOverflow = VerticalWrapMode::Overflow;
    bool _bestFit = false;
    float _bestFitMinSize = 10.0f;
    float _lineSpacing = 1.0f;
    bool _richText = false;
    Color _linkColor = Color::Rgb(42, 104, 196);
    float _linkHitHeight = 0.0f;
    std::string _plain;
    std::vector<std::uint16_t> _styleOf;  // style of each byte of _plain
    std::vector<Style> _styles{Style{}};
    std::vector<std::string> _linkIds;

    // What the current layout was made for.
    bool _layoutValid = false;
    float _layoutScale = 0.0f;
    Vec2 _layoutRectSize{-1.0f};
    Layout _layout;
    float _appliedSize = 0.0f;
    bool _hasEmoji = false;

    // Preferred sizes are asked for by layout groups, often several times per pass.
    struct PreferredCache {
        std::uint64_t version = 0;
        float scale = 0.0f;
        float rectWidth = -1.0f;
        float width = -1.0f;
        float height = -1.0f;
    };
    mutable PreferredCache _preferredWidth;
    mutable PreferredCache _preferredHeight;
    std::uint64_t _version = 1;

    bool _textureValid = false;
    Color _textureColor{};
    std::shared_ptr<Texture> _texture;
    int _renderCount = 0;
};

}  // namespace orvia
