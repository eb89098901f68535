/*
 * Checks how text is wrapped, fitted, aligned, marked up and drawn. Layout results such as line
 * count, text size and displayed text are read straight after a setter, while pixels and the
 * render count are read after a frame has been stepped. The tests share one label in the middle of
 * the screen with a font size of 32, and most expected numbers are ranges or ratios to a plain
 * text measured first, because exact glyph sizes depend on the font. Rich text tests switch markup
 * on themselves.
 */
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "engine/render/Texture.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace orvia {
namespace {

using test::TestApplication;

// A 400 x 400 screen, a canvas of one pixel per unit and a 300 x 200 text rect in its middle.
class TextTest : public ::testing::Test {
protected:
    TextTest() : app(400, 400) {
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>()->SetBackgroundColor(Color::Black());
        Node* canvasNode = app.SceneRoot()->CreateChild("Canvas");
        canvas = canvasNode->AddComponent<Canvas>();
        node = canvasNode->CreateChild("Label");
        // Centred on the screen this covers columns 50 to 349 and rows 100 to 299, the ranges that
        // the pixel scans below go through.
        node->SetSizeDelta({300.0f, 200.0f});
        text = node->AddComponent<Text>();
        // The yardstick for the sizes below: a line is a little higher than this, and a span of
        // size 64 is twice as large.
        text->SetFontSize(32.0f);
        app.StepFrames(1);
    }

    TestApplication app;
    Canvas* canvas = nullptr;
    Node* node = nullptr;
    Text* text = nullptr;
};

struct WrapCase {
    const char* text;
    float width;
    HorizontalWrapMode mode;
    int lines;
};

// Gives a wrap case a fresh label, so no setting carries over from the case before.
class TextWrapTest : public TextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapTest, LinesBreakBetweenWordsWithinTheWidth) {
    const WrapCase& c = GetParam();
    node->SetSizeDelta({c.width, 200.0f});
    text->SetHorizontalOverflow(c.mode);
    text->SetText(c.text);
    EXPECT_EQ(text->LineCount(), c.lines) << c.text << " in " << c.width;
    // In overflow mode a line may run past the width, so the limit holds for wrapped text alone.
    // The half unit allows for rounding.
    if (c.mode == HorizontalWrapMode::Wrap) {
        EXPECT_LE(text->TextSize().x, c.width + 0.5f);
    }
}

// Blank lines count: "one\ntwo\n\nfour" has four. A break at the end opens another line, so that
// text has two, while an empty string has none at all. The same sentence in 150 units takes three
// lines when wrapped and one when left to overflow.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextWrapTest,
    ::testing::Values(WrapCase{"Find the hidden items", 1000.0f, HorizontalWrapMode::Wrap, 1},
                      WrapCase{"Find the hidden items", 150.0f, HorizontalWrapMode::Wrap, 3},
                      WrapCase{"Find the hidden items", 150.0f, HorizontalWrapMode::Overflow, 1},
                      WrapCase{"one\ntwo\n\nfour", 1000.0f, HorizontalWrapMode::Wrap, 4},
                      WrapCase{"ends with a break\n", 1000.0f, HorizontalWrapMode::Wrap, 2},
                      // A word wider than the rect is split rather than sticking out.
                      WrapCase{"Antidisestablishmentarianism", 120.0f, HorizontalWrapMode::Wrap, 4},
                      WrapCase{"", 300.0f, HorizontalWrapMode::Wrap, 0}));

TEST_F(TextTest, PreferredSizeIsTheUnwrappedWidthAndTheWrappedHeight) {
    text->SetText("Level complete");
    // The rect is 300 wide and the text narrower, as checked below, so this is the height of a
    // single line.
    const float oneLine = text->PreferredHeight();
    const float width = text->PreferredWidth();
    EXPECT_GT(width, 150.0f);
    EXPECT_LT(width, 300.0f);
    // Above the font size because of the line's spacing, below twice the size because there is one
    // line.
    EXPECT_GT(oneLine, 32.0f);
    EXPECT_LT(oneLine, 64.0f);

    // Narrower than the text: two lines high, the same unwrapped width.
    node->SetSizeDelta({width * 0.7f, 200.0f});
    // The preferred width ignores the rect, so narrowing the node must not change it. The
    // preferred height does follow the rect, and the two words now stand on two lines.
    EXPECT_NEAR(text->PreferredWidth(), width, 1e-3f);
    EXPECT_GT(text->PreferredHeight(), oneLine * 1.8f);

    text->SetText("Level complete, well done");
    EXPECT_GT(text->PreferredWidth(), width);
}

