#pragma once

#include "engine/core/Component.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

#include <array>
#include <cstdint>
#include <random>

namespace orvia {

class Image;
class Node;

// A burst of paper confetti drawn by the game itself: a fixed set of small coloured pieces, made
// once with the object (Build), thrown from the emitter each time the object becomes active and
// stepped every frame by a little physics of their own (gravity, air drag, a sideways flutter,
// spin and a paper flip) until the last piece has faded or left the area. Nothing is made or freed
// while it plays, so a frame of confetti allocates nothing. The level end popup has two: one
// raining from the top edge, one shot up from the two bottom corners.
//
// The pieces live in the rect of the confetti's node (usually stretched over the popup) and take
// no taps. Owned by its node; main thread only.
class Confetti final : public Component {
public:
    enum class Emitter {
        Top,     // a rain over the whole width, from just above the top edge
        Bottom,  // two cannons in the bottom corners, aimed up and inwards
    };

    static constexpr int PieceCount = 48;
    // No piece lives longer than this (seconds); a burst is over by then at the latest.
    static constexpr float MaxLifetime = 3.4f;

    // Makes the pieces under `node`, stretched over its parent, and the component.
    static Confetti* Build(Node& node, Emitter emitter);

    Emitter GetEmitter() const { return _emitter; }
    void SetEmitter(Emitter emitter) { _emitter = emitter; }
    // Starts the random sequence of the bursts over (tests and screenshots want the same burst).
    void SetSeed(std::uint32_t seed) { _random.seed(seed); }

    // Throws every piece from the emitter again (becoming active does it too).
    void Play();
    // Hides every piece at once and ends the burst.
    void Stop();
    // A burst runs: some piece has not finished yet.
    bool IsPlaying() const { return _isPlaying; }
    // Pieces on screen now (thrown, not faded, inside the area).
    int VisibleCount() const;

    // The pieces, for the template and tests.
    Node* Piece(int index) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Particle {
        Handle<Node> node;
        Handle<Image> image;
        Vec2 position{0.0f};
        Vec2 velocity{0.0f};
        float rotation = 0.0f;
        float spin = 0.0f;
        float flip = 0.0f;
        float flipSpeed = 0.0f;
        float sway = 0.0f;
        float swayPhase = 0.0f;
        float age = 0.0f;
        float lifetime = 0.0f;
        float alpha = 1.0f;
        bool isAlive = false;
    };

    void AddPieces(Node& node);
    void Throw(Particle& particle, int index, Vec2 area);
    void Step(Particle& particle, float deltaTime, Vec2 area);
    void Show(Particle& particle, bool visible);
    float Range(float min, float max);

    std::array<Particle, PieceCount> _particles;
    std::minstd_rand _random{0x5EED};
    Emitter _emitter = Emitter::Top;
    bool _isPlaying = false;
};

}  // namespace orvia
