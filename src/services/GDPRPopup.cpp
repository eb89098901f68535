#include "services/GDPRPopup.h"

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "localization/Texts.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

#include <algorithm>

namespace orvia {

namespace {

constexpr std::string_view LinkOpen = "<link";
constexpr std::string_view LinkClose = "</link>";

}  // namespace

VariableViews<View> GDPRPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &GDPRPopup::Build));
}

void GDPRPopup::Build(Node& root) {
    using Localization::Texts;
    auto* popup = root.AddComponent<GDPRPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x91\x8B";  // waving hand
    layout.title = Texts::GDRP_Welcome_Header();
    layout.message = WithoutLinks(Texts::GDRP_Welcome_Content());
    layout.primaryLabel = Texts::Button_Accept();
    layout.hasCloseButton = false;
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonAccept(frame.primary);
    popup->SetTexts(frame.title, frame.message, Theme::ButtonLabel(frame.primary));
}

std::string GDPRPopup::WithoutLinks(std::string_view richText) {
    std::string plain;
    plain.reserve(richText.size());
    std::size_t position = 0;
    while (position < richText.size()) {
        const std::size_t open = richText.find(LinkOpen, position);
        const std::size_t close = richText.find(LinkClose, position);
        const std::size_t tag = std::min(open, close);
        if (tag == std::string_view::npos) {
            break;
        }
        plain.append(richText.substr(position, tag - position));
        if (tag == close) {
            position = tag + LinkClose.size();
            continue;
        }
        // "<link" must be the whole tag name ("<link=" or "<link "), not the start of a word.
        const std::size_t after = tag + LinkOpen.size();
        const std::size_t end = richText.find('>', after);
        const bool isTag = after < richText.size() && (richText[after] == '=' || richText[after] == ' ' ||
                                                       richText[after] == '>');
        if (!isTag || end == std::string_view::npos) {
            plain.append(LinkOpen);
            position = after;
            continue;
        }
        position = end + 1;
    }
    if (position < richText.size()) {
        plain.append(richText.substr(position));
    }
    return plain;
}

void GDPRPopup::SetTexts(Text* header, Text* content, Text* acceptLabel) {
    _header = header;
    _content = content;
    _acceptLabel = acceptLabel;
}

void GDPRPopup::OnCreate() {
    UIButton* accept = _buttonAccept.Get();
    if (!accept) {
        Log::Error("[GDPR] No accept button");
        return;
    }
    accept->Click.Subscribe(WhileAlive(this, &GDPRPopup::Close));
}

void GDPRPopup::OnOpenStart() {
    using Localization::Texts;
    if (Text* header = _header.Get()) {
        header->SetText(Texts::GDRP_Welcome_Header());
    }
    if (Text* content = _content.Get()) {
        content->SetText(WithoutLinks(Texts::GDRP_Welcome_Content()));
    }
    if (Text* label = _acceptLabel.Get()) {
        label->SetText(Texts::Button_Accept());
    }
}

}  // namespace orvia
