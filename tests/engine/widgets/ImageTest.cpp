/*
 * Draws images on a small screen and reads single pixels back to see which part of the rect is
 * covered and with which colour. The fixture sets up camera, canvas and one image; a test changes
 * the image or its node, steps a frame so that the change is drawn, and then probes. Sprites that
 * are red on the left and blue on the right tell which part of a picture landed where. The native
 * and preferred sizes are checked without drawing, as plain numbers.
 */
#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/ShapeTextures.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "support/TestApplication.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvia {
namespace {

using test::TestApplication;

// A texture whose left half is red and right half blue, for telling which part of a sprite shows.
std::shared_ptr<Texture> SplitTexture(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect left{0, 0, width / 2, height};
    // Takes the remainder, so an odd width leaves no unpainted column: 5 pixels split into 2 red
    // and 3 blue.
    SDL_Rect right{width / 2, 0, width - width / 2, height};
    SDL_FillRect(surface, &left, SDL_MapRGBA(surface->format, 255, 0, 0, 255));
    SDL_FillRect(surface, &right, SDL_MapRGBA(surface->format, 0, 0, 255, 255));
    auto texture = Texture::FromSurface(surface);
    // The surface still belongs to this function after the texture is made from it, so it is freed
    // here.
    SDL_FreeSurface(surface);
    return texture;
}

// These limits leave gaps between them on purpose of the check: a blended edge pixel such as (128,
// 128, 128) is neither background nor white and fails both tests.
bool IsBackground(SDL_Color c) { return c.r < 20 && c.g < 20 && c.b < 20; }
bool IsWhite(SDL_Color c) { return c.r > 235 && c.g > 235 && c.b > 235; }
bool IsRed(SDL_Color c) { return c.r > 200 && c.g < 40 && c.b < 40; }
bool IsBlue(SDL_Color c) { return c.b > 200 && c.r < 40 && c.g < 40; }

// A 200 x 200 screen with a canvas of one pixel per unit and a 100 x 100 image in its middle,
// which covers the screen pixels 50..149 on both axes.
class ImageTest : public ::testing::Test {
protected:
    ImageTest() : app(200, 200) {
        // The black clear colour is what IsBackground recognises as uncovered.
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>()->SetBackgroundColor(Color::Black());
        canvasNode = app.SceneRoot()->CreateChild("Canvas");
        canvasNode->AddComponent<Canvas>();
        node = canvasNode->CreateChild("Image");
        node->SetSizeDelta({100.0f, 100.0f});
        image = node->AddComponent<Image>();
    }

    // Which of the probed screen points the image covers, as a string of 1 and 0.
    std::string Covered(const std::vector<Vec2>& points) {
        // Draws the settings made since the last frame; without this the probes would read the
        // picture before them.
        app.StepFrames(1);
        std::string result;
        for (const Vec2 p : points) {
            // Whatever is not near black counts as covered, so this suits an image drawn in a
            // light colour.
            result += IsBackground(app.PixelAt(static_cast<int>(p.x), static_cast<int>(p.y))) ? '0' : '1';
        }
        return result;
    }

    TestApplication app;
    // These point into the scene tree of the application and own nothing.
    Node* canvasNode = nullptr;
    Node* node = nullptr;
    Image* image = nullptr;
};

TEST_F(ImageTest, WithoutSpriteDrawsItsColourOverItsRect) {
    image->SetColor(Color::White());
    app.StepFrames(1);
    EXPECT_TRUE(IsWhite(app.PixelAt(100, 100)));
    EXPECT_TRUE(IsWhite(app.PixelAt(50, 50)));
    EXPECT_TRUE(IsWhite(app.PixelAt(149, 149)));
    // One pixel outside on either side: the rect includes column 50 and column 149 but not 49 or
    // 150.
    EXPECT_TRUE(IsBackground(app.PixelAt(49, 100)));
    EXPECT_TRUE(IsBackground(app.PixelAt(150, 100)));
}

struct FillCase {
    const char* name;
    Image::FillMethod method;
    Image::FillOrigin origin;
    bool clockwise;
    float amount;
    // Probes: left, right, top and bottom of the middle (each just clockwise of its axis, so
    // that no probe sits on the edge of a quarter sweep), and the four quadrants upper-left,
    // upper-right, lower-right, lower-left.
    const char* covered;
};

// Joins the drawn fixture with a parameter, so that each fill case starts with a fresh application
// and image.
class ImageFillTest : public ImageTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ImageFillTest, FillAmountShowsThePartFromTheOrigin) {
    const FillCase& c = GetParam();
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillClockwise(c.clockwise);
    image->SetFillAmount(c.amount);
    // The y of a probe is a screen row counted from the top, so {70, 70} is upper left. Changing
    // the order here means changing the digits in the cases below.
    const std::vector<Vec2> probes = {{60, 97}, {140, 103}, {103, 60}, {97, 140},
                                      {70, 70},  {130, 70},  {130, 130}, {70, 130}};
    EXPECT_EQ(Covered(probes), c.covered) << c.name;
}

