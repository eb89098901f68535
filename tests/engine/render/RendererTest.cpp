#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/CanvasScaler.h"
#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShapeTextures.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/widgets/Text.h"
#include "support/TestApplication.h"

#include <gtest/gtest.h>

namespace orvia {
namespace {

using test::TestApplication;

class RendererTest : public ::testing::Test {
protected:
    RendererTest() : app(270, 480) {
        Node* cameraNode = app.SceneRoot()->CreateChild("Camera");
        camera = cameraNode->AddComponent<Camera>();
        camera->SetOrthographicSize(2.4f);  // 100 pixels per world unit
        camera->SetBackgroundColor(Color::Black());
    }

    Canvas* AddCanvas(const char* name, int order) {
        Node* node = app.SceneRoot()->CreateChild(name);
        auto* canvas = node->AddComponent<Canvas>();
        canvas->SetSortingOrder(order);
        return canvas;
    }

    // A full-screen solid rect of the colour under `parent`.
    Image* Fill(Node* parent, const char* name, Color color) {
        Node* node = parent->CreateChild(name);
        node->StretchToParent();
        auto* image = node->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }

    Image* Box(Node* parent, const char* name, Vec2 position, Vec2 size, Color color) {
        Node* node = parent->CreateChild(name);
        node->SetAnchoredPosition(position);
        node->SetSizeDelta(size);
        auto* image = node->AddComponent<Image>();
        image->SetColor(color);
        return image;
    }

    SDL_Color Center() { return app.PixelAt(135, 240); }

    // Every pixel of the last frame, row by row.
    std::vector<SDL_Color> Frame() const {
        std::vector<SDL_Color> pixels;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 270; ++x) {
                pixels.push_back(app.PixelAt(x, y));
            }
        }
        return pixels;
    }

    // How many pixels of the frames differ outside `ignored` (screen pixels); names the first.
    static int Differences(const std::vector<SDL_Color>& a, const std::vector<SDL_Color>& b, Rect ignored = {}) {
        int differing = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 270; ++x) {
                if (ignored.Contains({x + 0.5f, y + 0.5f})) {
                    continue;
                }
                const SDL_Color p = a[static_cast<std::size_t>(y * 270 + x)];
                const SDL_Color q = b[static_cast<std::size_t>(y * 270 + x)];
                if ((p.r != q.r || p.g != q.g || p.b != q.b) && ++differing == 1) {
                    ADD_FAILURE() << "first differing pixel at " << x << "," << y;
                }
            }
        }
        return differing;
    }

    // Stripes of six colours across the screen, so that anything blended wrongly shows.
    void AddStripes(Node* parent) {
        for (int i = 0; i < 6; ++i) {
            Box(parent, "Stripe", {-135.0f + 22.5f + i * 45.0f, 0.0f}, {45.0f, 480.0f}, Color::Rgb(40 * i, 255 - 40 * i, 120));
        }
    }

    TestApplication app;
    Camera* camera = nullptr;
};

TEST_F(RendererTest, SortingOrderDecidesWhichCanvasIsOnTop) {
    Canvas* red = AddCanvas("Red", 1);
    Fill(red->GetNode(), "Fill", Color::Rgb(255, 0, 0));
    Canvas* green = AddCanvas("Green", 0);
    Fill(green->GetNode(), "Fill", Color::Rgb(0, 255, 0));
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 255);

    red->SetSortingOrder(-1);
    app.StepFrames(1);
    EXPECT_EQ(Center().g, 255);

    // Equal orders keep tree order: the later canvas is on top.
    red->SetSortingOrder(0);
    app.StepFrames(1);
    EXPECT_EQ(Center().g, 255);
}

TEST_F(RendererTest, WorldGraphicsDrawBetweenBackgroundAndInterfaceCanvases) {
    Node* picture = app.SceneRoot()->CreateChild("Picture");
    picture->SetSizeDelta({1.0f, 1.0f});  // one world unit: 100 pixels
    picture->AddComponent<Image>()->SetColor(Color::Rgb(0, 0, 255));
    Canvas* background = AddCanvas("Background", -1);
    Fill(background->GetNode(), "Fill", Color::Rgb(0, 255, 0));
    app.StepFrames(1);
    EXPECT_EQ(Center().b, 255);
    EXPECT_EQ(app.PixelAt(135, 100).g, 255);

    Canvas* hud = AddCanvas("Hud", 0);
    Box(hud->GetNode(), "Strip", {0.0f, 0.0f}, {270.0f, 20.0f}, Color::Rgb(255, 0, 0));
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 255);
    EXPECT_EQ(app.PixelAt(135, 270).b, 255);
}

