#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "tasks/Task.h"
#include "ui/Element.h"
#include "ui/IReceiveble.h"
#include "ui/IReleasable.h"

#include <memory>

namespace orvia {

class Node;
class Sprite;

// The zoom tutorial's hand: a drawn hand with thumb and index finger spread, as they are when
// two fingers zoom a picture, that grows in and then pulses over the playing field until the
// player zooms. It never catches a tap meant for the picture.
//
// Pool template "ZoomHandView" (Build); taken from the pool it waits at scale 0 for Play;
// released, its animation stops. The zoom flow (ZoomFlow) holds it while it is shown. Main
// thread only.
class ZoomHandView final : public Element, public virtual IReceiveble, public virtual IReleasable {
public:
    static constexpr const char* TemplateName = "ZoomHandView";
    // Canvas units; the picture is drawn at twice that many pixels so it stays sharp on big screens.
    static constexpr float Size = 220.0f;
    static constexpr float AppearSeconds = 0.5f;
    static constexpr float PulseScale = 0.6f;
    static constexpr float PulseHalfSeconds = 1.0f;
    static constexpr float HideSeconds = 0.2f;

    static void Build(Node& node);
    // The hand's picture, drawn once and kept while the renderer lives.
    static std::shared_ptr<const Sprite> HandSprite();

    // Grows from nothing in half a second, then shrinks to 0.6 and grows back, a second each
    // way, until hidden or released.
    void Play();
    // Stops the pulse and shrinks the hand away in 0.2 s; finishes when it is gone (or at once
    // when the hand's node has gone).
    Task<> Hide();
    bool IsPlaying() const { return _flowSequence.IsActive(); }

    void OnReceive() override;
    void OnRelease() override;

private:
    void StartPulse();
    void KillSequence();

    Sequence _flowSequence;
    // Kept from the hand of another game's tutorial; the zoom tutorial plays neither.
    Sequence _beginningSequence;
    bool _isStartedTutorial = false;
};

}  // namespace orvia
