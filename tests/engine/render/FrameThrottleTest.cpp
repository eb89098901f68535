/*
 * Runs FrameThrottle against two real SDL renderers: a software one, where it must stay inactive,
 * and an OpenGL one, where it must be active and leave drawing intact. In both, AfterPresent
 * follows SDL_RenderPresent, and the inner scope destroys the throttle before its renderer. The
 * OpenGL test skips itself where no such renderer can be had.
 */
#include "engine/render/FrameThrottle.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

namespace orvia {
namespace {

TEST(FrameThrottleTest, SoftwareRendererIsLeftAlone) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    {
        FrameThrottle throttle(renderer);
        EXPECT_FALSE(throttle.IsActive());
        SDL_RenderPresent(renderer);
        throttle.AfterPresent();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// A GL window of the offscreen driver, drawn by Mesa on the CPU as on a machine without a GPU.
TEST(FrameThrottleTest, GlRendererPresentsFrameAfterFrameWithOneInFlight) {
    // SDL reads this hint when a renderer is created, so it has to be set before
    // SDL_CreateRenderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    if (SDL_VideoInit("offscreen") != 0) {
        GTEST_SKIP() << "no offscreen video driver: " << SDL_GetError();
    }
    SDL_Window* window = SDL_CreateWindow("throttle", 0, 0, 64, 64, SDL_WINDOW_OPENGL);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    // The hint is only a preference and SDL may fall back to another driver, so the name is
    // checked too; whatever was created is released before skipping.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) {
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_VideoQuit();
        GTEST_SKIP() << "no OpenGL renderer here";
    }
    {
        FrameThrottle throttle(renderer);
        EXPECT_TRUE(throttle.IsActive());
        for (int frame = 0; frame < 30; ++frame) {
            // The last frame, 29, gives 232, so red changes every frame without wrapping.
            SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(frame * 8), 40, 80, 255);
            SDL_RenderClear(renderer);
            SDL_RenderPresent(renderer);
            throttle.AfterPresent();
        }
        // What the driver draws after the throttle still comes out right.
        SDL_SetRenderDrawColor(renderer, 10, 200, 30, 255);
        SDL_RenderClear(renderer);
        Uint32 pixel = 0;
        const SDL_Rect one{5, 5, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel), 0);
        // Full alpha, then 10, 200 and 30 in hex: 0A, C8, 1E.
        EXPECT_EQ(pixel, 0xFF0AC81Eu);
        throttle.Reset();
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_VideoQuit();
}

}  // namespace
}  // namespace orvia
