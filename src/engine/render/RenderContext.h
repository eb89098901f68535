#pragma once

#include "engine/core/Geometry.h"
#include "engine/render/Texture.h"

#include <SDL_blendmode.h>
#include <SDL_pixels.h>
#include <SDL_rect.h>
#include <SDL_render.h>

#include <cstdint>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace orvia {

class Camera;
class Node;
class Sprite;

// What a Graphic draws with: the SDL renderer, the main camera's mapping from world units to
// screen pixels, the alpha accumulated from the canvas groups above the graphic and the clip
// rect of the rect masks above it. The helpers place pictures on a node's rect wherever the node
// sits (moved, scaled, rotated), multiply the colour by Alpha(), skip what falls outside the clip
// and never map a big texture through SDL_RenderGeometry (the software renderer crashes on
// those). The renderer owns one context and hands it to every graphic of a frame; nothing in
// here allocates. Main thread only.
class RenderContext {
public:
    explicit RenderContext(SDL_Renderer* renderer = nullptr) : _renderer(renderer) {
        _clipStack.reserve(16);
        _commands.reserve(512);
        _vertices.reserve(256);
        _indices.reserve(512);
        _occluders.reserve(MaxOccluders);
        _pieces.reserve(256);
        _scratch.reserve(4 * MaxPieces + 8);
        _scaledCopies.reserve(MaxScaledCopies);
    }

    SDL_Renderer* SdlRenderer() const { return _renderer; }
    // The camera drawing this frame, or nullptr: then one world unit is one pixel, centred.
    const Camera* GetCamera() const { return _camera; }
    float PixelsPerUnit() const { return _pixelsPerUnit; }
    Vec2 WorldToScreen(Vec2 world) const;

    float Alpha() const { return _alpha; }
    // The area drawing is limited to, in screen pixels with a top-left origin: the screen, or
    // the intersection of the rect masks above.
    Rect ClipRect() const { return _clip; }
    bool IsClipped() const { return !_clipStack.empty(); }

    // --- Drawing on a node ----------------------------------------------------------------
    // `localRect` is in the node's own units (node.LocalRect() to cover the whole node).
    // Colours are straight (not premultiplied) and are multiplied by Alpha().

    void FillRect(const Node& node, const Rect& localRect, Color color);
    // `source` is the part of the texture to show, in texture pixels with a top-left origin.
    void DrawTexture(const Node& node, const Texture& texture, const Rect& source, const Rect& localRect,
                     Color color);
    void DrawSprite(const Node& node, const Sprite& sprite, const Rect& localRect, Color color);
    // Nine-slice: the sprite's border pixels become `unitsPerPixel` local units each.
    void DrawSliced(const Node& node, const Sprite& sprite, const Rect& localRect, float unitsPerPixel,
                    Color color, bool fillCenter = true);
    // A convex polygon drawn as a fan around its first point, at most MaxPolygonPoints points.
    // With a texture, `texturePixels` gives each point's texture position (top-left origin);
    // textures of 2048 px or more are refused (see the class comment).
    static constexpr int MaxPolygonPoints = 12;
    void DrawPolygon(const Node& node, const Texture* texture, const Vec2* localPoints, const Vec2* texturePixels,
                     int count, Color color);

    // A whole SDL texture of the caller's own (a video frame) onto a rect of the screen, with its
    // own blend mode and the alpha modulation given.
    void CopyTexture(SDL_Texture* texture, const SDL_Rect& screenRect, Uint8 alphaMod);

    // Whether any part of the local rect can show inside the current clip.
    bool IsVisible(const Node& node, const Rect& localRect) const;
    // The screen-space bounds of a local rect of the node (pixels, top-left origin).
    Rect ScreenBounds(const Node& node, const Rect& localRect) const;

    // Draw calls issued and pictures skipped as invisible since BeginFrame, and draws left out
    // at EndFrame because opaque drawing above covered them.
    int DrawCalls() const { return _drawCalls; }
    int Culled() const { return _culled; }
    int Covered() const { return _covered; }

    // --- Renderer side ----------------------------------------------------------------------
    // The helpers above record what to draw; EndFrame draws it, leaving out what opaque drawing
    // later in the frame covers whole and drawing fills and unscaled copies only where they show
    // (the same pixels, less work: a panel's middle under a card, the clear under a full-screen
    // picture). Nothing reaches the SDL renderer between the two.
    void BeginFrame(SDL_Renderer* renderer, const Camera* camera, int screenWidth, int screenHeight);
    // The screen filled with the colour, as the frame's first drawing.
    void Clear(Color color);
    void EndFrame();
    // Frees the scaled pictures kept for the next frames; the renderer calls it before it goes.
    void ReleaseKeptPictures();
    // Multiplies the alpha for a subtree; returns the previous value to restore with SetAlpha.
    float PushAlpha(float factor);
    void SetAlpha(float alpha) { _alpha = alpha; }
    // Narrows the clip to a screen rect for a subtree; false when nothing of it remains visible
    // (the clip is pushed all the same, so every PushClip is matched by a PopClip).
    bool PushClip(const Rect& screenRect);
    void PopClip();

private:
    // A node's local space as the screen sees it: screen = origin + x * axisX + y * axisY.
    struct ScreenFrame {
        Vec2 origin;
        Vec2 axisX;
        Vec2 axisY;
    };
    ScreenFrame FrameOf(const Node& node) const;
    static bool IsAxisAligned(const ScreenFrame& frame);
    void CopyQuad(const ScreenFrame& frame, const Texture& texture, const Rect& source, const Rect& localRect,
                  Color color);
    // One SDL drawing call of the frame, with the clip it is drawn under and the screen pixels it
    // touches (within that clip).
    struct Command {
        enum class Kind : std::uint8_t { Fill, Copy, CopyEx, Geometry };
        Kind kind = Kind::Fill;
        SDL_BlendMode blend = SDL_BLENDMODE_NONE;
        SDL_Color color{255, 255, 255, 255};  // the fill's colour, or the texture's modulation
        SDL_Texture* texture = nullptr;
        SDL_Rect source{};
        SDL_FRect destination{};
        double angle = 0.0;
        SDL_FPoint center{};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        int firstVertex = 0;
        int vertexCount = 0;
        int firstIndex = 0;
        int indexCount = 0;
        bool hasClip = false;
        SDL_Rect clip{};
        SDL_Rect bounds{};
        bool isOpaque = false;  // sets every pixel of bounds to an opaque colour
        // Along which axes a part of it gives the same pixels as the whole (a part keeps the
        // whole's extent along the others).
        bool splitsX = false;
        bool splitsY = false;
        bool isClear = false;
        // The Texture::Id of a scaled copy that may be drawn from a kept scaled picture.
        std::uint64_t scaledFrom = 0;
        // Worked out at EndFrame.
        bool isCovered = false;
        int firstPiece = 0;
        int pieceCount = 0;  // parts in _pieces to draw instead of the whole; 0: the whole
    };
    static constexpr std::size_t MaxPieces = 48;
    static constexpr std::size_t MaxOccluders = 32;
    static constexpr int MinOccluderPixels = 1024;