TEST_F(RendererTest, LayersListTheDrawOrderForHitTesting) {
    Canvas* popup = AddCanvas("Popup", 10);
    Node::DontDestroyOnLoad(popup->GetNode());
    Canvas* hud = AddCanvas("Hud", 0);
    Canvas* background = AddCanvas("Background", -5);
    std::vector<Renderer::DrawLayer> layers;
    Renderer::CollectLayers(layers);
    ASSERT_EQ(layers.size(), 5u);
    EXPECT_EQ(layers[0].root, background->GetNode());
    EXPECT_TRUE(layers[1].isWorld);
    EXPECT_EQ(layers[1].root, app.SceneRoot());
    EXPECT_TRUE(layers[2].isWorld);
    EXPECT_EQ(layers[2].root, app.PersistentRoot());
    EXPECT_EQ(layers[3].root, hud->GetNode());
    EXPECT_EQ(layers[4].root, popup->GetNode());
}

TEST_F(RendererTest, CanvasGroupsMultiplyAlphaDownTheTree) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    Node* outer = canvas->GetNode()->CreateChild("Outer");
    outer->StretchToParent();
    outer->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Node* inner = outer->CreateChild("Inner");
    inner->StretchToParent();
    auto* group = inner->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    Fill(inner, "Fill", Color::White());
    app.StepFrames(1);
    EXPECT_NEAR(Center().r, 64, 2);

    group->SetAlpha(0.0f);
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 0);
}

TEST_F(RendererTest, RectMasksClipTheirSubtree) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    Node* mask = canvas->GetNode()->CreateChild("Mask");
    mask->SetSizeDelta({100.0f, 100.0f});
    mask->AddComponent<RectMask>();
    Box(mask, "Big", {0.0f, 0.0f}, {400.0f, 400.0f}, Color::White());
    Node* inner = mask->CreateChild("InnerMask");
    inner->SetAnchoredPosition({40.0f, 0.0f});
    inner->SetSizeDelta({40.0f, 40.0f});
    inner->AddComponent<RectMask>();
    Box(inner, "Red", {0.0f, 0.0f}, {400.0f, 400.0f}, Color::Rgb(255, 0, 0));
    Box(canvas->GetNode(), "After", {0.0f, 100.0f}, {20.0f, 20.0f}, Color::Rgb(0, 0, 255));
    app.StepFrames(1);
    // The mask spans screen columns 85..184 and rows 190..289.
    EXPECT_EQ(app.PixelAt(100, 240).r, 255);
    EXPECT_EQ(app.PixelAt(100, 240).g, 255);
    EXPECT_EQ(app.PixelAt(80, 240).r, 0);
    EXPECT_EQ(app.PixelAt(135, 185).r, 0);
    // The inner mask (columns 155..194) is cut by the outer one at 184.
    EXPECT_EQ(app.PixelAt(170, 240).g, 0);
    EXPECT_EQ(app.PixelAt(170, 240).r, 255);
    EXPECT_EQ(app.PixelAt(190, 240).r, 0);
    // A sibling after the mask is not clipped.
    EXPECT_EQ(app.PixelAt(135, 140).b, 255);
}

TEST_F(RendererTest, InactiveNodesAndDisabledGraphicsAreNotDrawn) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    Image* hidden = Fill(canvas->GetNode(), "Hidden", Color::White());
    hidden->GetNode()->SetActive(false);
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 0);
    hidden->GetNode()->SetActive(true);
    hidden->SetEnabled(false);
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 0);
    hidden->SetEnabled(true);
    app.StepFrames(1);
    EXPECT_EQ(Center().r, 255);
}

