#pragma once

#include "engine/widgets/Text.h"
#include "localization/TextLocalizer.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvia::Localization {

// The binding of a rich text element to a text key: the translation's markup (bold, colours,
// links) is read by the element, which it switches to rich text. Main thread only.
class RichTextLocalizer final : public TextLocalizer<Text> {
public:
    // Adds a binding to the text's node (or reuses the one there) and gives it `key`; null for a
    // null text.
    static RichTextLocalizer* Bind(Text* text, std::string_view key);
    // The same for a translation with placeholders, formatted with `arguments` in every language.
    static RichTextLocalizer* Bind(Text* text, std::string_view key, std::vector<std::string> arguments);

    std::string GetText() override;
    void SetText(std::string text) override;
};

}  // namespace orvia::Localization
