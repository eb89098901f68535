/*
 * Builds the leave-the-game popup and ties its confirm button to the application's quit request.
 * Build stores the button through SetButtonYes and OnCreate reads it back, so Build must have run
 * first.
 */
#include "app/ExitPopup.h"

#include "engine/runtime/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/widgets/Text.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

namespace orvia {

VariableViews<View> ExitPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &ExitPopup::Build));
}

void ExitPopup::Build(Node& root) {
    auto* popup = root.AddComponent<ExitPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x9A\xAA";  // door
    layout.message = Localization::Texts::Message_ExitGame();
    layout.primaryLabel = Localization::Texts::Button_Yes();
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.close);
    popup->SetButtonYes(frame.primary);
    // The strings placed in the layout are only the starting text; binding each label to its key
    // is what lets it follow a language change.
    Localization::UITextLocalizer::Bind(frame.message, Localization::Keys::Message_ExitGame);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Yes);
}

void ExitPopup::OnCreate() {
    UIButton* yes = _buttonYes.Get();
    if (!yes) {
        Log::Error("[ExitPopup] No confirm button");
        return;
    }
    yes->Click.Subscribe([] {
        // The application is looked up at each click, not captured, so a click with no instance
        // does nothing.
        if (Application* application = Application::Instance()) {
            application->RequestQuit();
        }
    });
}

}  // namespace orvia