TEST_F(RendererTest, PicturesOffScreenAreNotSentToTheDevice) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    Box(canvas->GetNode(), "Visible", {0.0f, 0.0f}, {50.0f, 50.0f}, Color::White());
    for (int i = 0; i < 5; ++i) {
        Box(canvas->GetNode(), "Away", {1000.0f + i * 100.0f, 0.0f}, {50.0f, 50.0f}, Color::White());
    }
    app.StepFrames(1);
    const auto& stats = app.App().GetRenderer()->LastFrameStats();
    EXPECT_EQ(stats.graphics, 6);
    EXPECT_EQ(stats.culled, 5);
    EXPECT_EQ(stats.drawCalls, 1);
}

TEST_F(RendererTest, WhatOpaqueDrawingAboveCoversIsLeftOutAndTheFrameLooksTheSame) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    Box(canvas->GetNode(), "Under", {0.0f, 0.0f}, {100.0f, 100.0f}, Color::Rgb(255, 0, 0));
    // Half of it under the cover: drawn where it shows.
    Box(canvas->GetNode(), "Partly", {80.0f, 0.0f}, {100.0f, 40.0f}, Color::Rgb(0, 255, 0));
    Image* cover = Box(canvas->GetNode(), "Cover", {0.0f, 0.0f}, {120.0f, 120.0f}, Color::Rgb(255, 255, 255));
    app.StepFrames(1);
    EXPECT_EQ(app.App().GetRenderer()->LastFrameStats().covered, 1);
    const SDL_Color middle = Center();
    EXPECT_EQ(middle.r, 255);
    EXPECT_EQ(middle.g, 255);
    EXPECT_EQ(middle.b, 255);
    // The screen's centre is (135, 240): "Partly" shows from x = 195 to 265.
    const SDL_Color beside = app.PixelAt(220, 240);
    EXPECT_EQ(beside.r, 0);
    EXPECT_EQ(beside.g, 255);
    EXPECT_EQ(app.PixelAt(270 - 1, 240).g, 0);

    // A cover that lets some light through hides nothing.
    cover->SetColor(Color{1.0f, 1.0f, 1.0f, 0.5f});
    app.StepFrames(1);
    EXPECT_EQ(app.App().GetRenderer()->LastFrameStats().covered, 0);
    const SDL_Color mixed = Center();
    EXPECT_EQ(mixed.r, 255);
    EXPECT_NEAR(mixed.g, 128, 1);
}

// A nine-slice panel of `size` texels: its middle `middleAlpha`, a rim of three texels fading
// out and the colour changing along the sides, so that every cut and every blend shows. Drawn
// into the top-left corner of a `canvas` x `canvas` texture: above 128 x 128 the texture knows
// only that it is not opaque, and its panels are drawn whole, copied and blended as they come.
std::shared_ptr<Sprite> RimmedPanel(int size, int border, Uint8 middleAlpha, int canvas) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, canvas, canvas, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(surface, nullptr, 0);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int rim = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
            const bool middle = x >= border && y >= border && x < size - border && y < size - border;
            const Uint8 alpha = rim < 3 ? Uint8(60 + rim * 60) : middle ? middleAlpha : 255;
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = SDL_MapRGBA(
                surface->format, Uint8(250 - (middle ? 0 : rim * 12)), Uint8(200 + (middle ? 0 : x % 3) * 20), 90, alpha);
        }
    }
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    const float b = static_cast<float>(border);
    return std::make_shared<Sprite>(texture, Rect{0.0f, 0.0f, static_cast<float>(size), static_cast<float>(size)},
                                    Vec2{0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit, SpriteBorder{b, b, b, b});
}

