#pragma once

#include "engine/widgets/Text.h"
#include "localization/TextLocalizer.h"

#include <string>
#include <string_view>
#include <vector>

namespace orvia::Localization {

// The binding of a plain text element (labels, captions, headers) to a text key. Bind is the
// one-line way screens use it:
//
//   UITextLocalizer::Bind(frame.title, Keys::Label_Settings);
//
// Main thread only.
class UITextLocalizer final : public TextLocalizer<Text> {
public:
    // Adds a binding to the text's node (or reuses the one there) and gives it `key`; null for a
    // null text.
    static UITextLocalizer* Bind(Text* text, std::string_view key);
    // The same for a translation with placeholders, formatted with `arguments` in every language.
    static UITextLocalizer* Bind(Text* text, std::string_view key, std::vector<std::string> arguments);

    std::string GetText() override;
    void SetText(std::string text) override;
};

}  // namespace orvia::Localization