// A quarter from the left covers columns 50 to 74, which holds the probes at x = 60, 70 and 70:
// left, upper left and lower left, hence "10001001". The vertical cases use 0.45 because the
// covered rows then end at 94 from the top or begin at 105 from the bottom, clear of the middle
// probes on rows 97 and 103. Half would reach them.
INSTANTIATE_TEST_SUITE_P(
    Fills, ImageFillTest,
    ::testing::Values(
        FillCase{"left quarter", Image::FillMethod::Horizontal, Image::FillOrigin::Left, true, 0.25f, "10001001"},
        FillCase{"right quarter", Image::FillMethod::Horizontal, Image::FillOrigin::Right, true, 0.25f, "01000110"},
        FillCase{"bottom half", Image::FillMethod::Vertical, Image::FillOrigin::Bottom, true, 0.45f, "00010011"},
        FillCase{"top half", Image::FillMethod::Vertical, Image::FillOrigin::Top, true, 0.45f, "00101100"},
        FillCase{"clock quarter from top", Image::FillMethod::Radial360, Image::FillOrigin::Top, true, 0.25f,
                 "00100100"},
        FillCase{"three quarters from top", Image::FillMethod::Radial360, Image::FillOrigin::Top, true, 0.75f,
                 "01110111"},
        FillCase{"anticlockwise quarter from top", Image::FillMethod::Radial360, Image::FillOrigin::Top, false,
                 0.25f, "10001000"},
        FillCase{"quarter from the right", Image::FillMethod::Radial360, Image::FillOrigin::Right, true, 0.25f,
                 "01000010"},
        FillCase{"empty", Image::FillMethod::Radial360, Image::FillOrigin::Bottom, true, 0.0f, "00000000"},
        FillCase{"full", Image::FillMethod::Horizontal, Image::FillOrigin::Left, true, 1.0f, "11111111"}),
    [](const auto& info) {
        // Test names may not contain spaces, so "left quarter" becomes "left_quarter". Case names
        // have to stay distinct after this replacement.
        std::string name = info.param.name;
        for (char& ch : name) {
            // The cast matters because isalnum is undefined for negative char values.
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(ImageTest, FilledSpriteShowsTheMatchingPartOfThePicture) {
    image->SetSprite(Sprite::Create(SplitTexture(64, 64)));
    image->SetType(Image::Type::Filled);
    image->SetFillMethod(Image::FillMethod::Horizontal);
    image->SetFillOrigin(Image::FillOrigin::Right);
    image->SetFillAmount(0.75f);
    app.StepFrames(1);
    // The right three quarters: the picture is not squeezed, it is cut.
    EXPECT_TRUE(IsBackground(app.PixelAt(70, 100)));
    // Columns 75 to 149 remain, and the change of colour stays at column 100, so 85 is red and 140
    // is blue.
    EXPECT_TRUE(IsRed(app.PixelAt(85, 100)));
    EXPECT_TRUE(IsBlue(app.PixelAt(140, 100)));

    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(Image::FillOrigin::Top);
    // The direction is not set here, so the test relies on clockwise being the default: half a
    // turn from the top covers the right, blue side.
    image->SetFillAmount(0.5f);
    app.StepFrames(1);
    EXPECT_TRUE(IsBlue(app.PixelAt(130, 100)));
    EXPECT_TRUE(IsBackground(app.PixelAt(70, 100)));
}

TEST_F(ImageTest, SlicedCornersKeepTheirSizeWhenStretched) {
    image->SetSprite(ShapeTextures::RoundedRect(20));
    image->SetType(Image::Type::Sliced);
    for (const float width : {100.0f, 180.0f}) {
        node->SetSizeDelta({width, 100.0f});
        app.StepFrames(1);
        // For width 100 the image spans columns 50 to 149, for width 180 columns 10 to 189. The
        // height stays 100, so row 51 is just inside the top and row 148 just inside the bottom.
        const int left = static_cast<int>(100.0f - width / 2.0f);
        const int right = left + static_cast<int>(width) - 1;
        // The corners are cut round by a 20-pixel radius...
        EXPECT_TRUE(IsBackground(app.PixelAt(left + 1, 51))) << width;
        EXPECT_TRUE(IsBackground(app.PixelAt(right - 1, 148))) << width;
        // ...and the edges right next to them are straight and filled.
        EXPECT_TRUE(IsWhite(app.PixelAt(left + 22, 51))) << width;
        EXPECT_TRUE(IsWhite(app.PixelAt(left + 1, 72))) << width;
        EXPECT_TRUE(IsWhite(app.PixelAt(100, 100))) << width;
    }
    // Without the middle it is a frame.
    image->SetFillCenter(false);
    app.StepFrames(1);
    EXPECT_TRUE(IsBackground(app.PixelAt(100, 100)));
}

TEST_F(ImageTest, PreserveAspectFitsTheSpriteInsideTheRect) {
    // Twice as wide as high, so the width is the limit: 100 / 64 * 32 gives a height of 50.
    image->SetSprite(Sprite::Create(SplitTexture(64, 32)));
    image->SetPreserveAspect(true);
    app.StepFrames(1);
    // 100 x 50, centred vertically: rows 75..124.
    EXPECT_TRUE(IsBackground(app.PixelAt(100, 70)));
    EXPECT_TRUE(IsRed(app.PixelAt(60, 80)));
    EXPECT_TRUE(IsBlue(app.PixelAt(140, 120)));
    EXPECT_TRUE(IsBackground(app.PixelAt(100, 130)));
}

TEST_F(ImageTest, RotatedImageTurnsAboutItsPivot) {
    // Long and flat, so the turn shows: afterwards it covers about columns 90 to 109 and rows 50
    // to 149, and the point (70, 100) is no longer inside.
    node->SetSizeDelta({100.0f, 20.0f});
    image->SetSprite(Sprite::Create(SplitTexture(64, 8)));
    node->SetRotation(90.0f);
    app.StepFrames(1);
    // Turned a quarter anticlockwise: the red left half now points down.
    EXPECT_TRUE(IsBackground(app.PixelAt(70, 100)));
    EXPECT_TRUE(IsBlue(app.PixelAt(100, 70)));
    EXPECT_TRUE(IsRed(app.PixelAt(100, 130)));
}

struct NativeSizeCase {
    float pixelsPerUnit;
    bool inCanvas;
    Vec2 expected;
};

class ImageNativeSizeTest : public ImageTest, public ::testing::WithParamInterface<NativeSizeCase> {};

TEST_P(ImageNativeSizeTest, NativeSizeFollowsPixelsPerUnit) {
    const NativeSizeCase& c = GetParam();
    Node* parent = c.inCanvas ? canvasNode : app.SceneRoot();
    Node* sized = parent->CreateChild("Sized");
    // The sprite is built directly so that its pixels per unit can be chosen. The rect takes in
    // the whole texture.
    auto* picture = sized->AddComponent<Image>(
        std::make_shared<Sprite>(SplitTexture(64, 32), Rect{0, 0, 64, 32}, Vec2(0.5f), c.pixelsPerUnit));
    picture->SetNativeSize();
    EXPECT_NEAR(sized->Size().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(sized->Size().y, c.expected.y, 1e-4f);
    // The preferred size comes from the sprite and must agree with what SetNativeSize gave the
    // node.
    EXPECT_NEAR(picture->PreferredWidth(), c.expected.x, 1e-4f);
    EXPECT_NEAR(picture->PreferredHeight(), c.expected.y, 1e-4f);
}

// Under a canvas the size is pixels * 100 / pixelsPerUnit, so 64 pixels at 200 become 32 units.
// Outside a canvas it is pixels / pixelsPerUnit: 64 at 100 become 0.64, and 64 at 32 become 2.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageNativeSizeTest,
                         ::testing::Values(NativeSizeCase{100.0f, true, {64.0f, 32.0f}},
                                           NativeSizeCase{200.0f, true, {32.0f, 16.0f}},
                                           NativeSizeCase{100.0f, false, {0.64f, 0.32f}},
                                           NativeSizeCase{32.0f, false, {2.0f, 1.0f}}));

// The node still has its 100 x 100 rect here; the preferred size must not fall back on it.
TEST_F(ImageTest, NoSpriteHasNoPreferredSize) {
    EXPECT_EQ(image->PreferredWidth(), 0.0f);
    EXPECT_EQ(image->PreferredHeight(), 0.0f);
}

}  // namespace
}  // namespace orvia