TEST_F(TextTest, BestFitShrinksTheFontUntilTheTextFits) {
    text->SetText("A rather long sentence that will never fit this small box at full size");
    node->SetSizeDelta({200.0f, 60.0f});
    text->SetFontSize(40.0f);
    text->SetBestFitMinSize(8.0f);
    // Without best fit the font keeps the size it was given, although this text does not fit.
    EXPECT_EQ(text->AppliedFontSize(), 40.0f);

    text->SetBestFit(true);
    const float applied = text->AppliedFontSize();
    EXPECT_LT(applied, 40.0f);
    EXPECT_GE(applied, 8.0f);
    // Both directions have to fit at the size chosen; half a unit is left for rounding.
    EXPECT_LE(text->TextSize().x, 200.5f);
    EXPECT_LE(text->TextSize().y, 60.5f);

    // A short text keeps its full size.
    text->SetText("Hint");
    EXPECT_EQ(text->AppliedFontSize(), 40.0f);

    // And a minimum is a minimum, fitting or not.
    text->SetText(std::string(400, 'W'));
    // Four hundred wide letters cannot fit 200 x 60 at this size. The font stops at the minimum
    // and the text is allowed to stick out.
    text->SetBestFitMinSize(20.0f);
    EXPECT_EQ(text->AppliedFontSize(), 20.0f);
}

TEST_F(TextTest, TruncateDropsTheLinesBelowTheRect) {
    text->SetText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    node->SetSizeDelta({300.0f, 100.0f});
    // By default lines below the rect are kept, so the count is the full eight before truncation
    // is switched on.
    EXPECT_EQ(text->LineCount(), 8);
    text->SetVerticalOverflow(VerticalWrapMode::Truncate);
    EXPECT_GE(text->LineCount(), 1);
    // At a font size of 32 four lines need more than 128 units, so fewer than four fit into 100.
    EXPECT_LT(text->LineCount(), 4);
    EXPECT_LE(text->TextSize().y, 100.5f);
}