TEST_F(RendererTest, APanelDrawnInOpaqueEmptyAndBlendedPartsLooksExactlyAsDrawnWhole) {
    Canvas* canvas = AddCanvas("Canvas", 0);
    AddStripes(canvas->GetNode());
    Image* panel = Box(canvas->GetNode(), "Panel", {3.0f, -10.0f}, {0.0f, 0.0f}, Color::White());
    panel->SetType(Image::Type::Sliced);
    const struct {
        const char* name;
        int size, border;
        Uint8 middleAlpha;
        Vec2 panelSize;
        float pixelsPerTexel;
        Color color;
    } cases[] = {
        {"opaque middle, texels as pixels", 21, 7, 255, {200.0f, 300.0f}, 1.0f, Color::White()},
        {"see-through middle", 21, 7, 0, {200.0f, 300.0f}, 1.0f, Color::White()},
        {"half see-through middle", 21, 7, 128, {161.0f, 97.0f}, 1.0f, Color::White()},
        {"border across blocks", 23, 9, 255, {120.0f, 250.0f}, 1.0f, Color::White()},
        {"scaled down", 21, 7, 255, {200.0f, 300.0f}, 0.6f, Color::White()},
        {"scaled up", 21, 7, 0, {230.0f, 410.0f}, 2.5f, Color::White()},
        {"tinted", 21, 7, 255, {200.0f, 300.0f}, 1.0f, Color::Rgb(120, 200, 255)},
        {"faded", 21, 7, 255, {200.0f, 300.0f}, 1.0f, Color::White().WithAlpha(0.5f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->GetNode()->SetSizeDelta(c.panelSize);
        panel->SetPixelsPerUnitMultiplier(1.0f / c.pixelsPerTexel);
        panel->SetColor(c.color);
        panel->SetSprite(RimmedPanel(c.size, c.border, c.middleAlpha, 130));
        app.StepFrames(1);
        const std::vector<SDL_Color> whole = Frame();
        panel->SetSprite(RimmedPanel(c.size, c.border, c.middleAlpha, c.size));
        app.StepFrames(1);
        EXPECT_EQ(Differences(whole, Frame()), 0);
    }
}

TEST_F(RendererTest, BlendedPanelsShowTheSamePixelsAroundWhatCoversThem) {
    // A panel with a soft rim, stretched and shown at one texel a pixel, as shadows and cards
    // are; an opaque cover over parts of it. Around the cover the frame is what it is without.
    Canvas* canvas = AddCanvas("Canvas", 0);
    AddStripes(canvas->GetNode());
    Image* panel = Box(canvas->GetNode(), "Panel", {0.0f, 0.0f}, {210.0f, 380.0f}, Color::White());
    panel->SetType(Image::Type::Sliced);
    panel->SetSprite(RimmedPanel(41, 20, 255, 41));
    Image* cover = Box(canvas->GetNode(), "Cover", {0.0f, 0.0f}, {0.0f, 0.0f}, Color::Rgb(30, 30, 200));
    const struct {
        const char* name;
        Vec2 position, size;
        float alpha;
        float pixelsPerTexel;
    } cases[] = {
        {"over the middle of the left side", {-90.0f, 0.0f}, {20.0f, 100.0f}, 0.4f, 1.0f},
        {"over the inner half of every side", {0.0f, 0.0f}, {180.0f, 350.0f}, 0.4f, 1.0f},
        {"over a corner", {-90.0f, 175.0f}, {60.0f, 60.0f}, 0.4f, 1.0f},
        {"across the top side", {0.0f, 180.0f}, {300.0f, 30.0f}, 0.4f, 1.0f},
        {"over the middle of an opaque panel's side", {-90.0f, 0.0f}, {20.0f, 100.0f}, 1.0f, 1.0f},
        {"over the inner half of an opaque panel's sides", {0.0f, 0.0f}, {180.0f, 350.0f}, 1.0f, 1.0f},
        {"over the inner half of the sides, scaled up", {0.0f, 0.0f}, {180.0f, 350.0f}, 0.4f, 2.5f},
        {"over the middle of the left side, scaled down", {-95.0f, 0.0f}, {8.0f, 100.0f}, 1.0f, 0.6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetColor(Color::White().WithAlpha(c.alpha));
        panel->SetPixelsPerUnitMultiplier(1.0f / c.pixelsPerTexel);
        cover->GetNode()->SetAnchoredPosition(c.position);
        cover->GetNode()->SetSizeDelta(c.size);
        cover->GetNode()->SetActive(false);
        app.StepFrames(1);
        const std::vector<SDL_Color> uncovered = Frame();
        cover->GetNode()->SetActive(true);
        app.StepFrames(1);
        const Rect hidden{135.0f + c.position.x - c.size.x * 0.5f, 240.0f - c.position.y - c.size.y * 0.5f, c.size.x,
                          c.size.y};
        EXPECT_EQ(Differences(uncovered, Frame(), hidden), 0);
    }
}

// A picture of 64 x 48 texels, each of its own colour, partly see-through at the top; `tint`
// mixes into every texel, so that two of them can be told apart.
std::shared_ptr<Sprite> PatternPicture(Uint8 tint) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 48, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            static_cast<Uint32*>(surface->pixels)[y * surface->pitch / 4 + x] = SDL_MapRGBA(
                surface->format, Uint8(x * 4), Uint8(y * 5), tint, y < 8 ? Uint8(90 + y * 20) : Uint8(255));
        }
    }
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    return Sprite::Create(texture);
}

