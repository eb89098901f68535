#pragma once

#include "engine/core/Object.h"
#include "engine/widgets/Text.h"
#include "ui/Popup.h"
#include "ui/UIButton.h"
#include "ui/VariableViews.h"
#include "ui/View.h"

#include <string>
#include <string_view>

namespace orvia {

class Node;

// The consent screen a new player sees before the first game loads: a welcome page that points
// to the terms of use and the privacy policy and an Accept button, which closes the popup. The
// loading scene opens it on the first run and waits for it to close. For now the links are shown
// as plain words of the text (nothing happens on a tap) and Accept is the only page's only
// answer; the personalisation and advertising pages with the consent choice join it later. It
// has no close button: the player answers with Accept. Its texts follow the current language
// each time it opens. The popup manager builds its one instance from Template. Main thread only.
class GDPRPopup final : public Popup {
public:
    static constexpr const char* TemplateName = "GDPRPopup";

    // The entry for PopupManager::Create.
    static VariableViews<View> Template();
    // Fills the popup's node: the standard frame with a waving hand, the welcome header, the
    // consent text and Accept.
    static void Build(Node& root);

    // `richText` without its link tags: the words of a link stay, the markup around them goes.
    static std::string WithoutLinks(std::string_view richText);

    UIButton* ButtonAccept() const { return _buttonAccept.Get(); }
    void SetButtonAccept(UIButton* button) { _buttonAccept = button; }
    // The texts that are set again in the current language whenever the popup opens.
    void SetTexts(Text* header, Text* content, Text* acceptLabel);

protected:
    // Subscribes Accept to closing the popup.
    void OnCreate() override;
    void OnOpenStart() override;

private:
    Handle<UIButton> _buttonAccept;
    Handle<Text> _header;
    Handle<Text> _content;
    Handle<Text> _acceptLabel;
};

}  // namespace orvia