TEST_F(TextTest, KnowsWhenItHadToBeCutToItsRect) {
    struct Case {
        const char* name;
        std::string text;
        Vec2 rect;
        VerticalWrapMode vertical;
        HorizontalWrapMode horizontal;
        bool bestFit;
        bool clipped;
    };
    // Being clipped means not fitting, whether or not lines are dropped: four lines in 100 units
    // count under Overflow as well as under Truncate. A single line of size 32 in a rect 40 high
    // is let off, so a slight excess is tolerated.
    const std::vector<Case> cases = {
        {"fits", "Hint", {300.0f, 100.0f}, VerticalWrapMode::Overflow, HorizontalWrapMode::Wrap, false, false},
        {"lines left out", "one\ntwo\nthree\nfour", {300.0f, 100.0f}, VerticalWrapMode::Truncate,
         HorizontalWrapMode::Wrap, false, true},
        {"lines below the rect", "one\ntwo\nthree\nfour", {300.0f, 100.0f}, VerticalWrapMode::Overflow,
         HorizontalWrapMode::Wrap, false, true},
        {"a line past the side", "a rather long line of text", {120.0f, 100.0f}, VerticalWrapMode::Overflow,
         HorizontalWrapMode::Overflow, false, true},
        {"best fit shrinks it in", "a rather long line of text", {200.0f, 60.0f}, VerticalWrapMode::Overflow,
         HorizontalWrapMode::Wrap, true, false},
        {"a line a little taller than its rect", "Hint", {300.0f, 40.0f}, VerticalWrapMode::Overflow,
         HorizontalWrapMode::Wrap, false, false},
        {"empty", "", {10.0f, 10.0f}, VerticalWrapMode::Overflow, HorizontalWrapMode::Wrap, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is shared by the cases, so each one sets all that the others change; otherwise
        // the result would depend on their order.
        text->SetText(c.text);
        node->SetSizeDelta(c.rect);
        text->SetVerticalOverflow(c.vertical);
        text->SetHorizontalOverflow(c.horizontal);
        text->SetBestFit(c.bestFit);
        text->SetBestFitMinSize(8.0f);
        EXPECT_EQ(text->IsClipped(), c.clipped);
    }
}

TEST_F(TextTest, RasterisesAtTheSizeItHasOnScreen) {
    text->SetText("Hidden");
    // At a scale factor of 1 a canvas unit is one pixel, so this pixel height can be compared with
    // the text size in units further down.
    const int heightAtOne = text->RenderedTexture()->Height();
    canvas->SetScaleFactor(2.0f);
    app.StepFrames(1);
    // Twice the pixels for twice the screen size, and the same size in canvas units.
    EXPECT_NEAR(text->RenderedTexture()->Height(), heightAtOne * 2, 3);
    // The layout stays in canvas units, so the size must not double with the texture. The
    // allowance covers rounding at the two font sizes.
    EXPECT_NEAR(text->TextSize().y, heightAtOne, 2.0f);
}

TEST_F(TextTest, PictureIsCachedUntilSomethingItShowsChanges) {
    text->SetText("Cached");
    app.StepFrames(3);
    const int rendered = text->RenderCount();
    // Three frames and one rendering. The frame stepped in the fixture had no text to show and did
    // not count.
    EXPECT_EQ(rendered, 1);

    // Fades and moves reuse the picture.
    text->SetAlpha(0.5f);
    node->SetAnchoredPosition({10.0f, 5.0f});
    // A scale on the node stretches the finished picture, unlike the canvas scale factor, which
    // makes the text render again.
    node->SetLocalScale(1.2f);
    app.StepFrames(2);
    EXPECT_EQ(text->RenderCount(), rendered);

    // The opacity is the 0.5 already set, so it is the change to red that costs a new picture.
    text->SetColor(Color::Rgb(255, 0, 0, 0.5f));
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 1);
    text->SetText("Changed");
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 2);
    // One more rendering for one more change: the differences are exact, so a change rendered
    // twice would fail too.
    node->SetSizeDelta({100.0f, 200.0f});  // narrower: wraps differently
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 3);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRect) {
    text->SetText("Hi");
    text->SetColor(Color::White());
    // Finds the first and last screen column with ink in the rows of the rect. A column is left at
    // its first bright pixel, and -1 for both means that nothing was drawn.
    auto inkColumns = [&] {
        // The alignment was set just before the call, so a frame has to be drawn before the pixels
        // are read.
        app.StepFrames(1);
        int first = -1;
        int last = -1;
        for (int x = 0; x < 400; ++x) {
            for (int y = 100; y < 300; ++y) {
                if (app.PixelAt(x, y).r > 128) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
            }
        }
        return std::make_pair(first, last);
    };
    text->SetAlignment(TextAnchor::UpperLeft);
    const auto left = inkColumns();
    text->SetAlignment(TextAnchor::MiddleRight);
    const auto right = inkColumns();
    text->SetAlignment(TextAnchor::LowerCenter);
    const auto center = inkColumns();
    // The rect spans screen columns 50..349.
    EXPECT_GE(left.first, 50);
    // Ten columns of allowance for the blank space that a glyph may have at its side.
    EXPECT_LT(left.first, 60);
    EXPECT_LE(right.second, 350);
    EXPECT_GT(right.second, 340);
    // The middle of the ink is compared with the middle of the rect, (50 + 349) / 2, or about 200.
    EXPECT_NEAR((center.first + center.second) / 2.0, 200.0, 3.0);
}

