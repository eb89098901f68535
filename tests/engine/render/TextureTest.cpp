#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "support/TestApplication.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace orvia {
namespace {

using test::TestApplication;

// Red grows to the right, green downwards: every pixel says where it came from.
Uint8 RedAt(int x) { return static_cast<Uint8>(x * 255 / 149); }
Uint8 GreenAt(int y) { return static_cast<Uint8>(y * 255 / 99); }

SDL_Surface* Gradient() {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 150, 100, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 150; ++x) {
            auto* pixel = static_cast<Uint8*>(surface->pixels) + y * surface->pitch + x * 4;
            pixel[0] = RedAt(x);
            pixel[1] = GreenAt(y);
            pixel[2] = 40;
            pixel[3] = 255;
        }
    }
    return surface;
}

class TextureTest : public ::testing::Test {
protected:
    TextureTest() : app(200, 200) {
        app.SceneRoot()->CreateChild("Camera")->AddComponent<Camera>();
        canvas = app.SceneRoot()->CreateChild("Canvas");
        canvas->AddComponent<Canvas>();
    }

    TestApplication app;
    Node* canvas = nullptr;
};

TEST_F(TextureTest, PictureLargerThanTheDeviceLimitIsCutIntoTilesThatJoinSeamlessly) {
    app.App().GetRenderer()->SetMaxTextureSize(64);
    SDL_Surface* surface = Gradient();
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 150);
    EXPECT_EQ(texture->Height(), 100);
    ASSERT_EQ(texture->Tiles().size(), 6u);  // 64 + 64 + 22 across, 64 + 36 down
    EXPECT_TRUE(texture->IsTiled());

    Node* node = canvas->CreateChild("Picture");
    auto* image = node->AddComponent<Image>(Sprite::Create(texture));
    image->SetNativeSize();
    app.StepFrames(1);
    // Shown one to one at screen columns 25..174 and rows 50..149, across the tile edges.
    for (const int x : {0, 63, 64, 65, 127, 128, 149}) {
        for (const int y : {0, 63, 64, 99}) {
            const SDL_Color c = app.PixelAt(25 + x, 50 + y);
            EXPECT_NEAR(c.r, RedAt(x), 3) << x << "," << y;
            EXPECT_NEAR(c.g, GreenAt(y), 3) << x << "," << y;
        }
    }
    // Turned, the tiles go through the rotating copy and still cover the middle.
    node->SetRotation(30.0f);
    app.StepFrames(1);
    const SDL_Color middle = app.PixelAt(100, 100);
    EXPECT_NEAR(middle.r, RedAt(75), 12);
    EXPECT_NEAR(middle.g, GreenAt(50), 12);
}

TEST_F(TextureTest, SpriteShowsOnlyItsRectOfTheTexture) {
    SDL_Surface* surface = Gradient();
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    Node* node = canvas->CreateChild("Cut");
    auto* image = node->AddComponent<Image>(std::make_shared<Sprite>(texture, Rect{100, 50, 50, 50}));
    image->SetNativeSize();
    EXPECT_EQ(node->Size(), Vec2(50.0f, 50.0f));
    app.StepFrames(1);
    // Screen 75..124 shows texture pixels 100..149 by 50..99.
    EXPECT_NEAR(app.PixelAt(75, 75).r, RedAt(100), 3);
    EXPECT_NEAR(app.PixelAt(75, 75).g, GreenAt(50), 3);
    EXPECT_NEAR(app.PixelAt(124, 124).r, RedAt(149), 3);
    EXPECT_NEAR(app.PixelAt(124, 124).g, GreenAt(99), 3);
}

TEST(TextureLifetimeTest, TextureOutlivingItsRendererTurnsInvalidInsteadOfDangling) {
    std::shared_ptr<Texture> texture;
    {
        TestApplication app(64, 64);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        texture = Texture::FromSurface(surface);
        SDL_FreeSurface(surface);
        ASSERT_TRUE(texture);
        EXPECT_TRUE(texture->IsValid());
        EXPECT_NE(texture->SdlTexture(), nullptr);
    }
    EXPECT_FALSE(texture->IsValid());
    EXPECT_EQ(texture->SdlTexture(), nullptr);
    // Uploading needs a renderer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(Texture::FromSurface(surface), nullptr);
    SDL_FreeSurface(surface);
    texture.reset();  // frees nothing twice
}


TEST_F(TextureTest, AnAreaIsKnownOpaqueEmptyOrOfOneColourOnlyWhenEveryPixelOfItIs) {
    // A 40 x 40 panel: white, with a see-through 6-pixel frame and one grey pixel at (30, 30).
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const bool frame = x < 6 || y < 6 || x >= 34 || y >= 34;
            const Uint8 value = x == 30 && y == 30 ? 128 : 255;
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] =
                SDL_MapRGBA(surface->format, value, value, value, frame ? 0 : 255);
        }
    }
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture);
    const struct {
        SDL_Rect area;
        bool opaque, transparent, uniform;
    } cases[] = {
        {{8, 8, 20, 20}, true, false, true},     // the white middle
        {{8, 8, 24, 24}, true, false, false},    // takes in the grey pixel
        {{2, 8, 10, 10}, false, false, false},   // reaches into the frame
        {{0, 0, 40, 40}, false, false, false},   // the whole
        {{0, 0, 4, 40}, false, true, true},      // down the see-through frame
        {{0, 0, 6, 40}, false, false, false},    // the same, as far as blocks tell: one reaches in
        {{36, 36, 20, 20}, false, true, true},   // past the edge: only the see-through frame inside counts
    };
    for (const auto& c : cases) {
        const Texture::AreaLook look = texture->Look(c.area);
        EXPECT_EQ(look.isOpaque, c.opaque) << c.area.x << "," << c.area.y << " " << c.area.w << "x" << c.area.h;
        EXPECT_EQ(look.isTransparent, c.transparent) << c.area.x << "," << c.area.y << " " << c.area.w << "x" << c.area.h;
        EXPECT_EQ(look.isUniform, c.uniform) << c.area.x << "," << c.area.y << " " << c.area.w << "x" << c.area.h;
    }
    EXPECT_EQ(texture->Look({8, 8, 20, 20}).colour, 0xFFFFFFFFu);
    EXPECT_FALSE(texture->Look({50, 50, 4, 4}).isOpaque);
}

TEST_F(TextureTest, ABigPictureKnowsOnlyWhetherItsTilesAreOpaque) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1024, 520, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 10, 20, 30, 255));
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    ASSERT_TRUE(texture);
    const Texture::AreaLook look = texture->Look({100, 100, 50, 50});
    EXPECT_TRUE(look.isOpaque);
    EXPECT_FALSE(look.isUniform);
}

}  // namespace
}  // namespace orvia
