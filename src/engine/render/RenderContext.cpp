#include "engine/render/RenderContext.h"

#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvia {

namespace {

// The software renderer's geometry path crashes on big textures mapped onto big triangles.
constexpr int MaxGeometryTextureSize = 2048;

Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(Color color, float alpha) {
    return {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a * alpha)};
}

bool IsEmpty(const Rect& rect) { return !(rect.width > 0.0f && rect.height > 0.0f); }

bool Touches(const Rect& a, const Rect& b) {
    return !IsEmpty(a) && !IsEmpty(b) && a.Overlaps(b);
}

// Snapping both edges (rather than the position and the size) keeps neighbouring pieces of a
// nine-slice or of a tiled picture seamless.
SDL_FRect Snapped(float x0, float y0, float x1, float y1) {
    const float left = std::round(x0);
    const float top = std::round(y0);
    return {left, top, std::round(x1) - left, std::round(y1) - top};
}

}  // namespace

Vec2 RenderContext::WorldToScreen(Vec2 world) const {
    const Vec2 offset = (world - _cameraCenter) * _pixelsPerUnit;
    return {offset.x + _screenSize.x * 0.5f, _screenSize.y * 0.5f - offset.y};
}

void RenderContext::BeginFrame(SDL_Renderer* renderer, const Camera* camera, int screenWidth, int screenHeight) {
    if (renderer != _renderer) {
        // Kept pictures belong to the renderer that made them (and went with it).
        _scaledCopies.clear();
    }
    if (renderer != _renderer || !_knowsDriver) {
        SDL_RendererInfo info{};
        _isSoftware = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                      std::string_view(info.name) == "software";
        _knowsDriver = renderer != nullptr;
    }
    _renderer = renderer;
    _camera = camera;
    _screenSize = {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    _pixelsPerUnit = camera ? camera->PixelsPerUnit() : 1.0f;
    _cameraCenter = camera && camera->GetNode() ? camera->GetNode()->WorldPosition() : Vec2(0.0f);
    _alpha = 1.0f;
    _screen = {0.0f, 0.0f, _screenSize.x, _screenSize.y};
    _clip = _screen;
    _clipStack.clear();
    _drawCalls = 0;
    _culled = 0;
    _covered = 0;
    _commands.clear();
    _vertices.clear();
    _indices.clear();
    _hasRecordedClip = false;
    if (_renderer) {
        SDL_RenderSetClipRect(_renderer, nullptr);
    }
}

float RenderContext::PushAlpha(float factor) {
    const float previous = _alpha;
    _alpha *= factor;
    return previous;
}

bool RenderContext::PushClip(const Rect& screenRect) {
    _clipStack.push_back(_clip);
    _clip = IsEmpty(_clip) ? _clip : _clip.Intersect(screenRect);
    ApplyClip();
    return !IsEmpty(_clip);
}

void RenderContext::PopClip() {
    if (_clipStack.empty()) {
        Log::Error("[Renderer] PopClip without a PushClip");
        return;
    }
    _clip = _clipStack.back();
    _clipStack.pop_back();
    ApplyClip();
}

void RenderContext::ApplyClip() {
    if (!_renderer) {
        return;
    }
    if (_clipStack.empty()) {
        _hasRecordedClip = false;
        return;
    }
    if (IsEmpty(_clip)) {
        // SDL reads an empty clip rect as "no clipping"; nothing is drawn under an empty clip
        // anyway (every helper checks it), so leave the last one in place.
        return;
    }
    const int left = static_cast<int>(std::floor(_clip.x));
    const int top = static_cast<int>(std::floor(_clip.y));
    const int right = static_cast<int>(std::ceil(_clip.x + _clip.width));
    const int bottom = static_cast<int>(std::ceil(_clip.y + _clip.height));
    _recordedClip = SDL_Rect{left, top, right - left, bottom - top};
    _hasRecordedClip = true;
}

RenderContext::ScreenFrame RenderContext::FrameOf(const Node& node) const {
    const Mat3& m = node.LocalToWorld();
    ScreenFrame frame;
    frame.origin = WorldToScreen(TransformPoint(m, Vec2(0.0f)));
    frame.axisX = Vec2(m[0][0], -m[0][1]) * _pixelsPerUnit;
    frame.axisY = Vec2(m[1][0], -m[1][1]) * _pixelsPerUnit;
    return frame;
}

bool RenderContext::IsAxisAligned(const ScreenFrame& frame) {
    constexpr float Epsilon = 1e-4f;
    return frame.axisX.x > 0.0f && frame.axisY.y < 0.0f && std::abs(frame.axisX.y) <= Epsilon * frame.axisX.x &&
           std::abs(frame.axisY.x) <= Epsilon * -frame.axisY.y;
}

Rect RenderContext::ScreenBounds(const Node& node, const Rect& localRect) const {
    const ScreenFrame frame = FrameOf(node);
    const Vec2 corners[4] = {
        frame.origin + localRect.x * frame.axisX + localRect.y * frame.axisY,
        frame.origin + localRect.x * frame.axisX + (localRect.y + localRect.height) * frame.axisY,
        frame.origin + (localRect.x + localRect.width) * frame.axisX + localRect.y * frame.axisY,
        frame.origin + (localRect.x + localRect.width) * frame.axisX + (localRect.y + localRect.height) * frame.axisY,
    };
    return Rect::Bounds(corners);
}

bool RenderContext::IsVisible(const Node& node, const Rect& localRect) const {
    return Touches(ScreenBounds(node, localRect), _clip);
}

void RenderContext::FillRect(const Node& node, const Rect& localRect, Color color) {
    const SDL_Color c = ToSdl(color, _alpha);
    if (!_renderer || c.a == 0 || IsEmpty(localRect)) {
        return;
    }
    if (!IsVisible(node, localRect)) {
        ++_culled;
        return;
    }
    const ScreenFrame frame = FrameOf(node);
    if (IsAxisAligned(frame)) {
        // An opaque fill gives the same pixels without blending, and the software renderer
        // then sets them in one sweep instead of mixing each with what lies beneath.
        const SDL_FRect rect = Snapped(frame.origin.x + localRect.x * frame.axisX.x,
                                       frame.origin.y + (localRect.y + localRect.height) * frame.axisY.y,
                                       frame.origin.x + (localRect.x + localRect.width) * frame.axisX.x,
                                       frame.origin.y + localRect.y * frame.axisY.y);
        RecordFill(rect, c);
        return;
    }
    const Vec2 points[4] = {
        {localRect.x, localRect.y},
        {localRect.x, localRect.y + localRect.height},
        {localRect.x + localRect.width, localRect.y + localRect.height},
        {localRect.x + localRect.width, localRect.y},
    };
    DrawPolygon(node, nullptr, points, nullptr, 4, color);
}

void RenderContext::DrawSprite(const Node& node, const Sprite& sprite, const Rect& localRect, Color color) {
    if (const Texture* texture = sprite.GetTexture().get()) {
        DrawTexture(node, *texture, sprite.PixelRect(), localRect, color);
    }
}

void RenderContext::DrawTexture(const Node& node, const Texture& texture, const Rect& source, const Rect& localRect,
                                Color color) {
    if (!_renderer || !texture.IsValid() || IsEmpty(localRect) || IsEmpty(source)) {
        return;
    }
    if (ToSdl(color, _alpha).a == 0) {
        return;
    }
    if (!IsVisible(node, localRect)) {
        ++_culled;
        return;
    }
    CopyQuad(FrameOf(node), texture, source, localRect, color);
}

void RenderContext::CopyQuad(const ScreenFrame& frame, const Texture& texture, const Rect& source,
                             const Rect& localRect, Color color) {
    const SDL_Color c = ToSdl(color, _alpha);
    const bool aligned = IsAxisAligned(frame);
    const float localPerSourceX = localRect.width / source.width;
    const float localPerSourceY = localRect.height / source.height;
    const float localTop = localRect.y + localRect.height;
    const bool geometryOk = !aligned && !texture.IsTiled() && texture.Width() < MaxGeometryTextureSize &&
                            texture.Height() < MaxGeometryTextureSize;

    for (const Texture::Tile& tile : texture.Tiles()) {
        const float tileRight = static_cast<float>(tile.rect.x + tile.rect.w);
        const float tileBottom = static_cast<float>(tile.rect.y + tile.rect.h);
        const float x0 = std::max(source.x, static_cast<float>(tile.rect.x));
        const float x1 = std::min(source.x + source.width, tileRight);
        const float y0 = std::max(source.y, static_cast<float>(tile.rect.y));
        const float y1 = std::min(source.y + source.height, tileBottom);
        // SDL takes whole source pixels: round the part to show to texel edges and place the
        // destination where exactly those texels belong, so nothing stretches or swims.
        const long sx0 = std::lround(x0);
        const long sx1 = std::lround(x1);
        const long sy0 = std::lround(y0);
        const long sy1 = std::lround(y1);
        if (sx1 <= sx0 || sy1 <= sy0) {
            continue;
        }
        const SDL_Rect src{static_cast<int>(sx0) - tile.rect.x, static_cast<int>(sy0) - tile.rect.y,
                           static_cast<int>(sx1 - sx0), static_cast<int>(sy1 - sy0)};
        const float lx0 = localRect.x + (static_cast<float>(sx0) - source.x) * localPerSourceX;
        const float lx1 = localRect.x + (static_cast<float>(sx1) - source.x) * localPerSourceX;
        const float lyTop = localTop - (static_cast<float>(sy0) - source.y) * localPerSourceY;
        const float lyBottom = localTop - (static_cast<float>(sy1) - source.y) * localPerSourceY;

        const SDL_Rect texels{static_cast<int>(sx0), static_cast<int>(sy0), src.w, src.h};
        if (aligned) {
            const SDL_FRect dst = Snapped(frame.origin.x + lx0 * frame.axisX.x, frame.origin.y + lyTop * frame.axisY.y,
                                          frame.origin.x + lx1 * frame.axisX.x,
                                          frame.origin.y + lyBottom * frame.axisY.y);
            if (dst.w > 0.0f && dst.h > 0.0f) {
                CopyPiece(texture, tile, texels, dst, c);
            }
            continue;
        }
        // Opaque pixels give the same result copied as blended, and the software renderer copies
        // them several times faster.
        const Texture::AreaLook look =
            c.a == 255 ? (tile.isOpaque ? Texture::AreaLook{true, false, false, 0} : texture.Look(texels))
                       : Texture::AreaLook{};
        const SDL_BlendMode blend = look.isOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (geometryOk) {
            // Turned pictures of modest size go through the geometry path: pieces that share an
            // edge share its vertices exactly, where separately rotated copies leave seams.
            const Vec2 corners[4] = {
                frame.origin + lx0 * frame.axisX + lyTop * frame.axisY,
                frame.origin + lx1 * frame.axisX + lyTop * frame.axisY,
                frame.origin + lx1 * frame.axisX + lyBottom * frame.axisY,
                frame.origin + lx0 * frame.axisX + lyBottom * frame.axisY,
            };
            const float u0 = static_cast<float>(sx0) / texture.Width();
            const float u1 = static_cast<float>(sx1) / texture.Width();
            const float v0 = static_cast<float>(sy0) / texture.Height();
            const float v1 = static_cast<float>(sy1) / texture.Height();
            const SDL_FPoint uv[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
            SDL_Vertex vertices[4];
            for (int i = 0; i < 4; ++i) {
                vertices[i].position = {corners[i].x, corners[i].y};
                vertices[i].color = c;
                vertices[i].tex_coord = uv[i];
            }
            static constexpr int Indices[6] = {0, 1, 2, 0, 2, 3};
            RecordGeometry(tile.texture, blend, vertices, 4, Indices, 6);
        } else {
            // Lay the piece out unrotated around the node's pivot, then let SDL turn it about
            // that pivot; every piece of the picture shares the pivot, so they stay joined.
            const float scaleX = glm::length(frame.axisX);
            const float scaleY = glm::length(frame.axisY);
            if (scaleX <= 0.0f || scaleY <= 0.0f) {
                return;
            }
            const Vec2 along = frame.axisX / scaleX;
            const Vec2 down(-along.y, along.x);
            const bool mirrored = glm::dot(frame.axisY, down) > 0.0f;
            const float u0 = lx0 * scaleX;
            const float u1 = lx1 * scaleX;
            const float v0 = mirrored ? lyBottom * scaleY : -lyTop * scaleY;
            const float v1 = mirrored ? lyTop * scaleY : -lyBottom * scaleY;
            const SDL_FRect dst{frame.origin.x + u0, frame.origin.y + v0, u1 - u0, v1 - v0};
            const SDL_FPoint center{-u0, -v0};
            const double angle = glm::degrees(std::atan2(along.y, along.x));
            Command command;
            command.kind = Command::Kind::CopyEx;
            command.texture = tile.texture;
            command.color = c;
            command.blend = blend;
            command.source = src;
            command.destination = dst;
            command.angle = angle;
            command.center = center;
            command.flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
            // Turned about the pivot, the copy stays within the circle its farthest corner sweeps.
            const Vec2 pivot(dst.x + center.x, dst.y + center.y);
            const float radius = std::hypot(std::max(std::abs(center.x), std::abs(dst.w - center.x)),
                                            std::max(std::abs(center.y), std::abs(dst.h - center.y)));
            Record(command, pivot.x - radius, pivot.y - radius, pivot.x + radius, pivot.y + radius);
        }
    }
}

namespace {

// One axis of a scaled copy cut where the screen ends: the texels [first, last) of the source,
// drawn from `from` to `to` on screen.
struct Span {
    int first = 0;
    int last = 0;
    float from = 0.0f;
    float to = 0.0f;
};

// Cuts `count` texels starting at `origin`, drawn over [start, end) on screen, into the texel
// that crosses the screen's low edge, the whole texels inside [0, limit), and the texel that
// crosses the high edge; texels wholly off screen are dropped. Edges are rounded as Snapped
// rounds them, so the pieces meet without a seam. Returns how many spans it wrote.
int CutAtScreen(int origin, int count, float start, float end, float limit, Span (&out)[3]) {
    const float step = (end - start) / static_cast<float>(count);
    const auto edge = [&](int texel) { return std::round(start + static_cast<float>(texel) * step); };
    const int firstVisible = std::clamp(static_cast<int>(std::floor(-start / step)), 0, count);
    const int lastVisible = std::clamp(static_cast<int>(std::ceil((limit - start) / step)), 0, count);
    int low = firstVisible;
    int high = lastVisible;
    int written = 0;
    const auto add = [&](int first, int last) {
        if (last > first && edge(last) > edge(first)) {
            out[written++] = {origin + first, origin + last, edge(first), edge(last)};
        }
    };
    if (low < high && edge(low) < 0.0f) {
        add(low, low + 1);
        ++low;
    }
    const bool highCrosses = low < high && edge(high) > limit;
    if (highCrosses) {
        --high;
    }
    add(low, high);
    if (highCrosses) {
        add(high, high + 1);
    }
    return written;
}

}  // namespace

Texture::AreaLook RenderContext::LookOf(const Texture& texture, const Texture::Tile& tile, const SDL_Rect& texels,
                                        const SDL_FRect& destination) const {
    if (tile.isOpaque) {
        return {true, false, false, 0};
    }
    // GL filters each pixel from the texels around where it lands, so along a scaled axis the
    // texels next to the area count too; the software renderer scales the area on its own.
    SDL_Rect area = texels;
    if (!_isSoftware) {
        if (destination.w != static_cast<float>(texels.w)) {
            area.x -= 1;
            area.w += 2;
        }
        if (destination.h != static_cast<float>(texels.h)) {
            area.y -= 1;
            area.h += 2;
        }
    }
    return texture.Look(area);
}

void RenderContext::CopyPiece(const Texture& texture, const Texture::Tile& tile, const SDL_Rect& texels,
                              const SDL_FRect& destination, SDL_Color color) {
    const Texture::AreaLook look = LookOf(texture, tile, texels, destination);
    if (look.isTransparent) {
        // Blending texels without alpha leaves every pixel as it was.
        return;
    }
    const bool unscaledX = destination.w == static_cast<float>(texels.w);
    const bool unscaledY = destination.h == static_cast<float>(texels.h);
    if (look.isOpaque || color.a != 255 || !texture.KnowsBlocks() || (!unscaledX && !unscaledY)) {
        CopyRun(tile, texels, destination, color, look, texture.Id());
        return;
    }
    // A nine-slice side is opaque but for its anti-aliased rim: along an axis where each texel is
    // one pixel the piece is cut, block by block, into runs that are opaque (copied, or filled
    // when of one colour), empty (left out) or neither (blended), which draw the same pixels as
    // the whole. Opaque runs also hide what lies beneath from EndFrame.
    const bool alongX = unscaledX;
    const int first = alongX ? texels.x : texels.y;
    const int end = first + (alongX ? texels.w : texels.h);
    const auto part = [&](int from, int to) {
        return alongX ? SDL_Rect{from, texels.y, to - from, texels.h} : SDL_Rect{texels.x, from, texels.w, to - from};
    };
    const auto kindOf = [](const Texture::AreaLook& l) {
        return l.isTransparent ? 0 : l.isOpaque && l.isUniform ? 1 : l.isOpaque ? 2 : 3;
    };
    int runStart = first;
    Texture::AreaLook runLook{};
    for (int at = first; at < end;) {
        const int next = std::min(end, (at / Texture::BlockSize + 1) * Texture::BlockSize);
        const SDL_Rect block = part(at, next);
        const Texture::AreaLook blockLook = LookOf(texture, tile, block, alongX ? SDL_FRect{0.0f, 0.0f, static_cast<float>(block.w), destination.h}
                                                                               : SDL_FRect{0.0f, 0.0f, destination.w, static_cast<float>(block.h)});
        const bool joins = at > first && kindOf(blockLook) == kindOf(runLook) &&
                           (kindOf(runLook) != 1 || blockLook.colour == runLook.colour);
        if (at > first && !joins) {
            const SDL_Rect run = part(runStart, at);
            CopyRun(tile, run, PartOf(destination, texels, run), color, runLook, texture.Id());
            runStart = at;
        }
        if (!joins) {
            runLook = blockLook;
        }
        at = next;
    }
    const SDL_Rect run = part(runStart, end);
    CopyRun(tile, run, PartOf(destination, texels, run), color, runLook, texture.Id());
}

SDL_FRect RenderContext::PartOf(const SDL_FRect& destination, const SDL_Rect& texels, const SDL_Rect& part) {
    // Only cut along unscaled axes: the other one keeps the whole's extent.
    SDL_FRect result = destination;
    if (destination.w == static_cast<float>(texels.w)) {
        result.x += static_cast<float>(part.x - texels.x);
        result.w = static_cast<float>(part.w);
    }
    if (destination.h == static_cast<float>(texels.h)) {
        result.y += static_cast<float>(part.y - texels.y);
        result.h = static_cast<float>(part.h);
    }
    return result;
}

void RenderContext::CopyRun(const Texture::Tile& tile, const SDL_Rect& texels, const SDL_FRect& destination,
                            SDL_Color color, const Texture::AreaLook& look, std::uint64_t textureId) {
    if (look.isTransparent) {
        return;
    }
    const bool opaque = look.isOpaque && color.a == 255;
    if (opaque && look.isUniform && color.r == 255 && color.g == 255 && color.b == 255) {
        // One opaque colour scaled is that colour: a fill sets the same pixels in one sweep,
        // where the software renderer would scale them one by one and llvmpipe sample them.
        RecordFill(destination, SDL_Color{static_cast<Uint8>(look.colour >> 16), static_cast<Uint8>(look.colour >> 8),
                                          static_cast<Uint8>(look.colour), 255});
        return;
    }
    // Opaque pixels give the same result copied as blended, and copies are several times faster.
    const SDL_Rect source{texels.x - tile.rect.x, texels.y - tile.rect.y, texels.w, texels.h};
    CopyAligned(tile.texture, source, destination, color, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND,
                textureId);
}

void RenderContext::CopyAligned(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& destination,
                                SDL_Color color, SDL_BlendMode blend, std::uint64_t textureId) {
    // SDL's software renderer scales a copy that reaches past the edge of the screen into a
    // temporary surface of the copy's whole size, then copies the part that shows: a picture
    // zoomed in three times is scaled whole, ten times the pixels on screen, every frame. Cut
    // to the texels that land on screen, the inside is scaled straight onto the screen and only
    // the strips of the one texel crossing each edge still take the detour. The cut pieces are
    // sampled a fraction of a pixel apart from the whole (SDL's scaler starts afresh at each
    // piece), so copies that cost no more than two screens' worth of pixels are left whole:
    // a picture at rest looks exactly as it always did, and only a zoomed-in one is cut.
    const bool scaled = static_cast<float>(source.w) != destination.w || static_cast<float>(source.h) != destination.h;
    const bool inside = destination.x >= 0.0f && destination.y >= 0.0f && destination.x + destination.w <= _screen.width &&
                        destination.y + destination.h <= _screen.height;
    const bool large = destination.w * destination.h > 2.0f * _screen.width * _screen.height;
    if (!scaled || inside || !_isSoftware) {
        RecordCopy(texture, source, destination, color, blend);
        return;
    }
    if (!large) {
        // Scaled whole all the same, but the scaled picture is kept (see ResolveScaledCopies).
        const std::size_t before = _commands.size();
        RecordCopy(texture, source, destination, color, blend);
        if (_commands.size() > before && textureId != 0) {
            _commands.back().scaledFrom = textureId;
        }
        return;
    }
    Span columns[3];
    Span rows[3];
    const int columnCount = CutAtScreen(source.x, source.w, destination.x, destination.x + destination.w, _screen.width, columns);
    const int rowCount = CutAtScreen(source.y, source.h, destination.y, destination.y + destination.h, _screen.height, rows);
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const SDL_Rect src{columns[column].first, rows[row].first, columns[column].last - columns[column].first,
                               rows[row].last - rows[row].first};
            const SDL_FRect dst{columns[column].from, rows[row].from, columns[column].to - columns[column].from,
                                rows[row].to - rows[row].from};
            RecordCopy(texture, src, dst, color, blend);
        }
    }
}