TEST_F(TextTest, EmojiAreDrawnInColourAtTheLineHeight) {
    text->SetColor(Color::White());
    // Written as UTF-8 bytes, so the string does not depend on the encoding of the source file.
    text->SetText("Find \xF0\x9F\x8D\x8E");  // "Find" and a red apple
    ASSERT_TRUE(text->HasEmoji());
    app.StepFrames(1);
    int coloured = 0;
    for (int y = 100; y < 300; ++y) {
        for (int x = 50; x < 350; ++x) {
            const SDL_Color c = app.PixelAt(x, y);
            // White text is grey at most; the apple is red.
            if (c.r > 150 && c.g < 90 && c.b < 90) {
                ++coloured;
            }
        }
    }
    // Asks for an area of red rather than a stray pixel.
    EXPECT_GT(coloured, 100);
    // Scaled to the line, not drawn at the font's 128-pixel strike.
    EXPECT_LT(text->TextSize().y, 60.0f);

    text->SetText("Plain words");
    // Follows the new text at once, with no frame in between.
    EXPECT_FALSE(text->HasEmoji());
}

TEST_F(TextTest, RichTextShowsItsTextWithoutTheMarkupItKnows) {
    struct Case {
        const char* rich;
        const char* shown;
    };
    text->SetRichText(true);
    // An opening tag with a bad value stays as written, but its closing tag still vanishes because
    // the tag name is known: "<color=red>y</color>" shows as "<color=red>y". With an unknown name
    // such as s both tags stay. A tag without its closing bracket and a lone "<" are ordinary
    // text.
    for (const Case& c : {
             Case{"Read our <link=\"terms\">Terms</link> and <link=privacy>Policy</link>.", "Read our Terms and Policy."},
             Case{"<b>bold</b> <u>under</u> <color=#ff0000>red</color> <color=\"#0f0\">green</color>",
                  "bold under red green"},
             Case{"<b><color=#11223344>nested</color></b>", "nested"},
             Case{"a <i>b</i> c", "a b c"},
             Case{"<size=60>big</size> <size=150%>more</size> <size=0.5em>less</size>", "big more less"},
             // Tags it does not know, or malformed ones, stay as written.
             Case{"a <s>b</s> c", "a <s>b</s> c"},
             Case{"<size=0>none</size> <size=big>nor</size> <size=-3>this</size>",
                  "<size=0>none <size=big>nor <size=-3>this"},
             Case{"x <color=red>y</color>", "x <color=red>y"},
             Case{"cut off <link=\"terms\"", "cut off <link=\"terms\""},
             Case{"1 < 2 > 0", "1 < 2 > 0"},
             Case{"", ""},
         }) {
        text->SetText(c.rich);
        EXPECT_EQ(text->DisplayedText(), c.shown) << c.rich;
    }
    text->SetRichText(false);
    EXPECT_EQ(text->DisplayedText(), "");
    // The same kind of markup that vanished above is now kept, so the switch decides and not the
    // text.
    text->SetText("<b>kept</b>");
    EXPECT_EQ(text->DisplayedText(), "<b>kept</b>") << "a plain text shows its markup";
}

TEST_F(TextTest, ALinkIsFoundUnderItsLettersAndNotBetweenLinks) {
    // Wide enough to keep both links on one line, which the checks on their order and height
    // depend on.
    node->SetSizeDelta({380.0f, 200.0f});
    text->SetRichText(true);
    // The touch area is 60 high around the letters, so it reaches 30 units from their centre: 28
    // above still hits and 45 does not.
    text->SetLinkHitHeight(60.0f);
    text->SetText("<link=\"terms\">Terms of Use</link> and <link=\"privacy\">Privacy</link>");
    app.StepFrames(1);
    const auto boxes = text->LinkBoxes();
    // The boxes are indexed right after this, so a wrong count has to end the test here.
    ASSERT_EQ(boxes.size(), 2u);
    const Rect terms = boxes[0].rect;
    const Rect privacy = boxes[1].rect;
    EXPECT_EQ(boxes[0].id, "terms");
    EXPECT_EQ(boxes[1].id, "privacy");
    EXPECT_LT(terms.x + terms.width, privacy.x);
    EXPECT_NEAR(terms.y, privacy.y, 0.5f) << "one line";

    // LinkAt takes points in the same coordinates as the boxes, so a box's centre can be passed on
    // as it is.
    EXPECT_EQ(text->LinkAt(terms.Center()), "terms");
    EXPECT_EQ(text->LinkAt(privacy.Center()), "privacy");
    // The word between them belongs to neither.
    const Vec2 between((terms.x + terms.width + privacy.x) * 0.5f, terms.Center().y);
    EXPECT_EQ(text->LinkAt(between), std::nullopt);
    // A finger a little above the small letters still hits; far above it does not.
    EXPECT_EQ(text->LinkAt(terms.Center() + Vec2(0.0f, 28.0f)), "terms");
    EXPECT_EQ(text->LinkAt(terms.Center() + Vec2(0.0f, 45.0f)), std::nullopt);
    EXPECT_EQ(text->LinkAt({-1000.0f, 0.0f}), std::nullopt);
}

