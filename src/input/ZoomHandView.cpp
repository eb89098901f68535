#include "input/ZoomHandView.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tweens.h"
#include "engine/widgets/Image.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace orvia {

namespace {

// The hand is drawn at twice its canvas size: the canvas is 1080 wide, a 1440-pixel-wide screen
// shows it a third larger.
constexpr int PicturePixels = 440;
constexpr float DrawScale = PicturePixels / 256.0f;

struct Rgb {
    float r, g, b;
};
constexpr Rgb Skin{255.0f, 226.0f, 196.0f};
constexpr Rgb Knuckle{246.0f, 205.0f, 172.0f};
constexpr Rgb Nail{255.0f, 242.0f, 236.0f};
constexpr Rgb Ink{74.0f, 52.0f, 46.0f};
constexpr Rgb Cuff{92.0f, 146.0f, 214.0f};
// Outline width in the 256-unit drawing.
constexpr float Outline = 5.0f;

struct Vec {
    float x, y;
};

float Length(float x, float y) { return std::sqrt(x * x + y * y); }

// Distance from p to a capsule (a thick segment) from a to b, negative inside.
float Capsule(Vec p, Vec a, Vec b, float radius) {
    const float abx = b.x - a.x;
    const float aby = b.y - a.y;
    const float lengthSquared = abx * abx + aby * aby;
    const float t =
        lengthSquared > 0.0f ? std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return Length(p.x - (a.x + abx * t), p.y - (a.y + aby * t)) - radius;
}

// Distance from p to a rounded rectangle turned by `degrees` about its centre.
float Box(Vec p, Vec center, Vec half, float radius, float degrees) {
    const float angle = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float lx = (p.x - center.x) * c + (p.y - center.y) * s;
    const float ly = -(p.x - center.x) * s + (p.y - center.y) * c;
    const float qx = std::abs(lx) - (half.x - radius);
    const float qy = std::abs(ly) - (half.y - radius);
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

// One part of the drawing, from the back to the front; each is outlined where it lies over the
// parts behind it, which is what separates the fingers.
struct Part {
    enum class Kind { Capsule, Box } kind;
    Vec a, b;  // the capsule's ends, or the box's centre and half size
    float radius;
    float degrees;
    Rgb fill;

    float Distance(Vec p) const {
        return kind == Kind::Capsule ? Capsule(p, a, b, radius) : Box(p, a, b, radius, degrees);
    }
};

// A right hand seen from its back, wrist at the bottom right, thumb and index finger spread to
// the upper left as for a zoom.
constexpr std::array<Part, 8> HandParts{{
    {Part::Kind::Box, {176, 222}, {34, 24}, 8, -28, Cuff},          // sleeve
    {Part::Kind::Capsule, {148, 150}, {120, 48}, 17, 0, Skin},        // index finger
    {Part::Kind::Capsule, {168, 150}, {176, 104}, 16, 0, Knuckle},    // middle finger, curled
    {Part::Kind::Capsule, {184, 162}, {198, 124}, 15, 0, Knuckle},    // ring finger, curled
    {Part::Kind::Capsule, {196, 176}, {214, 148}, 13, 0, Knuckle},    // little finger, curled
    {Part::Kind::Box, {164, 176}, {42, 36}, 24, -22, Skin},           // back of the hand
    {Part::Kind::Capsule, {136, 190}, {66, 150}, 17, 0, Skin},        // thumb
    {Part::Kind::Box, {120, 46}, {8, 10}, 7, -4, Nail},              // the index finger's nail
}};

float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

std::shared_ptr<const Sprite> DrawHand() {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, PicturePixels, PicturePixels, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("[Tutorial] Can't make the hand's surface: {}", SDL_GetError());
        return nullptr;
    }
    for (int y = 0; y < PicturePixels; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < PicturePixels; ++x) {
            const Vec p{(x + 0.5f) / DrawScale, (y + 0.5f) / DrawScale};
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;  // premultiplied
            for (const Part& part : HandParts) {
                const float d = part.Distance(p) * DrawScale;
                const float shape = Coverage(d);
                if (shape <= 0.0f) {
                    continue;
                }
                const float inside = Coverage(d + Outline * DrawScale);
                const Rgb colour{Ink.r + (part.fill.r - Ink.r) * inside, Ink.g + (part.fill.g - Ink.g) * inside,
                                 Ink.b + (part.fill.b - Ink.b) * inside};
                r = colour.r * shape + r * (1.0f - shape);
                g = colour.g * shape + g * (1.0f - shape);
                b = colour.b * shape + b * (1.0f - shape);
                a = shape + a * (1.0f - shape);
            }
            if (a <= 0.0f) {
                row[x] = 0;
                continue;
            }
            const auto channel = [a](float premultiplied) {
                return static_cast<Uint32>(std::clamp(std::lround(premultiplied / a), 0L, 255L));
            };
            const auto alpha = static_cast<Uint32>(std::lround(a * 255.0f));
            row[x] = (alpha << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
    }
    std::shared_ptr<Texture> texture = Texture::FromSurface(surface);
    SDL_FreeSurface(surface);
    auto sprite = Sprite::Create(std::move(texture), {0.5f, 0.5f}, Sprite::DefaultPixelsPerUnit * 2.0f);
    if (sprite) {
        sprite->SetName("ZoomHand");
    }
    return sprite;
}

}  // namespace

std::shared_ptr<const Sprite> ZoomHandView::HandSprite() {
    static std::shared_ptr<const Sprite> cached;
    if (!cached || !cached->GetTexture() || !cached->GetTexture()->IsValid()) {
        cached = DrawHand();
    }
    return cached;
}

void ZoomHandView::Build(Node& node) {
    node.SetSizeDelta({Size, Size});
    node.SetPivot({0.5f, 0.5f});
    node.SetLocalScale(0.0f);
    node.AddComponent<ZoomHandView>();
    auto* image = node.AddComponent<Image>(HandSprite());
    image->SetPreserveAspect(true);
    // The hand lies over the picture; a tap through it must still reach the picture.
    image->SetRaycastTarget(false);
}

void ZoomHandView::Play() {
    Node* node = Transform();
    if (!node) {
        return;
    }
    KillSequence();
    node->SetLocalScale(0.0f);
    // A sequence inside another cannot loop forever: the pulse starts as a sequence of its own
    // once the hand has grown.
    const Handle<ZoomHandView> self(this);
    _flowSequence = Sequence::Create();
    _flowSequence.Append(Tweens::Scale(node, 1.0f, AppearSeconds))
        .AppendCallback([self] {
            if (ZoomHandView* hand = self.Get()) {
                hand->StartPulse();
            }
        })
        .SetLink(node);
}

void ZoomHandView::StartPulse() {
    Node* node = Transform();
    if (!node) {
        return;
    }
    _flowSequence = Sequence::Create();
    _flowSequence.Append(Tweens::Scale(node, PulseScale, PulseHalfSeconds))
        .Append(Tweens::Scale(node, 1.0f, PulseHalfSeconds))
        .SetLoops(-1)
        .SetLink(node);
}

Task<> ZoomHandView::Hide() {
    Node* node = Transform();
    KillSequence();
    if (!node) {
        co_return;
    }
    const Tween shrink = Tweens::Scale(node, 0.0f, HideSeconds).SetEase(Ease::InBack).SetLink(node);
    co_await shrink.AwaitCompletion();
}

void ZoomHandView::OnReceive() {
    if (Node* node = Transform()) {
        node->SetLocalScale(0.0f);
    }
}

void ZoomHandView::OnRelease() {
    KillSequence();
    if (Node* node = Transform()) {
        Tweens::Kill(node);
    }
}

void ZoomHandView::KillSequence() {
    if (_flowSequence.IsActive()) {
        _flowSequence.Kill();
    }
    _flowSequence = Sequence();
}

}  // namespace orvia
