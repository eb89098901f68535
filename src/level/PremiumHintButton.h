#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "ui/UIButton.h"

#include <cstdint>

namespace orvia {

class Image;
class Node;
class Text;

// The promotional hint button of the level screen: now and then it pops up with a countdown
// ring and "+2", and a tap while it shows offers a rewarded video for two hints. Its cycle, built
// once by Setup and looping forever, is: hidden; wait the hide time; if no rewarded video is
// ready, start over (so it only shows when a video can be shown); grow in 0.2 s; taps count
// while the ring runs down over the show time; shrink in 0.2 s.
//
// While the button is enabled it follows the hint veil (hidden and paused while the veil is up,
// started over when it goes) and the application's focus (paused without it, resumed where it
// was with it once the cycle has been started). The level screen owns it through its layout
// (Build), sets it up, starts, restarts and stops it; its taps go to the level screen's handler.
// Main thread only.
class PremiumHintButton final : public UIButton {
public:
    static constexpr float ButtonSize = 180.0f;
    static constexpr float GrowSeconds = 0.2f;

    // Fills `node` with the button's parts (the countdown ring, the face, the count) and returns
    // the button, hidden (scale 0).
    static PremiumHintButton* Build(Node& node);

    // The parts a layout made: the countdown image (its fill amount runs down) and the count.
    void SetParts(Image* progress, Text* textCount);
    Image* Progress() const { return _progress.Get(); }
    Text* CountText() const { return _textCount.Get(); }

    // Fills the ring, shows "+numberPremiumHints", hides the button and builds the cycle, paused:
    // shown for `timeEnable` seconds after hiding for `timeDisable` seconds.
    void Setup(std::int32_t timeEnable, std::int32_t timeDisable, std::int32_t numberPremiumHints);
    // Starts the cycle from its beginning.
    void Play();
    // Starts the cycle over from its beginning (its wait included) and shrinks the button away.
    void Restart();
    // Pauses the cycle and shrinks the button away.
    void Stop();

    // A tap counts now (the button shows and its ring runs).
    bool IsClickable() const { return _isEnabled; }
    // Play was called at least once.
    bool IsStarted() const { return _isStarted; }
    bool IsPlaying() const { return _flow.IsPlaying(); }

    void OnClick() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Shrink();

    Handle<Image> _progress;
    Handle<Text> _textCount;
    Sequence _flow;
    bool _isEnabled = false;
    bool _isStarted = false;
    SubscriptionId _panelOn = 0;
    SubscriptionId _panelOff = 0;
    SubscriptionId _activeChange = 0;
};

}  // namespace orvia
