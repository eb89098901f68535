/*
 * Connects a rich text element to a translation key through a component on the element's own node.
 * Both Bind overloads reuse a localizer already there, so binding again changes its key instead of
 * adding a second one.
 */
#include "localization/RichTextLocalizer.h"

#include <utility>

namespace orvia::Localization {

RichTextLocalizer* RichTextLocalizer::Bind(Text* text, std::string_view key) {
    if (!text) {
        return nullptr;
    }
    text->SetRichText(true);
    auto* localizer = text->GetNode()->GetOrAddComponent<RichTextLocalizer>();
    localizer->SetKey(key);
    return localizer;
}

RichTextLocalizer* RichTextLocalizer::Bind(Text* text, std::string_view key, std::vector<std::string> arguments) {
    if (!text) {
        return nullptr;
    }
    text->SetRichText(true);
    auto* localizer = text->GetNode()->GetOrAddComponent<RichTextLocalizer>();
    localizer->SetKey(key, std::move(arguments));
    return localizer;
}

std::string RichTextLocalizer::GetText() {
    Text* text = TextMesh();
    return text ? text->GetText() : std::string();
}

// Switches rich text on at each write, so markup is still read if the element was set to plain
// text after Bind. Without a text element the value is dropped.
void RichTextLocalizer::SetText(std::string value) {
    if (Text* text = TextMesh()) {
        text->SetRichText(true);
        text->SetText(std::move(value));
    }
}

}  // namespace orvia::Localization
