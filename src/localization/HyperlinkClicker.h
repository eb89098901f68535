#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/input/IPointerClickHandler.h"
#include "engine/widgets/Text.h"

#include <string>

namespace orvia::Localization {

// Turns the links of a rich text into things a finger can tap: a tap on the text raises
// HyperlinkClick with the id of the link under the finger (Text::LinkAt, from the laid-out runs
// and seen through the text's canvas camera); a tap beside or between links raises nothing. It
// works on the text element of its own node, which it makes tappable and gives a finger-sized
// link height. Main thread only.
class HyperlinkClicker final : public Component, public IPointerClickHandler {
public:
    // The least height of a link's tap area, in reference-canvas units (about 7 mm on a phone).
    static constexpr float FingerHeight = 96.0f;

    Event<const std::string&> HyperlinkClick;

    Text* RichText() const { return _text.Get(); }

    void Awake() override;
    void OnPointerClick(PointerEventData& eventData) override;

private:
    Handle<Text> _text;
};

}  // namespace orvia::Localization