TEST_F(RendererTest, APictureScaledPastTheScreensEdgeLooksTheSameWhenDrawnFromItsKeptScaledCopy) {
    // Scaled and reaching past the left edge: the software renderer scales such a copy whole
    // each frame; from its second frame on it is drawn from a scaled copy kept for it.
    Canvas* canvas = AddCanvas("Canvas", 0);
    AddStripes(canvas->GetNode());
    Image* picture = Box(canvas->GetNode(), "Picture", {-90.0f, 30.0f}, {301.0f, 226.0f}, Color::Rgb(255, 230, 200));
    picture->SetSprite(PatternPicture(0));
    app.StepFrames(1);
    const std::vector<SDL_Color> scaledBySdl = Frame();
    app.StepFrames(2);
    EXPECT_EQ(Differences(scaledBySdl, Frame()), 0);

    // Moved, by whole pixels and by fractions: a picture the renderer has not seen before (the
    // same texels, another texture) shows what the kept one must show there.
    const struct {
        Vec2 position;
    } moves[] = {{{-83.0f, 27.0f}}, {{-96.4f, 41.7f}}, {{-90.5f, 30.5f}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.position.x);
        picture->GetNode()->SetAnchoredPosition(move.position);
        picture->SetSprite(PatternPicture(0));
        app.StepFrames(1);
        const std::vector<SDL_Color> fresh = Frame();
        app.StepFrames(2);
        EXPECT_EQ(Differences(fresh, Frame()), 0);
    }

    // Another picture of the same size in its place shows at once, not the kept one.
    picture->SetSprite(PatternPicture(200));
    app.StepFrames(1);
    EXPECT_NEAR(Center().b, 200 * 200 / 255, 1);
}

TEST_F(RendererTest, APictureZoomedPastEveryEdgeOfTheScreenShowsTheRightTexelsUpToTheEdges) {
    // 4 x 4 texels of distinct colours, each 400 pixels on screen: far more than the screen, so
    // the copy is cut to what shows, and texel boundaries cross every edge of the screen.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    const auto colourOf = [](int column, int row) { return SDL_Color{Uint8(40 + column * 60), Uint8(40 + row * 60), 200, 255}; };
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const SDL_Color c = colourOf(column, row);
            static_cast<Uint32*>(surface->pixels)[row * surface->pitch / 4 + column] =
                SDL_MapRGBA(surface->format, c.r, c.g, c.b, c.a);
        }
    }
    auto texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    Canvas* canvas = AddCanvas("Canvas", 0);
    // The picture's top-left corner at screen pixel (-250, -130): texel columns change at
    // x = 150, rows at y = 270, and the screen's edges cut texels (0, 0) and (1, 1).
    Image* picture = Box(canvas->GetNode(), "Picture", {415.0f, -430.0f}, {1600.0f, 1600.0f}, Color::White());
    picture->SetSprite(Sprite::Create(texture));
    app.StepFrames(1);
    const struct {
        int x, y, column, row;
    } samples[] = {{0, 0, 0, 0}, {100, 100, 0, 0}, {269, 0, 1, 0}, {220, 100, 1, 0},
                   {0, 479, 0, 1}, {100, 400, 0, 1}, {269, 479, 1, 1}, {220, 400, 1, 1}};
    for (const auto& sample : samples) {
        const SDL_Color expected = colourOf(sample.column, sample.row);
        const SDL_Color pixel = app.PixelAt(sample.x, sample.y);
        EXPECT_EQ(pixel.r, expected.r) << sample.x << "," << sample.y;
        EXPECT_EQ(pixel.g, expected.g) << sample.x << "," << sample.y;
        EXPECT_EQ(pixel.b, expected.b) << sample.x << "," << sample.y;
    }
}