void RenderContext::DrawSliced(const Node& node, const Sprite& sprite, const Rect& localRect, float unitsPerPixel,
                               Color color, bool fillCenter) {
    const Texture* texture = sprite.GetTexture().get();
    if (!_renderer || !texture || !texture->IsValid() || IsEmpty(localRect)) {
        return;
    }
    if (ToSdl(color, _alpha).a == 0) {
        return;
    }
    if (!IsVisible(node, localRect)) {
        ++_culled;
        return;
    }
    const Rect px = sprite.PixelRect();
    const SpriteBorder border = sprite.Border();
    float left = border.left * unitsPerPixel;
    float right = border.right * unitsPerPixel;
    float bottom = border.bottom * unitsPerPixel;
    float top = border.top * unitsPerPixel;
    // A rect smaller than its borders shrinks the corners alike rather than overlapping them.
    if (left + right > localRect.width && left + right > 0.0f) {
        const float shrink = localRect.width / (left + right);
        left *= shrink;
        right *= shrink;
    }
    if (bottom + top > localRect.height && bottom + top > 0.0f) {
        const float shrink = localRect.height / (bottom + top);
        bottom *= shrink;
        top *= shrink;
    }
    const float sourceX[4] = {px.x, px.x + border.left, px.x + px.width - border.right, px.x + px.width};
    const float sourceY[4] = {px.y, px.y + border.top, px.y + px.height - border.bottom, px.y + px.height};
    const float localX[4] = {localRect.x, localRect.x + left, localRect.x + localRect.width - right,
                             localRect.x + localRect.width};
    const float localY[4] = {localRect.y + localRect.height, localRect.y + localRect.height - top,
                             localRect.y + bottom, localRect.y};
    const ScreenFrame frame = FrameOf(node);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            if (row == 1 && column == 1 && !fillCenter) {
                continue;
            }
            const Rect source{sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                              sourceY[row + 1] - sourceY[row]};
            const Rect local{localX[column], localY[row + 1], localX[column + 1] - localX[column],
                             localY[row] - localY[row + 1]};
            if (IsEmpty(source) || IsEmpty(local)) {
                continue;
            }
            CopyQuad(frame, *texture, source, local, color);
        }
    }
}

