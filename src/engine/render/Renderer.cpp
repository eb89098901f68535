/*
 * Draws the scene tree through SDL, one frame at a time. Render gathers the layers, walks each
 * layer's nodes depth first and hands the graphics to the shared RenderContext, and the frame
 * reaches the screen only with a later Present. Alpha and clip are state of that context, so
 * DrawSubtree has to leave both as it found them for the siblings that follow. Two file-wide
 * values, the current renderer and a generation number, tell textures where to upload and whether
 * their pixels still exist.
 */
#include "engine/render/Renderer.h"

#include "engine/render/Camera.h"
#include "engine/render/Canvas.h"
#include "engine/render/CanvasGroup.h"
#include "engine/render/Graphic.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/RectMask.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/render/ShapeTextures.h"

#include <SDL.h>

#include <algorithm>

namespace orvia {

namespace {
Renderer* g_current = nullptr;
// Raised by each renderer's destruction. A texture keeps the value it was made under and counts as
// valid only while the two are equal.
std::uint64_t g_generation = 1;
}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : _renderer(renderer), _context(renderer), _throttle(renderer) {
    _layers.reserve(32);
    SDL_RendererInfo info{};
    if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
        _driverName = info.name ? info.name : "";
        // Textures are cut into square tiles of one maximum side, so the smaller of the two limits
        // has to hold for both directions. A driver that reports 0 leaves the default in place.
        const int limit = std::min(info.max_texture_width, info.max_texture_height);
        if (limit > 0) {
            _maxTextureSize = limit;
        }
    }
    _deviceMaxTextureSize = _maxTextureSize;
    if (g_current) {
        Log::Warning("[Renderer] A second renderer replaces the current one");
    }
    g_current = this;
}

Renderer::~Renderer() {
    // Cached pictures must go while their renderer can still free them.
    ShapeTextures::Clear();
    // A second renderer may have taken over already, and destroying the older one must not clear
    // the newer one's registration.
    if (g_current == this) {
        g_current = nullptr;
    }
    // This comes after the shape cache is cleared, because a texture frees its tiles only while
    // its generation matches. Textures still held elsewhere are invalid from here on and leave
    // their tiles to SDL_DestroyRenderer, which frees all textures of its renderer.
    ++g_generation;
    _throttle.Reset();
    _context.ReleaseKeptPictures();
    if (_renderer) {
        SDL_DestroyRenderer(_renderer);
    }
}

Renderer* Renderer::Current() { return g_current; }

void Renderer::SetMaxTextureSize(int size) {
    if (size > 0) {
        // Measured against the device's limit and not the present value, so a later call can raise
        // the size again. With a device limit of 8192, asking for 2048 and then 16384 ends at
        // 8192.
        _maxTextureSize = std::min(size, _deviceMaxTextureSize);
    }
}

std::uint64_t Renderer::Generation() { return g_generation; }

void Renderer::Present() {
    SDL_RenderPresent(_renderer);
    _throttle.AfterPresent();
}

void Renderer::Render() {
    _stats = {};
    Camera* camera = Camera::Main();
    const Color background = camera ? camera->BackgroundColor() : Color::Black();
    _context.BeginFrame(_renderer, camera, Screen::Width(), Screen::Height());
    _context.Clear(background);

    CollectLayers(_layers);
    for (const DrawLayer& layer : _layers) {
        DrawSubtree(*layer.root, layer.isWorld);
    }
    _context.EndFrame();
    // The context's counters are read after EndFrame, since that is where covered calls are left
    // out. The graphics count is raised by DrawSubtree during the walk.
    _stats.layers = static_cast<int>(_layers.size());
    _stats.drawCalls = _context.DrawCalls();
    _stats.culled = _context.Culled();
    _stats.covered = _context.Covered();
}

void Renderer::CollectLayers(std::vector<DrawLayer>& out) {
    out.clear();
    Node* scene = SceneManager::SceneRoot();
    Node* persistent = SceneManager::PersistentRoot();
    // The scene goes first, and the stable sort below keeps it ahead of the persistent root when
    // orders are equal.
    CollectCanvases(*scene, out);
    CollectCanvases(*persistent, out);
    // Insertion sort: stable, and unlike std::stable_sort it never asks for a buffer.
    for (std::size_t i = 1; i < out.size(); ++i) {
        const DrawLayer layer = out[i];
        std::size_t j = i;
        // The strict comparison keeps ties in tree order: an equal neighbour stops the shift.
        while (j > 0 && out[j - 1].sortingOrder > layer.sortingOrder) {
            out[j] = out[j - 1];
            --j;
        }
        out[j] = layer;
    }
    // The world goes after the background canvases (negative order) and before the rest.
    std::size_t at = 0;
    while (at < out.size() && out[at].sortingOrder < 0) {
        ++at;
    }
    // Orders -1, 0, 5 give a position of 1, so the result is -1, scene world, persistent world, 0,
    // 5. Both worlds are present even when there is no canvas.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), {DrawLayer{scene, true, 0}, DrawLayer{persistent, true, 0}});
}

void Renderer::CollectCanvases(Node& node, std::vector<DrawLayer>& out) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    if (Canvas* canvas = node.GetComponent<Canvas>(); canvas && canvas->Enabled()) {
        out.push_back({&node, false, canvas->SortingOrder()});
        // Canvases nested below this one get no layer of their own; they are drawn as part of its
        // subtree. A disabled canvas does not stop the search, so enabled ones beneath it are
        // still found.
        return;
    }
    for (const auto& child : node.Children()) {
        CollectCanvases(*child, out);
    }
}

void Renderer::DrawSubtree(Node& node, bool skipCanvases) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    const auto& components = node.Components();
    // A canvas below the world walk is drawn as its own layer.
    if (skipCanvases) {
        for (const auto& component : components) {
            if (dynamic_cast<Canvas*>(component.get()) && component->Enabled()) {
                return;
            }
        }
    }
    const float savedAlpha = _context.Alpha();
    bool clipped = false;
    bool visible = true;
    // Groups and masks are applied in a pass of their own, so they affect the node's graphics
    // wherever they stand in the component list.
    for (const auto& component : components) {
        if (!component->Enabled()) {
            continue;
        }
        if (auto* group = dynamic_cast<CanvasGroup*>(component.get())) {
            _context.PushAlpha(group->Alpha());
        } else if (dynamic_cast<RectMask*>(component.get()) && !clipped) {
            // Set even when PushClip reports that nothing is visible, so that each push is matched
            // by the pop below. Further masks on the same node are ignored.
            clipped = true;
            visible = _context.PushClip(_context.ScreenBounds(node, node.LocalRect()));
        }
    }
    // A fully clipped or fully transparent node ends the walk for its whole subtree.
    if (visible && _context.Alpha() > 0.0f) {
        for (const auto& component : components) {
            if (auto* graphic = dynamic_cast<Graphic*>(component.get()); graphic && graphic->Enabled()) {
                graphic->Draw(_context);
                ++_stats.graphics;
            }
        }
        const auto& children = node.Children();
        for (std::size_t i = 0; i < children.size(); ++i) {
            DrawSubtree(*children[i], skipCanvases);
        }
    }
    if (clipped) {
        _context.PopClip();
    }
    // Restoring the saved value undoes any number of groups on this node at once.
    _context.SetAlpha(savedAlpha);
}

}  // namespace orvia
