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
    popup->SetButtonClose(frame.primary);
    popup->SetTexts(frame.title, frame.message, Theme::ButtonLabel(frame.primary));
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Error_CannotSave);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Ok);
}

std::string SaveErrorPopup::MessageFor(SaveManager::WriteFailure reason) {
    using Localization::Texts;
    switch (reason) {
        case SaveManager::WriteFailure::DiskFull:
            return Texts::Message_SaveDiskFull();
        case SaveManager::WriteFailure::NoPermission:
            return Texts::Message_SaveNoPermission();
        case SaveManager::WriteFailure::Other:
            break;
    }
    return Texts::Message_SaveFailed();
}

void SaveErrorPopup::SetTexts(Text* title, Text* message, Text* okLabel) {
    _title = title;
    _message = message;
    _okLabel = okLabel;
}

void SaveErrorPopup::OnOpenStart() {
    using Localization::Texts;
    if (Text* title = _title.Get()) {
        title->SetText(Texts::Error_CannotSave());
    }
    if (Text* message = _message.Get()) {
        message->SetText(MessageFor(Data()));
    }
    if (Text* label = _okLabel.Get()) {
        label->SetText(Texts::Button_Ok());
    }
}

}  // namespace orvia
