#include "level/Confetti.h"

#include "engine/widgets/Image.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvia {

namespace {

// Canvas units per second squared, and the share of its speed a piece loses per second to the air:
// together they give paper its slow fall (at most Gravity / Drag units per second).
constexpr float Gravity = 1500.0f;
constexpr float Drag = 1.35f;
// The last part of a piece's life in which it fades out.
constexpr float FadeSeconds = 0.45f;
// How far past the area's bottom edge a piece may fall before it counts as gone.
constexpr float BottomMargin = 80.0f;
constexpr float Pi = 3.14159265f;

constexpr Color Palette[] = {
    Color::Rgb(239, 83, 80),  Color::Rgb(255, 202, 40), Color::Rgb(102, 187, 106), Color::Rgb(66, 165, 245),
    Color::Rgb(171, 71, 188), Color::Rgb(255, 138, 101), Color::Rgb(38, 198, 218),
};
constexpr int PaletteSize = static_cast<int>(sizeof(Palette) / sizeof(Palette[0]));

}  // namespace

Confetti* Confetti::Build(Node& node, Emitter emitter) {
    node.StretchToParent();
    auto* confetti = node.AddComponent<Confetti>();
    confetti->SetEmitter(emitter);
    confetti->SetSeed(emitter == Emitter::Top ? 0x70Fu : 0xB07u);
    confetti->AddPieces(node);
    return confetti;
}

void Confetti::AddPieces(Node& node) {
    for (int i = 0; i < PieceCount; ++i) {
        Node* piece = node.CreateChild("Piece" + std::to_string(i));
        piece->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        piece->SetPivot({0.5f, 0.5f});
        // Paper strips and squares of a few sizes; the colour walks through the palette.
        const bool strip = i % 3 != 0;
        const float width = 16.0f + static_cast<float>(i % 4) * 3.0f;
        piece->SetSizeDelta({width, strip ? width * 1.9f : width});
        auto* image = piece->AddComponent<Image>();
        image->SetColor(Palette[i % PaletteSize].WithAlpha(0.0f));
        image->SetRaycastTarget(false);
        Particle& particle = _particles[static_cast<std::size_t>(i)];
        particle.node = piece;
        particle.image = image;
        particle.isAlive = false;
    }
}

Node* Confetti::Piece(int index) const {
    if (index < 0 || index >= PieceCount) {
        return nullptr;
    }
    return _particles[static_cast<std::size_t>(index)].node.Get();
}

void Confetti::OnEnable() { Play(); }

void Confetti::OnDisable() { Stop(); }

void Confetti::Play() {
    const Node* node = GetNode();
    if (!node) {
        return;
    }
    const Vec2 area = node->Size();
    for (int i = 0; i < PieceCount; ++i) {
        Throw(_particles[static_cast<std::size_t>(i)], i, area);
    }
    _isPlaying = true;
}

void Confetti::Stop() {
    for (Particle& particle : _particles) {
        particle.isAlive = false;
        Show(particle, false);
    }
    _isPlaying = false;
}

int Confetti::VisibleCount() const {
    int count = 0;
    for (const Particle& particle : _particles) {
        if (particle.isAlive && particle.age >= 0.0f && particle.alpha > 0.0f) {
            ++count;
        }
    }
    return count;
}

float Confetti::Range(float min, float max) {
    std::uniform_real_distribution<float> distribution(min, max);
    return distribution(_random);
}

void Confetti::Throw(Particle& particle, int index, Vec2 area) {
    particle.isAlive = true;
    particle.rotation = Range(0.0f, 360.0f);
    particle.spin = Range(-420.0f, 420.0f);
    particle.flip = Range(0.0f, 2.0f * Pi);
    particle.flipSpeed = Range(5.0f, 11.0f);
    particle.sway = Range(40.0f, 130.0f);
    particle.swayPhase = Range(0.0f, 2.0f * Pi);
    particle.alpha = 1.0f;
    if (_emitter == Emitter::Top) {
        // A rain that starts over a short while, so the sky does not empty all at once.
        particle.position = {Range(0.0f, area.x), area.y + Range(20.0f, 260.0f)};
        particle.velocity = {Range(-160.0f, 160.0f), Range(-520.0f, -120.0f)};
        particle.age = -Range(0.0f, 0.7f);
        particle.lifetime = Range(2.4f, MaxLifetime);
    } else {
        // Every other piece from the other corner, shot up and in, a little staggered.
        const bool fromRight = index % 2 != 0;
        const float angle = Range(12.0f, 38.0f) * Pi / 180.0f;
        const float speed = Range(1900.0f, 3000.0f);
        particle.position = {fromRight ? area.x + 10.0f : -10.0f, Range(-30.0f, 40.0f)};
        particle.velocity = {(fromRight ? -1.0f : 1.0f) * speed * std::sin(angle), speed * std::cos(angle)};
        particle.age = -Range(0.0f, 0.25f);
        particle.lifetime = Range(2.2f, MaxLifetime - 0.3f);
    }
    Show(particle, false);
}

void Confetti::Update() {
    if (!_isPlaying) {
        return;
    }
    const float deltaTime = Time::DeltaTime();
    if (deltaTime <= 0.0f) {
        return;
    }
    const Vec2 area = GetNode()->Size();
    bool anyAlive = false;
    for (Particle& particle : _particles) {
        if (!particle.isAlive) {
            continue;
        }
        Step(particle, deltaTime, area);
        anyAlive = anyAlive || particle.isAlive;
    }
    _isPlaying = anyAlive;
}

void Confetti::Step(Particle& particle, float deltaTime, Vec2 area) {
    const bool wasWaiting = particle.age < 0.0f;
    particle.age += deltaTime;
    if (particle.age < 0.0f) {
        return;
    }
    if (!wasWaiting) {
        // Semi-implicit Euler with linear drag: stable at any frame rate the game runs at.
        particle.velocity.y -= Gravity * deltaTime;
        particle.velocity -= particle.velocity * std::min(Drag * deltaTime, 1.0f);
        const float flutter = std::sin(particle.swayPhase + particle.age * 4.0f) * particle.sway;
        particle.position += (particle.velocity + Vec2(flutter, 0.0f)) * deltaTime;
        particle.rotation += particle.spin * deltaTime;
        particle.flip += particle.flipSpeed * deltaTime;
    }
    const float left = particle.lifetime - particle.age;
    if (left <= 0.0f || particle.position.y < -BottomMargin) {
        particle.isAlive = false;
        Show(particle, false);
        return;
    }
    particle.alpha = std::clamp(left / FadeSeconds, 0.0f, 1.0f);
    Show(particle, true);
}

void Confetti::Show(Particle& particle, bool visible) {
    Node* node = particle.node.Get();
    Image* image = particle.image.Get();
    if (!node || !image) {
        return;
    }
    if (!visible) {
        image->SetAlpha(0.0f);
        return;
    }
    node->SetAnchoredPosition(particle.position);
    node->SetRotation(particle.rotation);
    // The flip turns the paper about its long axis: it narrows to an edge and widens again.
    node->SetLocalScale(Vec2(std::max(std::abs(std::cos(particle.flip)), 0.08f), 1.0f));
    image->SetAlpha(particle.alpha);
}

}  // namespace orvia
