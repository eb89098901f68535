/*
 * Attaches key bindings to plain text elements and gives TextLocalizer its read and write access
 * to them, both through TextMesh, which adds a missing element.
 */
#include "localization/UITextLocalizer.h"

#include <utility>

namespace orvia::Localization {

UITextLocalizer* UITextLocalizer::Bind(Text* text, std::string_view key) {
    if (!text) {
        return nullptr;
    }
    auto* localizer = text->GetNode()->GetOrAddComponent<UITextLocalizer>();
    // Passing no arguments drops those of an earlier binding. An unknown key changes nothing, yet
    // the localizer is still returned.
    localizer->SetKey(key);
    return localizer;
}

UITextLocalizer* UITextLocalizer::Bind(Text* text, std::string_view key, std::vector<std::string> arguments) {
    if (!text) {
        return nullptr;
    }
    auto* localizer = text->GetNode()->GetOrAddComponent<UITextLocalizer>();
    localizer->SetKey(key, std::move(arguments));
    return localizer;
}

std::string UITextLocalizer::GetText() {
    Text* text = TextMesh();
    return text ? text->GetText() : std::string();
}

void UITextLocalizer::SetText(std::string value) {
    if (Text* text = TextMesh()) {
        text->SetText(std::move(value));
    }
}

}  // namespace orvia::Localization