TEST_F(TextTest, ItalicAndSizedSpansAreLaidOutWithTheRest) {
    text->SetRichText(true);
    node->SetSizeDelta({300.0f, 400.0f});
    text->SetText("Hidden objects");
    app.StepFrames(1);
    // The measure for the rest of this test, taken on one line of regular letters at size 32.
    const Vec2 plain = text->TextSize();
    ASSERT_GT(plain.x, 0.0f);

    text->SetText("<i>Hidden objects</i>");
    EXPECT_NE(text->TextSize().x, plain.x) << "the italic face has widths of its own";
    EXPECT_NEAR(text->TextSize().y, plain.y, 1.0f);

    // Twice the size: twice as wide and tall, in the node's units or as a share.
    node->SetSizeDelta({800.0f, 400.0f});
    // Three ways to say the same: 64 is twice the font size of 32, as are 200% and 2em. The rect
    // was widened first so that the doubled text still fits on one line.
    for (const char* doubled : {"<size=64>Hidden objects</size>", "<size=200%>Hidden objects</size>",
                                "<size=2em>Hidden objects</size>"}) {
        text->SetText(doubled);
        // Within a tenth of the plain width, since glyph widths need not scale exactly with the
        // font size.
        EXPECT_NEAR(text->TextSize().x, 2.0f * plain.x, 0.1f * plain.x) << doubled;
        EXPECT_NEAR(text->TextSize().y, 2.0f * plain.y, 0.1f * plain.y) << doubled;
        EXPECT_EQ(text->LineCount(), 1) << doubled;
    }
    // A large word on a line of small ones makes that line taller, and the lines below move down.
    text->SetText("small <size=200%>Big</size>\nnext");
    EXPECT_EQ(text->LineCount(), 2);
    // A line of double height and a plain one make about three plain lines. Two plain lines would
    // stay below 2.5.
    EXPECT_GT(text->TextSize().y, 2.5f * plain.y);
    // Line breaking measures the large letters: what fits small wraps large.
    node->SetSizeDelta({plain.x * 1.2f, 400.0f});
    text->SetText("Hidden objects");
    EXPECT_EQ(text->LineCount(), 1);
    text->SetText("<size=200%>Hidden objects</size>");
    // The rect is 1.2 times the plain width and the text now about twice that width, so it breaks
    // between the words.
    EXPECT_EQ(text->LineCount(), 2);

    // Best fit shrinks sized spans with the rest.
    node->SetSizeDelta({plain.x * 1.2f, 400.0f});
    text->SetBestFit(true);
    text->SetBestFitMinSize(4.0f);
    // With wrapping off the text cannot escape to a second line and has to shrink: from about 2.0
    // to 1.2 plain widths, which takes the base size to roughly 19.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetText("<size=200%>Hidden objects</size>");
    EXPECT_LE(text->TextSize().x, plain.x * 1.2f + 0.5f);
    EXPECT_LT(text->AppliedFontSize(), 32.0f);
}