// --- Recording and drawing the frame -------------------------------------------------------

namespace {

bool Intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool IsWhole(float value) { return value == std::floor(value); }

}  // namespace

void RenderContext::Record(Command& command, float x0, float y0, float x1, float y1) {
    SDL_Rect bounds{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), 0, 0};
    bounds.w = static_cast<int>(std::ceil(x1)) - bounds.x;
    bounds.h = static_cast<int>(std::ceil(y1)) - bounds.y;
    const SDL_Rect screen{0, 0, static_cast<int>(_screen.width), static_cast<int>(_screen.height)};
    SDL_Rect visible{};
    command.hasClip = _hasRecordedClip;
    command.clip = _recordedClip;
    if (!SDL_IntersectRect(&bounds, _hasRecordedClip ? &_recordedClip : &screen, &visible)) {
        return;
    }
    command.bounds = visible;
    _commands.push_back(command);
}

void RenderContext::RecordFill(const SDL_FRect& rect, SDL_Color color) {
    Command command;
    command.kind = Command::Kind::Fill;
    command.color = color;
    // An opaque fill gives the same pixels without blending, and the software renderer then sets
    // them in one sweep instead of mixing each with what lies beneath.
    command.blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    command.destination = rect;
    const bool whole = IsWhole(rect.x) && IsWhole(rect.y) && IsWhole(rect.w) && IsWhole(rect.h);
    command.isOpaque = whole && color.a == 255;
    // Every pixel of a fill is worked out alone, so any part of it can be drawn by itself.
    command.splitsX = whole;
    command.splitsY = whole;
    Record(command, rect.x, rect.y, rect.x + rect.w, rect.y + rect.h);
}

