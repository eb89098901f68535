/*
 * Builds a one-button notice from the shared popup frame: Template hands Build to the layout
 * template, and Build describes the frame, lets Theme create its nodes, then makes the primary
 * button the closing one and binds the texts.
 */
#include "level/NoAdsPopup.h"

#include "engine/core/Node.h"
#include "localization/Texts.h"
#include "localization/Keys.h"
#include "localization/UITextLocalizer.h"
#include "ui/LayoutTemplate.h"
#include "ui/Theme.h"
#include "ui/UIButton.h"

namespace orvia {

VariableViews<View> NoAdsPopup::Template() {
    return VariableViews<View>(LayoutTemplate(TemplateName, &NoAdsPopup::Build));
}

void NoAdsPopup::Build(Node& root) {
    auto* popup = root.AddComponent<NoAdsPopup>();
    Theme::PopupFrameLayout layout;
    layout.icon = "\xF0\x9F\x93\xBA";  // television
    layout.title = Localization::Texts::Error_NoAd();
    layout.message = Localization::Texts::Message_NoAds();
    layout.primaryLabel = Localization::Texts::Button_Ok();
    // A notice needs one way out, and OK reads better than a cross here.
    layout.hasCloseButton = false;
    const Theme::PopupFrame frame = Theme::BuildPopupFrame(root, layout);
    popup->SetButtonClose(frame.primary);
    // The strings in the layout are fetched once, when the popup is built; these bindings tie the
    // same labels to their keys.
    Localization::UITextLocalizer::Bind(frame.title, Localization::Keys::Error_NoAd);
    Localization::UITextLocalizer::Bind(frame.message, Localization::Keys::Message_NoAds);
    Localization::UITextLocalizer::Bind(Theme::ButtonLabel(frame.primary), Localization::Keys::Button_Ok);
}

}  // namespace orvia
