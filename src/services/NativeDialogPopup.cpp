/*
 * Builds the alert once and refills it for each opening. Build makes the frame and hands its parts
 * to the popup, OnCreate connects the button, and OnOpenStart copies the caller's texts in.
 * SetParts has to run before OnCreate, which otherwise finds no button to connect.
 */
#include "services/NativeDialogPopup.h"

#include "engine/core/Node.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"

namespace orvia {

VariableViews<View> NativeDialogPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &NativeDialogPopup::Build));
}

void NativeDialogPopup::Build(Node& root) {
    auto* popup = root.AddComponent<NativeDialogPopup>();
    Theme::PopupFrameLayout layout;
    // Placeholders, so the frame makes both texts; each opening writes the caller's.
    layout.title = " ";
    layout.message = " ";
    layout.primaryLabel = ButtonLabel;
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetParts(frame.title, frame.message, frame.primary);
}

void NativeDialogPopup::SetParts(Text* title, Text* message, UIButton* ok) {
    _title = title;
    _message = message;
    _ok = ok;
}

void NativeDialogPopup::OnCreate() {
    if (UIButton* ok = _ok.Get()) {
        ok->Click.Subscribe(WhileAlive(this, &NativeDialogPopup::Close));
    }
}

void NativeDialogPopup::OnOpenStart() {
    const NativeDialogText& text = Data();
    if (Text* title = _title.Get()) {
        title->SetText(text.title);
        // Set both ways on each opening, because the instance is reused: a title hidden by an
        // alert without one must come back for the next.
        title->GetNode()->SetActive(!text.title.empty());
    }
    if (Text* message = _message.Get()) {
        message->SetText(text.message);
        message->GetNode()->SetActive(!text.message.empty());
    }
}

}  // namespace orvia