void RenderContext::RecordCopy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& destination,
                               SDL_Color color, SDL_BlendMode blend) {
    Command command;
    command.kind = Command::Kind::Copy;
    command.texture = texture;
    command.color = color;
    command.blend = blend;
    command.source = source;
    command.destination = destination;
    const bool whole = IsWhole(destination.x) && IsWhole(destination.y) && IsWhole(destination.w) &&
                       IsWhole(destination.h);
    // Copied (not blended) from opaque texels, every pixel of the rect ends up opaque.
    command.isOpaque = whole && blend == SDL_BLENDMODE_NONE;
    // Along an axis where each texel is one pixel, a part of the copy gives the same pixels as
    // the whole. So it does along an axis that stretches one texel (a nine-slice's side) in the
    // software renderer, which repeats that texel; GL mixes it with its neighbours by where in
    // the copy a pixel lies, so there a part must keep the whole's extent.
    const auto splits = [&](int texels, float pixels) {
        return whole && (static_cast<float>(texels) == pixels || (texels == 1 && _isSoftware));
    };
    command.splitsX = splits(source.w, destination.w);
    command.splitsY = splits(source.h, destination.h);
    Record(command, destination.x, destination.y, destination.x + destination.w, destination.y + destination.h);
}

void RenderContext::RecordGeometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                                   int vertexCount, const int* indices, int indexCount) {
    Command command;
    command.kind = Command::Kind::Geometry;
    command.texture = texture;
    command.blend = blend;
    command.firstVertex = static_cast<int>(_vertices.size());
    command.vertexCount = vertexCount;
    command.firstIndex = static_cast<int>(_indices.size());
    command.indexCount = indexCount;
    float x0 = 1e30f;
    float y0 = 1e30f;
    float x1 = -1e30f;
    float y1 = -1e30f;
    for (int i = 0; i < vertexCount; ++i) {
        x0 = std::min(x0, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y);
        x1 = std::max(x1, vertices[i].position.x);
        y1 = std::max(y1, vertices[i].position.y);
    }
    const std::size_t before = _commands.size();
    Record(command, x0, y0, x1, y1);
    if (_commands.size() > before) {
        _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
        _indices.insert(_indices.end(), indices, indices + indexCount);
    }
}

