#pragma once

#include "engine/render/FrameThrottle.h"
#include "engine/render/RenderContext.h"

#include <cstdint>
#include <vector>

struct SDL_Renderer;

namespace orvia {

class Canvas;
class Node;

// Draws the scene tree each frame: the persistent root and the scene root. Canvases are drawn
// as layers ordered by Canvas::SortingOrder (ties keep tree order, the scene before the
// persistent root); the graphics outside any canvas (the world: pictures, item sprites) form one
// layer drawn after the canvases of negative order and before the others, so a default canvas
// overlays the world and a background canvas goes with order -1. Within a layer, sibling order
// is draw order; inactive nodes are skipped, canvas group alpha multiplies down the tree, rect
// masks clip, and what falls off screen is not sent to SDL, nor what opaque drawing above
// covers (see RenderContext::EndFrame). An idle frame allocates nothing.
//
// The application owns the one renderer and, with it, the SDL_Renderer; textures ask for the
// current one (Current()) when they upload. Main thread only.
class Renderer {
public:
    // Takes ownership of the SDL renderer.
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    static Renderer* Current();
    // Changes whenever a renderer is destroyed: textures compare it to know whether their
    // pixels still exist.
    static std::uint64_t Generation();

    SDL_Renderer* SdlRenderer() const { return _renderer; }
    // The largest texture side the device takes (tiles are cut to it).
    int MaxTextureSize() const { return _maxTextureSize; }
    // Lowers the tile size of textures uploaded from now on (a device's known limit, or tests
    // of the tiling); never above what the device takes.
    void SetMaxTextureSize(int size);
    const char* DriverName() const { return _driverName; }

    // Clears to the main camera's background and draws every layer. Does not present.
    void Render();
    // Shows the frame drawn. A GL renderer then waits until the frame before has been drawn
    // (FrameThrottle), so it never runs more than a frame ahead of the driver.
    void Present();

    // One layer of the frame: a root canvas's subtree, or a world walk of a scene root that
    // leaves out the canvases below it.
    struct DrawLayer {
        Node* root = nullptr;
        bool isWorld = false;
        int sortingOrder = 0;
    };
    // The frame's layers from the bottom to the top, as Render draws them; the event system
    // walks them the other way round so that what is drawn on top is hit first. Clears `out`;
    // allocates nothing once `out` has grown to the scene's size.
    static void CollectLayers(std::vector<DrawLayer>& out);

    struct FrameStats {
        int layers = 0;
        int graphics = 0;   // Draw calls made on graphics
        int drawCalls = 0;  // SDL copies and fills
        int culled = 0;     // pictures skipped as outside the screen or the clip
        int covered = 0;    // SDL calls left out because opaque drawing above covered them
    };
    const FrameStats& LastFrameStats() const { return _stats; }

private:
    static void CollectCanvases(Node& node, std::vector<DrawLayer>& out);
    void DrawSubtree(Node& node, bool skipCanvases);

    SDL_Renderer* _renderer = nullptr;
    int _maxTextureSize = 16384;
    int _deviceMaxTextureSize = 16384;
    const char* _driverName = "";
    RenderContext _context;
    FrameThrottle _throttle;
    std::vector<DrawLayer> _layers;
    FrameStats _stats;
};

}  // namespace orvia
