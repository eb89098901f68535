/*
 * Builds a notice with a single OK button and chooses its message from the write failure it is
 * opened with. Build has no reason yet and fills in the general text; each opening then binds the
 * same message to the key for its own data. Both take the key from MessageKeyFor.
 */
#include "app/SaveErrorPopup.h"

#include "engine/core/Node.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

namespace orvia {

VariableViews<View> SaveErrorPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &SaveErrorPopup::Build));
}

void SaveErrorPopup::Build(Node& root) {
    auto* popup = root.AddComponent<SaveErrorPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x92\xBE";  // floppy disk
    layout.title = Localization::Texts::Error_CannotSave();
    layout.message = MessageFor(SaveManager::WriteFailure::Other);
    layout.primaryLabel = Localization::Texts::Button_Ok();
    layout.hasCloseButton = false;
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    // The frame has no close button of its own, so OK takes that role and needs no click handler
    // here.
    popup->SetButtonClose(frame.primary);
    popup->SetMessageText(frame.message);
    Localization::UITextLocalizer::Bind(frame.message, MessageKeyFor(SaveManager::WriteFailure::Other));
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Error_CannotSave);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Ok);
}

std::string_view SaveErrorPopup::MessageKeyFor(SaveManager::WriteFailure reason) {
    using Localization::Keys;
    switch (reason) {
        case SaveManager::WriteFailure::DiskFull:
            return Keys::Message_SaveDiskFull;
        case SaveManager::WriteFailure::NoPermission:
            return Keys::Message_SaveNoPermission;
        // Other leaves the switch for the general message below, as would a value outside the
        // enumerators, so a key is returned in every case.
        case SaveManager::WriteFailure::Other:
            break;
    }
    return Keys::Message_SaveFailed;
}

std::string SaveErrorPopup::MessageFor(SaveManager::WriteFailure reason) {
    return Localization::Texts::Get(MessageKeyFor(reason));
}

void SaveErrorPopup::SetMessageText(Text* message) { _message = message; }

// Done at every opening because the reason can differ: DiskFull replaces the Message_SaveFailed
// key bound by Build with Message_SaveDiskFull.
void SaveErrorPopup::OnOpenStart() { Localization::UITextLocalizer::Bind(_message.Get(), MessageKeyFor(Data())); }

}  // namespace orvia
