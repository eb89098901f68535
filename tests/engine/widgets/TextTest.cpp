#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "engine/render/Texture.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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
        node->SetSizeDelta({300.0f, 200.0f});
        text = node->AddComponent<Text>();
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

class TextWrapTest : public TextTest, public ::testing::WithParamInterface<WrapCase> {};

TEST_P(TextWrapTest, LinesBreakBetweenWordsWithinTheWidth) {
    const WrapCase& c = GetParam();
    node->SetSizeDelta({c.width, 200.0f});
    text->SetHorizontalOverflow(c.mode);
    text->SetText(c.text);
    EXPECT_EQ(text->LineCount(), c.lines) << c.text << " in " << c.width;
    if (c.mode == HorizontalWrapMode::Wrap) {
        EXPECT_LE(text->TextSize().x, c.width + 0.5f);
    }
}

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
    const float oneLine = text->PreferredHeight();
    const float width = text->PreferredWidth();
    EXPECT_GT(width, 150.0f);
    EXPECT_LT(width, 300.0f);
    EXPECT_GT(oneLine, 32.0f);
    EXPECT_LT(oneLine, 64.0f);

    // Narrower than the text: two lines high, the same unwrapped width.
    node->SetSizeDelta({width * 0.7f, 200.0f});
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
    EXPECT_EQ(text->AppliedFontSize(), 40.0f);

    text->SetBestFit(true);
    const float applied = text->AppliedFontSize();
    EXPECT_LT(applied, 40.0f);
    EXPECT_GE(applied, 8.0f);
    EXPECT_LE(text->TextSize().x, 200.5f);
    EXPECT_LE(text->TextSize().y, 60.5f);

    // A short text keeps its full size.
    text->SetText("Hint");
    EXPECT_EQ(text->AppliedFontSize(), 40.0f);

    // And a minimum is a minimum, fitting or not.
    text->SetText(std::string(400, 'W'));
    text->SetBestFitMinSize(20.0f);
    EXPECT_EQ(text->AppliedFontSize(), 20.0f);
}

TEST_F(TextTest, TruncateDropsTheLinesBelowTheRect) {
    text->SetText("one\ntwo\nthree\nfour\nfive\nsix\nseven\neight");
    node->SetSizeDelta({300.0f, 100.0f});
    EXPECT_EQ(text->LineCount(), 8);
    text->SetVerticalOverflow(VerticalWrapMode::Truncate);
    EXPECT_GE(text->LineCount(), 1);
    EXPECT_LT(text->LineCount(), 4);
    EXPECT_LE(text->TextSize().y, 100.5f);
}

TEST_F(TextTest, RasterisesAtTheSizeItHasOnScreen) {
    text->SetText("Hidden");
    const int heightAtOne = text->RenderedTexture()->Height();
    canvas->SetScaleFactor(2.0f);
    app.StepFrames(1);
    // Twice the pixels for twice the screen size, and the same size in canvas units.
    EXPECT_NEAR(text->RenderedTexture()->Height(), heightAtOne * 2, 3);
    EXPECT_NEAR(text->TextSize().y, heightAtOne, 2.0f);
}

TEST_F(TextTest, PictureIsCachedUntilSomethingItShowsChanges) {
    text->SetText("Cached");
    app.StepFrames(3);
    const int rendered = text->RenderCount();
    EXPECT_EQ(rendered, 1);

    // Fades and moves reuse the picture.
    text->SetAlpha(0.5f);
    node->SetAnchoredPosition({10.0f, 5.0f});
    node->SetLocalScale(1.2f);
    app.StepFrames(2);
    EXPECT_EQ(text->RenderCount(), rendered);

    text->SetColor(Color::Rgb(255, 0, 0, 0.5f));
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 1);
    text->SetText("Changed");
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 2);
    node->SetSizeDelta({100.0f, 200.0f});  // narrower: wraps differently
    app.StepFrames(1);
    EXPECT_EQ(text->RenderCount(), rendered + 3);
}

TEST_F(TextTest, AlignmentPlacesTheBlockInTheRect) {
    text->SetText("Hi");
    text->SetColor(Color::White());
    auto inkColumns = [&] {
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
    EXPECT_LT(left.first, 60);
    EXPECT_LE(right.second, 350);
    EXPECT_GT(right.second, 340);
    EXPECT_NEAR((center.first + center.second) / 2.0, 200.0, 3.0);
}

TEST_F(TextTest, EmojiAreDrawnInColourAtTheLineHeight) {
    text->SetColor(Color::White());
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
    EXPECT_GT(coloured, 100);
    // Scaled to the line, not drawn at the font's 128-pixel strike.
    EXPECT_LT(text->TextSize().y, 60.0f);

    text->SetText("Plain words");
    EXPECT_FALSE(text->HasEmoji());
}

}  // namespace
}  // namespace orvia
