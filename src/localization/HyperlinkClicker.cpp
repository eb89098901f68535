/*
 * Turns a click on a rich text's link into a HyperlinkClick event carrying that link. Awake
 * prepares the node's Text for link hits; without one, clicks do nothing.
 */
#include "localization/HyperlinkClicker.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/input/PointerEventData.h"
#include "engine/render/Canvas.h"

#include <optional>

namespace orvia::Localization {

void HyperlinkClicker::Awake() {
    Text* text = GetNode()->GetComponent<Text>();
    if (!text) {
        Log::Error("[HyperlinkClicker] '{0}' has no text", GetNode()->Name());
        return;
    }
    _text = text;
    text->SetRichText(true);
    text->SetRaycastTarget(true);
    text->SetLinkHitHeight(FingerHeight);
}

void HyperlinkClicker::OnPointerClick(PointerEventData& eventData) {
    Text* text = _text.Get();
    if (!text) {
        return;
    }
    // LinkAt is given a point in the node's own space, while the event holds a screen position.
    const Vec2 local = Canvas::ScreenToLocal(*GetNode(), eventData.Position());
    if (const std::optional<std::string> link = text->LinkAt(local)) {
        HyperlinkClick.Invoke(*link);
    }
}

}  // namespace orvia::Localization
