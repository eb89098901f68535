#pragma once

#include "engine/core/Object.h"
#include "engine/tween/Sequence.h"
#include "engine/render/Sprite.h"
#include "ui/UIButton.h"

#include <cstdint>
#include <memory>

namespace orvia {

class Image;
class Node;
class Text;

// The level screen's hint button. Its face tells what a tap gives: while the player owns hints,
// the count on a round badge; with none left, a video badge and no count (a tap offers a rewarded
// video). A halo around it (the indicator) reminds the player of it: every 0.5 s, for as long as
// the button exists, the halo goes off when no rewarded video is ready, and then, while the level
// screen has the button animated, flips, so it blinks at 1 Hz with a video ready and stays off
// without one.
//
// The level screen owns it through its layout (Build) and sets the count and the animated flag;
// its taps go to the level screen's hint handler. Main thread only.
class HintButton final : public UIButton {
public:
    static constexpr float BlinkSeconds = 0.5f;
    static constexpr float ButtonSize = 180.0f;

    // Fills `node` with the button's parts (the halo, the face with its bulb, the badge with its
    // count) and returns the button, showing no hints and not animated.
    static HintButton* Build(Node& node);

    // The parts a layout made: the halo, the badge image, the count, and the badge's two sprites.
    void SetParts(Image* indicator, Image* imageStateAd, Text* textStateCount,
                  std::shared_ptr<const Sprite> imageHintNumber, std::shared_ptr<const Sprite> imageHintAd);
    Image* Indicator() const { return _indicator.Get(); }
    Image* StateImage() const { return _imageStateAd.Get(); }
    Text* CountText() const { return _textStateCount.Get(); }
    const std::shared_ptr<const Sprite>& NumberSprite() const { return _imageHintNumber; }
    const std::shared_ptr<const Sprite>& AdSprite() const { return _imageHintAd; }

    // Shows `count` hints: the count on the number badge when there are any, the video badge
    // without a count when there are none.
    void SetCount(std::int32_t count);
    void SetAnimationState(bool isAnimated) { _isAnimated = isAnimated; }
    bool IsAnimated() const { return _isAnimated; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Blink();

    Handle<Image> _indicator;
    Handle<Image> _imageStateAd;
    Handle<Text> _textStateCount;
    std::shared_ptr<const Sprite> _imageHintNumber;
    std::shared_ptr<const Sprite> _imageHintAd;
    bool _isAnimated = false;
    Sequence _blink;
};

}  // namespace orvia