void RenderContext::Clear(Color color) {
    const bool clipped = _hasRecordedClip;
    _hasRecordedClip = false;
    RecordFill({0.0f, 0.0f, _screen.width, _screen.height},
               SDL_Color{static_cast<Uint8>(color.r * 255.0f + 0.5f), static_cast<Uint8>(color.g * 255.0f + 0.5f),
                         static_cast<Uint8>(color.b * 255.0f + 0.5f), 255});
    _hasRecordedClip = clipped;
    if (!_commands.empty()) {
        Command& clear = _commands.back();
        clear.isClear = true;
        // GL clears a whole screen faster than it fills any part of it.
        clear.splitsX = _isSoftware;
        clear.splitsY = _isSoftware;
    }
}

void RenderContext::CopyTexture(SDL_Texture* texture, const SDL_Rect& screenRect, Uint8 alphaMod) {
    if (!_renderer || !texture || screenRect.w <= 0 || screenRect.h <= 0) {
        return;
    }
    int width = 0;
    int height = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    SDL_GetTextureBlendMode(texture, &blend);
    RecordCopy(texture, SDL_Rect{0, 0, width, height},
               SDL_FRect{static_cast<float>(screenRect.x), static_cast<float>(screenRect.y),
                         static_cast<float>(screenRect.w), static_cast<float>(screenRect.h)},
               SDL_Color{255, 255, 255, alphaMod}, blend);
    if (!_commands.empty() && _commands.back().texture == texture) {
        // Its pixels are the caller's to know: never taken as covering what lies beneath.
        _commands.back().isOpaque = false;
    }
}