// A small screen of the theme's elements, against a picture committed under
// tests/data/reference/ (made with the software renderer and looked at).
TEST_F(RendererTest, ThemeSceneMatchesReferencePicture) {
    camera->SetBackgroundColor(Color::Rgb(246, 241, 232));
    Node* picture = app.SceneRoot()->CreateChild("Picture");
    picture->SetAnchoredPosition({0.0f, 1.2f});
    picture->SetSizeDelta({1.2f, 1.2f});
    picture->SetRotation(15.0f);
    auto* pictureImage = picture->AddComponent<Image>(ShapeTextures::RoundedRect(24));
    pictureImage->SetType(Image::Type::Sliced);
    // In the world a 100-pixels-per-unit sprite pixel is 0.01 units: one screen pixel here.
    pictureImage->SetColor(Color::Rgb(120, 170, 220));

    Canvas* background = AddCanvas("Background", -1);
    Node* band = background->GetNode()->CreateChild("Band");
    band->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    band->SetPivot({0.5f, 1.0f});
    band->SetSizeDelta({0.0f, 40.0f});
    band->AddComponent<Image>()->SetColor(Color::Rgb(232, 222, 205));

    Canvas* ui = AddCanvas("UI", 0);
    ui->GetNode()->AddComponent<CanvasScaler>();  // 270 / 1080: a quarter pixel per unit
    Node* root = ui->GetNode();

    auto* shadow = Box(root, "Shadow", {0.0f, -380.0f}, {880.0f, 540.0f}, Color::Black().WithAlpha(0.35f));
    shadow->SetSprite(ShapeTextures::SoftShadow(40, 20));
    shadow->SetType(Image::Type::Sliced);
    shadow->SetPixelsPerUnitMultiplier(0.25f);
    auto* card = Box(root, "Card", {0.0f, -360.0f}, {800.0f, 460.0f}, Color::White());
    card->SetSprite(ShapeTextures::RoundedRect(40));
    card->SetType(Image::Type::Sliced);
    card->SetPixelsPerUnitMultiplier(0.25f);

    Node* title = card->GetNode()->CreateChild("Title");
    title->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    title->SetPivot({0.5f, 1.0f});
    title->SetSizeDelta({-80.0f, 200.0f});
    title->SetAnchoredPosition({0.0f, -30.0f});
    auto* text = title->AddComponent<Text>("Find 3 items \xF0\x9F\x8D\x8E");
    text->SetFontSize(84.0f);
    text->SetFontFace(FontFace::Bold);
    text->SetAlignment(TextAnchor::MiddleCenter);
    text->SetColor(Color::Rgb(52, 64, 84));

    auto* ring = Box(card->GetNode(), "Progress", {-220.0f, -90.0f}, {160.0f, 160.0f}, Color::Rgb(90, 180, 120));
    ring->SetSprite(ShapeTextures::Circle(160));
    ring->SetType(Image::Type::Filled);
    ring->SetFillMethod(Image::FillMethod::Radial360);
    ring->SetFillOrigin(Image::FillOrigin::Top);
    ring->SetFillAmount(0.65f);

    auto* bar = Box(card->GetNode(), "Bar", {80.0f, -90.0f}, {400.0f, 60.0f}, Color::Rgb(240, 180, 60));
    bar->SetType(Image::Type::Filled);
    bar->SetFillAmount(0.4f);

    Node* faded = root->CreateChild("Faded");
    faded->SetAnchoredPosition({-250.0f, 500.0f});
    faded->SetSizeDelta({300.0f, 300.0f});
    faded->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    Fill(faded, "Red", Color::Rgb(220, 40, 40));

    Node* window = root->CreateChild("Window");
    window->SetAnchoredPosition({250.0f, 500.0f});
    window->SetSizeDelta({300.0f, 150.0f});
    window->AddComponent<RectMask>();
    Box(window, "Orange", {60.0f, -60.0f}, {300.0f, 300.0f}, Color::Rgb(250, 140, 30));

    Box(root, "Inactive", {0.0f, 0.0f}, {1080.0f, 1920.0f}, Color::Rgb(255, 0, 255))->GetNode()->SetActive(false);

    app.StepFrames(2);
    const auto result = app.CompareWithReference("renderer_theme_scene.png", {24, 0.01});
    EXPECT_TRUE(result.matches) << result.message;
}

}  // namespace
}  // namespace orvia