    void ApplyClip();
    // What the texels look like where a copy onto `destination` samples them.
    Texture::AreaLook LookOf(const Texture& texture, const Texture::Tile& tile, const SDL_Rect& texels,
                             const SDL_FRect& destination) const;
    // An axis-aligned copy of texels (whole-texture pixels) of one tile onto a whole-pixel
    // screen rect: left out where they are empty, a fill or an unblended copy where opaque.
    void CopyPiece(const Texture& texture, const Texture::Tile& tile, const SDL_Rect& texels,
                   const SDL_FRect& destination, SDL_Color color);
    void CopyRun(const Texture::Tile& tile, const SDL_Rect& texels, const SDL_FRect& destination, SDL_Color color,
                 const Texture::AreaLook& look, std::uint64_t textureId);
    // Where `part` of the texels lands when `texels` land on `destination`.
    static SDL_FRect PartOf(const SDL_FRect& destination, const SDL_Rect& texels, const SDL_Rect& part);
    // An axis-aligned copy of a texture's part onto a screen rect, cut to what is on screen.
    void CopyAligned(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& destination, SDL_Color color,
                     SDL_BlendMode blend, std::uint64_t textureId = 0);
    // Points the frame's scaled copies that have a kept scaled picture at it, making the ones
    // seen in the frame before.
    void ResolveScaledCopies();
    SDL_Texture* MakeScaledCopy(SDL_Texture* texture, const SDL_Rect& source, int width, int height);
    // Keeps the command when any of its screen bounds (x0, y0)-(x1, y1) shows in the clip.
    void Record(Command& command, float x0, float y0, float x1, float y1);
    void RecordFill(const SDL_FRect& rect, SDL_Color color);
    void RecordCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& destination, SDL_Color color,
                    SDL_BlendMode blend);
    void RecordGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int vertexCount,
                        const int* indices, int indexCount);
    // What of the rect the occluders leave uncovered, in `pieces`; false when that takes more
    // than MaxPieces rects (then it counts as showing whole).
    bool Remainder(const SDL_Rect& rect, std::vector<SDL_Rect>& pieces);
    void AddOccluder(const SDL_Rect& rect);
    // Whether the command can be drawn as these parts of its bounds instead of whole.
    static bool IsSplittableInto(const Command& command, const std::vector<SDL_Rect>& pieces);
    void Draw(const Command& command);

    SDL_Renderer* _renderer = nullptr;
    const Camera* _camera = nullptr;
    float _pixelsPerUnit = 1.0f;
    Vec2 _cameraCenter{0.0f};
    Vec2 _screenSize{0.0f};
    float _alpha = 1.0f;
    Rect _screen{};
    Rect _clip{};
    std::vector<Rect> _clipStack;
    int _drawCalls = 0;
    int _culled = 0;
    int _covered = 0;
    // The frame as recorded, and what EndFrame works out from it.
    std::vector<Command> _commands;
    std::vector<SDL_Vertex> _vertices;
    std::vector<int> _indices;
    std::vector<SDL_Rect> _occluders;
    std::vector<SDL_Rect> _pieces;
    std::vector<SDL_Rect> _scratch;
    bool _hasRecordedClip = false;
    SDL_Rect _recordedClip{};
    // Whether the renderer is SDL's software one, which needs copies cut at the screen's edge.
    bool _isSoftware = false;
    bool _knowsDriver = false;
    // Scaled copies reaching past the screen's edge, kept scaled (software renderer only).
    struct ScaledCopy {
        std::uint64_t textureId = 0;
        SDL_Texture* texture = nullptr;  // the tile copied from
        SDL_Rect source{};
        int width = 0;
        int height = 0;
        SDL_Texture* scaled = nullptr;  // nullptr while only seen once
        int lastUsed = 0;
    };
    static constexpr std::size_t MaxScaledCopies = 8;
    static constexpr int ScaledCopyFrames = 30;  // frames a kept picture outlives its last use
    static constexpr long long MaxKeptScreens = 4;  // kept pictures' pixels, in screens
    std::vector<ScaledCopy> _scaledCopies;
    int _frame = 0;
};

}  // namespace orvia