bool RenderContext::Remainder(const SDL_Rect& rect, std::vector<SDL_Rect>& pieces) {
    pieces.clear();
    pieces.push_back(rect);
    for (const SDL_Rect& occluder : _occluders) {
        const std::size_t count = pieces.size();
        for (std::size_t i = 0; i < count; ++i) {
            const SDL_Rect piece = pieces[i];
            if (!Intersects(piece, occluder)) {
                pieces.push_back(piece);
                continue;
            }
            // What is left of the piece around the occluder: the bands above and below it across
            // the piece's width, then the parts left and right of it between them.
            const int top = std::max(piece.y, occluder.y);
            const int bottom = std::min(piece.y + piece.h, occluder.y + occluder.h);
            if (occluder.y > piece.y) {
                pieces.push_back({piece.x, piece.y, piece.w, occluder.y - piece.y});
            }
            if (occluder.y + occluder.h < piece.y + piece.h) {
                pieces.push_back({piece.x, bottom, piece.w, piece.y + piece.h - bottom});
            }
            if (occluder.x > piece.x) {
                pieces.push_back({piece.x, top, occluder.x - piece.x, bottom - top});
            }
            if (occluder.x + occluder.w < piece.x + piece.w) {
                const int left = occluder.x + occluder.w;
                pieces.push_back({left, top, piece.x + piece.w - left, bottom - top});
            }
        }
        pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(count));
        if (pieces.empty()) {
            return true;
        }
        if (pieces.size() > MaxPieces) {
            return false;
        }
    }
    return true;
}

void RenderContext::AddOccluder(const SDL_Rect& rect) {
    if (rect.w * rect.h < MinOccluderPixels) {
        return;
    }
    if (_occluders.size() < MaxOccluders) {
        _occluders.push_back(rect);
        return;
    }
    // Full: a bigger one takes the place of the smallest.
    auto smallest = std::min_element(_occluders.begin(), _occluders.end(),
                                     [](const SDL_Rect& a, const SDL_Rect& b) { return a.w * a.h < b.w * b.h; });
    if (smallest->w * smallest->h < rect.w * rect.h) {
        *smallest = rect;
    }
}

bool RenderContext::IsSplittableInto(const Command& command, const std::vector<SDL_Rect>& pieces) {
    if (!command.splitsX && !command.splitsY) {
        return false;
    }
    for (const SDL_Rect& piece : pieces) {
        if ((!command.splitsX && (piece.x != command.bounds.x || piece.w != command.bounds.w)) ||
            (!command.splitsY && (piece.y != command.bounds.y || piece.h != command.bounds.h))) {
            return false;
        }
    }
    return true;
}