TEST_F(TextTest, LinksBesideItalicAndSizedSpansAreFoundUnderTheirOwnLetters) {
    // Room for all spans on one line, which the comparisons of box positions need.
    node->SetSizeDelta({900.0f, 200.0f});
    text->SetRichText(true);
    text->SetText("<size=200%>Big</size> <link=a>here</link> <i>slanted words</i> <link=b><size=150%>there</size></link>");
    app.StepFrames(1);
    ASSERT_EQ(text->LineCount(), 1);
    const auto boxes = text->LinkBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    const Rect a = boxes[0].rect;
    const Rect b = boxes[1].rect;
    EXPECT_EQ(text->LinkAt(a.Center()), "a");
    EXPECT_EQ(text->LinkAt(b.Center()), "b");
    EXPECT_EQ(text->LinkAt({(a.x + a.width + b.x) * 0.5f, a.Center().y}), std::nullopt) << "the italic words between";
    // Twenty units to the left of the first link: the touch area may grow in height, but it must
    // not reach over its neighbours.
    EXPECT_EQ(text->LinkAt({a.x - 20.0f, a.Center().y}), std::nullopt) << "the big word before";
    EXPECT_NEAR(b.height, 1.5f * a.height, 0.1f * a.height) << "a link is as tall as its letters";
    // The line is as high as its 200% word, so an unscaled link takes up about half of it.
    EXPECT_LT(a.height, text->TextSize().y * 0.75f) << "the line is as tall as its big word";
    // Both stand on the line's baseline: their letters end at the same height above the bottom of
    // the line, the larger one's descent reaching lower.
    EXPECT_LT(b.y, a.y);
    // With y pointing up, this compares the top edges: the 150% letters also reach higher than the
    // plain ones.
    EXPECT_GT(b.y + b.height, a.y + a.height);
}

TEST_F(TextTest, ALinkBrokenOverTwoLinesIsFoundOnBoth) {
    // Too narrow for the whole text at size 32, so the break falls inside the link.
    node->SetSizeDelta({150.0f, 200.0f});
    text->SetRichText(true);
    text->SetText("Go <link=\"far\">somewhere far away</link>");
    app.StepFrames(1);
    const auto boxes = text->LinkBoxes();
    // One box for each piece of the link. Two are needed for the comparison at the end; a further
    // break would be fine.
    ASSERT_GE(boxes.size(), 2u);
    for (const auto& box : boxes) {
        // The pieces carry the same id, so a tap on either line leads to the same link.
        EXPECT_EQ(box.id, "far");
        EXPECT_EQ(text->LinkAt(box.rect.Center()), "far");
    }
    EXPECT_GT(boxes[0].rect.y, boxes[1].rect.y) << "the second piece is on the line below";
}

TEST_F(TextTest, LinksAreDrawnInTheLinkColourAndUnderlined) {
    text->SetColor(Color::White());
    text->SetRichText(true);
    // Differs from the white of the text, so blue pixels can come from the link colour alone.
    text->SetLinkColor(Color::Rgb(0, 0, 255));
    text->SetText("<link=\"a\">mmmmmm</link>");
    app.StepFrames(1);
    const Rect box = text->LinkBoxes().at(0).rect;
    // Screen rows run down from the top; the canvas is centred at (200, 200).
    const int left = static_cast<int>(200.0f + box.x) + 2;
    // Two columns are left out at each end, so softened ends of the underline do not spoil the
    // count of a full row.
    const int right = static_cast<int>(200.0f + box.x + box.width) - 2;
    int blue = 0;
    int underlineRows = 0;
    // Ten rows more than the rect on either side, in case letters or underline reach past it.
    for (int y = 90; y < 310; ++y) {
        int rowBlue = 0;
        for (int x = left; x < right; ++x) {
            const SDL_Color c = app.PixelAt(x, y);
            if (c.b > 150 && c.r < 80 && c.g < 80) {
                ++rowBlue;
            }
        }
        blue += rowBlue;
        // The letters leave gaps between their stems, so a row that is blue across the whole width
        // is taken for the underline.
        if (rowBlue == right - left) {
            ++underlineRows;  // a row blue from end to end: the underline
        }
    }
    EXPECT_GT(blue, 100);
    EXPECT_GE(underlineRows, 1);
}

TEST_F(TextTest, BoldSpansAreSetInTheBoldFace) {
    // Keeps both texts on one line, so the widths compared are those of the letters and not of a
    // wrapped block.
    text->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    text->SetRichText(true);
    text->SetText("Wide words here");
    const float regular = text->TextSize().x;
    text->SetText("<b>Wide words here</b>");
    // The same words set wider show that the bold face was measured, not just drawn.
    EXPECT_GT(text->TextSize().x, regular);
    EXPECT_EQ(text->LineCount(), 1);
}

}  // namespace
}  // namespace orvia