void RenderContext::ReleaseKeptPictures() {
    for (const ScaledCopy& copy : _scaledCopies) {
        if (copy.scaled) {
            SDL_DestroyTexture(copy.scaled);
        }
    }
    _scaledCopies.clear();
}

SDL_Texture* RenderContext::MakeScaledCopy(SDL_Texture* texture, const SDL_Rect& source, int width, int height) {
    SDL_Texture* scaled = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!scaled) {
        return nullptr;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, scaled) != 0) {
        SDL_DestroyTexture(scaled);
        return nullptr;
    }
    // What SDL does itself with such a copy, every frame: scale it whole, unblended and
    // unmodulated, into a surface of its size (then blend that onto the screen).
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const SDL_Rect whole{0, 0, width, height};
    SDL_RenderCopy(_renderer, texture, &source, &whole);
    SDL_SetRenderTarget(_renderer, previous);
    return scaled;
}

void RenderContext::ResolveScaledCopies() {
    // SDL's software renderer scales a copy that reaches past the screen's edge into a new
    // surface of the copy's whole size every time, then blends the part that shows: a picture
    // panned at its first zoom is scaled whole, off-screen parts and all, each frame. Kept
    // scaled, it is blended straight from that picture, the same pixels. A copy is kept from
    // its second frame on, so one that changes size every frame (a pinch) is never made, and
    // it goes once unused for ScaledCopyFrames frames (a pan alternates between two sizes).
    ++_frame;
    for (Command& command : _commands) {
        if (command.scaledFrom == 0) {
            continue;
        }
        const int width = static_cast<int>(command.destination.w);
        const int height = static_cast<int>(command.destination.h);
        auto kept = std::find_if(_scaledCopies.begin(), _scaledCopies.end(), [&](const ScaledCopy& copy) {
            return copy.textureId == command.scaledFrom && copy.texture == command.texture &&
                   SDL_RectEquals(&copy.source, &command.source) && copy.width == width && copy.height == height;
        });
        if (kept == _scaledCopies.end()) {
            const ScaledCopy seen{command.scaledFrom, command.texture, command.source, width, height, nullptr, _frame};
            if (_scaledCopies.size() < MaxScaledCopies) {
                _scaledCopies.push_back(seen);
            } else {
                // Full: it takes the place of the copy seen longest ago that was never made.
                ScaledCopy* oldest = nullptr;
                for (ScaledCopy& copy : _scaledCopies) {
                    if (!copy.scaled && (!oldest || copy.lastUsed < oldest->lastUsed)) {
                        oldest = &copy;
                    }
                }
                if (oldest) {
                    *oldest = seen;
                }
            }
            continue;
        }
        kept->lastUsed = _frame;
        if (!kept->scaled) {
            long long keptPixels = 0;
            for (const ScaledCopy& copy : _scaledCopies) {
                keptPixels += copy.scaled ? static_cast<long long>(copy.width) * copy.height : 0;
            }
            const auto screenPixels = static_cast<long long>(_screen.width * _screen.height);
            if (keptPixels + static_cast<long long>(width) * height > MaxKeptScreens * screenPixels) {
                continue;
            }
            kept->scaled = MakeScaledCopy(command.texture, command.source, width, height);
            if (!kept->scaled) {
                continue;
            }
        }
        command.texture = kept->scaled;
        command.source = {0, 0, width, height};
        command.splitsX = true;
        command.splitsY = true;
    }
    for (std::size_t i = _scaledCopies.size(); i-- > 0;) {
        if (_frame - _scaledCopies[i].lastUsed > ScaledCopyFrames) {
            if (_scaledCopies[i].scaled) {
                SDL_DestroyTexture(_scaledCopies[i].scaled);
            }
            _scaledCopies.erase(_scaledCopies.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void RenderContext::EndFrame() {
    ResolveScaledCopies();
    // From the top down: what the opaque drawing above covers is left out, and fills and
    // unscaled copies that are partly covered are drawn in the parts that show.
    _occluders.clear();
    _pieces.clear();
    for (std::size_t i = _commands.size(); i-- > 0;) {
        Command& command = _commands[i];
        bool touched = false;
        for (const SDL_Rect& occluder : _occluders) {
            if (Intersects(occluder, command.bounds)) {
                touched = true;
                if (Contains(occluder, command.bounds)) {
                    command.isCovered = true;
                    break;
                }
            }
        }
        if (!command.isCovered && touched && Remainder(command.bounds, _scratch)) {
            if (_scratch.empty()) {
                command.isCovered = true;
            } else if (IsSplittableInto(command, _scratch)) {
                command.firstPiece = static_cast<int>(_pieces.size());
                command.pieceCount = static_cast<int>(_scratch.size());
                _pieces.insert(_pieces.end(), _scratch.begin(), _scratch.end());
            }
        }
        if (command.isCovered) {
            ++_covered;
            continue;
        }
        if (command.isOpaque) {
            AddOccluder(command.bounds);
        }
    }

    bool hasClip = false;
    SDL_Rect clip{};
    SDL_RenderSetClipRect(_renderer, nullptr);
    for (const Command& command : _commands) {
        if (command.isCovered) {
            continue;
        }
        if (command.hasClip != hasClip || (hasClip && !SDL_RectEquals(&clip, &command.clip))) {
            hasClip = command.hasClip;
            clip = command.clip;
            SDL_RenderSetClipRect(_renderer, hasClip ? &clip : nullptr);
        }
        Draw(command);
    }
    SDL_RenderSetClipRect(_renderer, nullptr);
    _commands.clear();
}

void RenderContext::Draw(const Command& command) {
    const SDL_Rect* parts = command.pieceCount > 0 ? &_pieces[static_cast<std::size_t>(command.firstPiece)] : nullptr;
    switch (command.kind) {
        case Command::Kind::Fill: {
            SDL_SetRenderDrawBlendMode(_renderer, command.blend);
            SDL_SetRenderDrawColor(_renderer, command.color.r, command.color.g, command.color.b, command.color.a);
            if (command.isClear && !parts) {
                SDL_RenderClear(_renderer);
            } else if (parts) {
                SDL_RenderFillRects(_renderer, parts, command.pieceCount);
            } else {
                SDL_RenderFillRectF(_renderer, &command.destination);
            }
            break;
        }
        case Command::Kind::Copy:
        case Command::Kind::CopyEx: {
            SDL_SetTextureColorMod(command.texture, command.color.r, command.color.g, command.color.b);
            SDL_SetTextureAlphaMod(command.texture, command.color.a);
            SDL_SetTextureBlendMode(command.texture, command.blend);
            if (command.kind == Command::Kind::CopyEx) {
                SDL_RenderCopyExF(_renderer, command.texture, &command.source, &command.destination, command.angle,
                                  &command.center, command.flip);
            } else if (parts) {
                for (int i = 0; i < command.pieceCount; ++i) {
                    SDL_Rect source = command.source;
                    SDL_FRect destination = command.destination;
                    // Along an axis that splits, the part's own texels (one a pixel) or the one
                    // stretched texel; along the other the whole's extent, which the clip cuts.
                    if (command.splitsX) {
                        if (command.source.w > 1 || command.destination.w == 1.0f) {
                            source.x += parts[i].x - static_cast<int>(command.destination.x);
                            source.w = parts[i].w;
                        }
                        destination.x = static_cast<float>(parts[i].x);
                        destination.w = static_cast<float>(parts[i].w);
                    }
                    if (command.splitsY) {
                        if (command.source.h > 1 || command.destination.h == 1.0f) {
                            source.y += parts[i].y - static_cast<int>(command.destination.y);
                            source.h = parts[i].h;
                        }
                        destination.y = static_cast<float>(parts[i].y);
                        destination.h = static_cast<float>(parts[i].h);
                    }
                    SDL_RenderCopyF(_renderer, command.texture, &source, &destination);
                }
            } else {
                SDL_RenderCopyF(_renderer, command.texture, &command.source, &command.destination);
            }
            break;
        }
        case Command::Kind::Geometry: {
            if (command.texture) {
                SDL_SetTextureColorMod(command.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(command.texture, 255);
                SDL_SetTextureBlendMode(command.texture, command.blend);
            }
            SDL_SetRenderDrawBlendMode(_renderer, command.blend);
            SDL_RenderGeometry(_renderer, command.texture, &_vertices[static_cast<std::size_t>(command.firstVertex)],
                               command.vertexCount, &_indices[static_cast<std::size_t>(command.firstIndex)],
                               command.indexCount);
            break;
        }
    }
    if (!command.isClear) {
        _drawCalls += parts && command.kind != Command::Kind::Fill ? command.pieceCount : 1;
    }
}

void RenderContext::DrawPolygon(const Node& node, const Texture* texture, const Vec2* localPoints,
                                const Vec2* texturePixels, int count, Color color) {
    const SDL_Color c = ToSdl(color, _alpha);
    if (!_renderer || c.a == 0 || count < 3 || count > MaxPolygonPoints) {
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = texture->SdlTexture();
        if (!sdlTexture || !texturePixels) {
            return;
        }
        if (texture->Width() >= MaxGeometryTextureSize || texture->Height() >= MaxGeometryTextureSize) {
            static bool warned = false;
            if (!warned) {
                warned = true;
                Log::Warning("[Renderer] A {}x{} texture is too big for a polygon; it is not drawn",
                             texture->Width(), texture->Height());
            }
            return;
        }
    }
    const ScreenFrame frame = FrameOf(node);
    SDL_Vertex vertices[MaxPolygonPoints];
    Vec2 min(1e30f);
    Vec2 max(-1e30f);
    for (int i = 0; i < count; ++i) {
        const Vec2 screen = frame.origin + localPoints[i].x * frame.axisX + localPoints[i].y * frame.axisY;
        min = glm::min(min, screen);
        max = glm::max(max, screen);
        vertices[i].position = {screen.x, screen.y};
        vertices[i].color = c;
        vertices[i].tex_coord = texture ? SDL_FPoint{texturePixels[i].x / static_cast<float>(texture->Width()),
                                                     texturePixels[i].y / static_cast<float>(texture->Height())}
                                        : SDL_FPoint{0.0f, 0.0f};
    }
    if (!Touches(Rect::MinMax(min, max), _clip)) {
        ++_culled;
        return;
    }
    int indices[(MaxPolygonPoints - 2) * 3];
    int indexCount = 0;
    for (int i = 1; i + 1 < count; ++i) {
        indices[indexCount++] = 0;
        indices[indexCount++] = i;
        indices[indexCount++] = i + 1;
    }
    RecordGeometry(sdlTexture, SDL_BLENDMODE_BLEND, vertices, count, indices, indexCount);
}

}  // namespace orvia
